// The main window as it opens: the first-run state, settings loaded from a
// prepared hive, the port list, the layout when resized, and what the
// capture control shows through it.
#include <QFontMetrics>
#include <QLabel>
#include <QLineEdit>
#include <filesystem>
#include <fstream>

#include "BoxScript.h"
#include "Capture.h"
#include "PtyPair.h"
#include "LabelFit.h"
#include "WinStartFixture.h"
#include "WinStartLists.h"

namespace kx {
namespace {

using WinStartOpen = test::WinStartFixture;

// Collects the entries of a combo list in their order, so a whole list can be checked with one
// comparison; an empty list gives an empty vector.
std::vector<std::string> Items(const ComboList& list) {
  std::vector<std::string> out;
  for (int i = 0; i < list.ItemCount(); ++i) out.push_back(list.ItemText(i));
  return out;
}

// With nothing stored, every control shows its default. The port falls back to the first list
// entry, baud rate and data bits select nothing (index -1), and parity and stop bits show the
// entry whose value is 0.
TEST_F(WinStartOpen, FirstRunState) {
  WinStart& w = Open();
  EXPECT_EQ(w.Caption(), "Kx-PABX, Release : 8 Build 2018.05.26");
  EXPECT_EQ(w.oDCPort->Text(), "COM1");
  EXPECT_EQ(w.oDCBaudRate->SelectedIndex(), -1);
  EXPECT_EQ(w.oDCDataBits->SelectedIndex(), -1);
  EXPECT_EQ(w.oDCParity->Text(), "None");
  EXPECT_EQ(w.oDCParity->Value(), ControlValue(0));
  EXPECT_EQ(w.oDCStopBits->Text(), "1");
  EXPECT_EQ(w.oDCStopBits->Value(), ControlValue(0));
  EXPECT_EQ(w.oDCTCP->Text(), "0.0.0.0");
  EXPECT_EQ(w.oDCTCPPort->Text(), "0");
  EXPECT_EQ(w.oDCTCPPassword->Text(), "QWKTNZR");
  EXPECT_TRUE(w.oDCTCPPassword->IsPassword());
  // The field masks its text: Text() returns the value, but the characters on screen differ from
  // it.
  EXPECT_NE(static_cast<QLineEdit*>(w.oDCTCPPassword->Widget())->displayText(), QStringLiteral("QWKTNZR"));
  EXPECT_EQ(w.oDCHttp->Text(), "");
  EXPECT_EQ(w.oDCStatusByte->Text(), "");
  EXPECT_EQ(w.oDCStatusText->Text(), "");
  EXPECT_EQ(w.oCCButtonStartStop->Text(), "Start");
  EXPECT_FALSE(w.oCCButtonDeleteRead->IsEnabled());
  // The retry timer is registered as soon as the window opens, before any Start.
  EXPECT_TRUE(w.HasTimer(Capture::kRetryTimerId));
  EXPECT_EQ(w.CaptureControl().aFilterRead, (std::vector<std::string>{"INCOMING", "DATE", "-------------"}));
  EXPECT_NE(w.GetStatusBar(), nullptr);
  EXPECT_FALSE(w.Widget()->windowIcon().isNull());

  // Opening reads; only Start writes.
  EXPECT_EQ(KxRegGetStringEx("Setting", "Port", "<none>"), "<none>");

  // The twenty fixed names COM1 to COM20 come first; ASSERT_GE is used because serial devices
  // found on the machine are appended after them.
  const std::vector<std::string> ports = Items(*w.oDCPort);
  ASSERT_GE(ports.size(), 20u);
  EXPECT_EQ(ports.front(), "COM1");
  EXPECT_EQ(ports[19], "COM20");
  EXPECT_EQ(Items(*w.oDCParity), (std::vector<std::string>{"Odd", "Even", "Mark", "Space", "None"}));
  EXPECT_EQ(w.oDCBaudRate->ItemCount(), 13);
}

// Parity is stored as a value, not as a list position: 3 shows "Mark", the third entry, just as
// value 0 shows "None", the last entry.
TEST_F(WinStartOpen, StoredSettingsAreLoaded) {
  KxRegWriteString("Setting", "Port", "COM7");
  KxRegWriteString("Setting", "Http", "upload.example/kx");
  KxRegWriteString("Setting", "TCP", "192.168.1.20");
  KxRegWriteString("Setting", "TCPPassword", "s3cret");
  KxRegWriteDword("Setting", "BaudRate", 128000);
  KxRegWriteWord("Setting", "DataBits", 7);
  KxRegWriteWord("Setting", "Parity", 3);
  KxRegWriteWord("Setting", "StopBits", 2);
  KxRegWriteWord("Setting", "TCPPort", 2300);
  WinStart& w = Open();
  EXPECT_EQ(w.oDCPort->Text(), "COM7");
  EXPECT_EQ(w.oDCHttp->Text(), "upload.example/kx");
  EXPECT_EQ(w.oDCTCP->Text(), "192.168.1.20");
  EXPECT_EQ(w.oDCTCPPassword->Text(), "s3cret");
  EXPECT_EQ(w.oDCBaudRate->Text(), "128000");
  EXPECT_EQ(w.oDCDataBits->Text(), "7");
  EXPECT_EQ(w.oDCParity->Text(), "Mark");
  EXPECT_EQ(w.oDCStopBits->Text(), "2");
  EXPECT_EQ(w.oDCTCPPort->Text(), "2300");

  // What Start would take from the controls.
  const CaptureSettings s = w.Settings();
  // Settings() reads back from the controls: the baud rate and the other serial values come back
  // as numbers, while the TCP port stays text ("2300").
  EXPECT_EQ(s.port, "COM7");
  EXPECT_EQ(s.baudRate, 128000u);
  EXPECT_EQ(s.dataBits, 7u);
  EXPECT_EQ(s.parity, 3u);
  EXPECT_EQ(s.stopBits, 2u);
  EXPECT_EQ(s.tcp, "192.168.1.20");
  EXPECT_EQ(s.tcpPort, "2300");
}

TEST_F(WinStartOpen, StoredValuesOutsideTheListsSelectNothing) {
  KxRegWriteString("Setting", "Port", "COM21");
  KxRegWriteString("Setting", "TCP", "");
  KxRegWriteDword("Setting", "BaudRate", 115200);
  KxRegWriteWord("Setting", "DataBits", 5);
  KxRegWriteWord("Setting", "Parity", 7);
  KxRegWriteWord("Setting", "StopBits", 1);
  WinStart& w = Open();
  EXPECT_EQ(w.oDCPort->Text(), "COM1");  // no stored port in the list: the first
  EXPECT_EQ(w.oDCTCP->Text(), "");
  EXPECT_EQ(w.oDCBaudRate->SelectedIndex(), -1);
  EXPECT_EQ(w.oDCDataBits->SelectedIndex(), -1);
  EXPECT_EQ(w.oDCParity->SelectedIndex(), -1);
  EXPECT_EQ(w.oDCStopBits->SelectedIndex(), -1);
  const CaptureSettings s = w.Settings();
  // With nothing selected, Settings() gives an empty optional for the baud rate and the parity
  // instead of a number.
  EXPECT_FALSE(s.baudRate.has_value());
  EXPECT_FALSE(s.parity.has_value());
  EXPECT_EQ(s.tcp, "");
}

// A pseudo-terminal's slave path acts as a real device: the stored path, which is not one of the
// fixed names, is appended as the last list entry and selected.
TEST_F(WinStartOpen, AStoredDevicePathIsListedAndChosen) {
  test::PtyPair pty;
  KxRegWriteString("Setting", "Port", pty.SlavePath());
  WinStart& w = Open();
  EXPECT_EQ(w.oDCPort->Text(), pty.SlavePath());
  EXPECT_EQ(w.oDCPort->ItemText(w.oDCPort->ItemCount() - 1), pty.SlavePath());
  EXPECT_EQ(w.Settings().port, pty.SlavePath());
}

// PortNames scans the directory it is given in place of the system one, so the device entries are
// made under the temporary home.
TEST(WinStartPortList, SerialDevicesFollowTheComPorts) {
  test::TempHome home;
  const std::filesystem::path dev = home.path() / "dev";
  std::filesystem::create_directories(dev / "serial" / "by-id");
  // Links to a character device stand in for the adapters.
  for (const char* name : {"ttyUSB1", "ttyUSB0", "ttyACM0", "serial/by-id/usb-FTDI_FT232R-if00"})
    std::filesystem::create_symlink("/dev/null", dev / name);
  // A regular file is no character device, so it is left out of the list.
  std::ofstream(dev / "ttyUSB9") << "a plain file is no device";
  std::filesystem::create_symlink("/dev/null", dev / "ttyS0");  // the COM ports cover these

  // An empty stored name adds nothing: 20 COM names plus 4 devices make 24. Both ttyUSB entries
  // come before ttyACM0, and ttyUSB0 comes before ttyUSB1 even though it was created later.
  const std::vector<std::string> names = PortNames("", dev.string());
  ASSERT_EQ(names.size(), 24u);
  EXPECT_EQ(names[0], "COM1");
  EXPECT_EQ(names[19], "COM20");
  EXPECT_EQ(std::vector<std::string>(names.begin() + 20, names.end()),
            (std::vector<std::string>{(dev / "ttyUSB0").string(), (dev / "ttyUSB1").string(),
                                      (dev / "ttyACM0").string(),
                                      (dev / "serial/by-id/usb-FTDI_FT232R-if00").string()}));

  // A stored device is added once; a stored name that is no device is not.
  EXPECT_EQ(PortNames("/dev/null", dev.string()).back(), "/dev/null");
  // A stored device that is already in the list is not added a second time, so the count stays 24.
  EXPECT_EQ(PortNames((dev / "ttyUSB0").string(), dev.string()).size(), 24u);
  // A stored plain file is not added, and neither is a COM name beyond COM20.
  EXPECT_EQ(PortNames((dev / "ttyUSB9").string(), dev.string()).size(), 24u);
  EXPECT_EQ(PortNames("COM21", dev.string()).size(), 24u);
}

// With the fonts actually in use each settings label shows its whole
// caption, colon included, without running into another control.
TEST_F(WinStartOpen, LabelsShowTheirWholeCaption) {
  WinStart& w = Open();
  // Widening the window by 200 pixels checks that the labels still fit after the layout moves the
  // controls that follow the right edge.
  w.Widget()->resize(w.Widget()->size() + QSize(200, 0));  // the fitting holds when the window grows
  test::ExpectLabelsFit(w);
}

// Positions are given in dialog units and converted to pixels by Units(). The sent area is 525 by
// 202 units at (5, 164), and the port combo starts 40 units from the left.
TEST_F(WinStartOpen, ControlsFollowTheirEdgesWhenResized) {
  WinStart& w = Open();
  const DialogUnits& du = w.Units();
  ASSERT_EQ(w.oDCbSentArea->Geometry(), du.ToPixels(Rect{5, 164, 525, 202}));
  ASSERT_EQ(w.oDCPort->Geometry().x, du.ToPixelsX(40));
  const Rect port = w.oDCPort->Geometry(), status = w.oDCStatusText->Geometry(),
             info = w.oDCErrorInfo->Geometry(), read = w.oDCbReadArea->Geometry(),
             sent = w.oDCbSentArea->Geometry(), group = w.oDCGroupBox1->Geometry();
  const Size before = w.ClientSize();

  w.Widget()->resize(w.Widget()->width() + 120, w.Widget()->height() + 90);
  // A resize takes effect asynchronously, so WaitFor polls until the client width shows the extra
  // 120 pixels.
  ASSERT_TRUE(WaitFor([&] { return w.ClientSize().width == before.width + 120; }));
  // dx and dy are measured from the client area (120 and 90 here), not taken from the window size
  // given to resize.
  const int dx = w.ClientSize().width - before.width, dy = w.ClientSize().height - before.height;
  ASSERT_EQ(dy, 90);

  // The port keeps its place. The group box and read area stretch by dx, the status text and error
  // info move right by dx, and the sent area stretches by both dx and dy.
  EXPECT_EQ(w.oDCPort->Geometry(), port);
  EXPECT_EQ(w.oDCGroupBox1->Geometry(), (Rect{group.x, group.y, group.width + dx, group.height}));
  EXPECT_EQ(w.oDCStatusText->Geometry(), (Rect{status.x + dx, status.y, status.width, status.height}));
  EXPECT_EQ(w.oDCErrorInfo->Geometry(), (Rect{info.x + dx, info.y, info.width, info.height}));
  EXPECT_EQ(w.oDCbReadArea->Geometry(), (Rect{read.x, read.y, read.width + dx, read.height}));
  EXPECT_EQ(w.oDCbSentArea->Geometry(), (Rect{sent.x, sent.y, sent.width + dx, sent.height + dy}));
}

// The window acts as the CaptureView: EnableSettings(false) disables every settings control and
// the Filter button, but Start/Stop stays enabled.
TEST_F(WinStartOpen, CaptureViewReachesTheControls) {
  WinStart& w = Open();
  CaptureView& view = w;

  view.EnableSettings(false);
  for (Control* c : {static_cast<Control*>(w.oDCPort.get()), static_cast<Control*>(w.oDCTCP.get()),
                     static_cast<Control*>(w.oDCTCPPort.get()), static_cast<Control*>(w.oDCTCPPassword.get()),
                     static_cast<Control*>(w.oDCHttp.get()), static_cast<Control*>(w.oDCBaudRate.get()),
                     static_cast<Control*>(w.oDCDataBits.get()), static_cast<Control*>(w.oDCParity.get()),
                     static_cast<Control*>(w.oDCStopBits.get()), static_cast<Control*>(w.oCCButtonFilter.get())})
    EXPECT_FALSE(c->IsEnabled()) << c->Id();
  EXPECT_TRUE(w.oCCButtonStartStop->IsEnabled());
  view.EnableSettings(true);
  EXPECT_TRUE(w.oDCStopBits->IsEnabled());

  // Exchange bytes are Latin-1: none is replaced or dropped.
  view.SetStatusText("Read: caf\xE9 \x01");
  // The text is decoded as Latin-1, so byte E9 becomes é and the control byte 01 is kept.
  EXPECT_EQ(static_cast<QLabel*>(w.oDCStatusText->Widget())->text(), QString::fromLatin1("Read: caf\xE9 \x01"));
  view.ShowErrorInfo("31/05/2024 08:15:00\r\nServer said: na\xEFve", true);
  // "\r\n" is shown as a single "\n". A true second argument enables Delete Read, and false
  // disables it again.
  EXPECT_EQ(w.oDCErrorInfo->Text(), "31/05/2024 08:15:00\nServer said: na\xEFve");
  EXPECT_TRUE(w.oCCButtonDeleteRead->IsEnabled());
  view.ShowErrorInfo("", false);
  EXPECT_FALSE(w.oCCButtonDeleteRead->IsEnabled());

  // BoxScript records each box instead of showing it; Yes() sets the answer AskYesNo returns. The
  // error box is recorded first, with the window as its owner.
  BoxScript boxes;
  boxes.Yes();
  view.ErrorBox("No HTTP set yet !");
  EXPECT_TRUE(view.AskYesNo("Delete?", "Hapus record tersebut ?"));
  ASSERT_EQ(boxes.Shown().size(), 2u);
  EXPECT_EQ(boxes.Shown()[0].text, "No HTTP set yet !");
  EXPECT_EQ(boxes.Shown()[0].owner, &w);
  EXPECT_EQ(boxes.Shown()[1].title, "Delete?");
  EXPECT_EQ(boxes.Shown()[1].icon, BoxIcon::Question);
}

}  // namespace
}  // namespace kx
