// Start and stop: validation, saving the settings, the stopped state after
// a failed start, the error display and the operator's delete.
#include <gtest/gtest.h>

#include "Capture.h"
#include "KxReg.h"
#include "NotifyQueue.h"
#include "Process.h"
#include "RecordingView.h"
#include "Registry.h"
#include "TempHive.h"
#include "basRead.h"

namespace kx {
namespace {

class CaptureStart : public ::testing::Test {
 protected:
  // The compared messages are language 1 texts. The delete test switches to 2 and restores 1
  // straight after the call.
  void SetUp() override { LanguageSet(1); }

  test::TempHive hive;
  test::RecordingView view;
  basRead read;
  NotifyQueue queue{[](uint32_t, uintptr_t, intptr_t) {}};
  std::string uploadAddress;
  // The last argument receives the upload address on start, and it is recorded so a test can check
  // the trimmed http value.
  Capture capture{view, read, queue, [this](const std::string& a) { uploadAddress = a; }};
};

TEST_F(CaptureStart, IncompleteSettingsAreRefusedAndNothingIsSaved) {
  struct Case {
    const char* name;
    CaptureSettings settings;
    const char* message;
    CaptureView::Focus focus;
  };
  // Without a serial port, the focus goes to Port. With one, a TCP port of 0 or blanks sends it to
  // TcpPort. Http that is all spaces and a tab is refused on its own.
  const Case cases[] = {
      {"no port, default address", {std::nullopt, {}, {}, {}, {}, "0.0.0.0", "2300", "", "server"},
       "No Port or TCP set yet !", CaptureView::Focus::Port},
      {"no port, port 0", {std::nullopt, {}, {}, {}, {}, "10.0.0.9", "0", "", "server"},
       "No Port or TCP set yet !", CaptureView::Focus::Port},
      {"no port, empty port", {std::nullopt, {}, {}, {}, {}, "10.0.0.9", "", "", "server"},
       "No Port or TCP set yet !", CaptureView::Focus::Port},
      // A serial port is chosen, but the address picks the TCP link: port 0 cannot connect.
      {"address, port 0", {"COM1", {}, {}, {}, {}, "0.0.0.0", "0", "", "server"}, "No Port or TCP set yet !",
       CaptureView::Focus::TcpPort},
      {"address, empty port", {"COM1", {}, {}, {}, {}, "10.0.0.9", " ", "", "server"},
       "No Port or TCP set yet !", CaptureView::Focus::TcpPort},
      {"blank http", {"COM1", {}, {}, {}, {}, "", "0", "", "  \t "}, "No HTTP set yet !",
       CaptureView::Focus::Http},
  };
  for (const auto& c : cases) {
    view.errors.clear();
    view.settings = c.settings;
    capture.ButtonStartStop();
    // Exactly one error per attempt is required. ASSERT ends the loop at the first case that shows
    // none or several.
    ASSERT_EQ(view.errors, std::vector<std::string>{c.message}) << c.name;
    EXPECT_EQ(view.focus, c.focus) << c.name;
    EXPECT_FALSE(capture.IsStarted()) << c.name;
    EXPECT_EQ(view.caption, "Start") << c.name;
  }
  EXPECT_EQ(KxRegGetStringEx("Setting", "Http", "<none>"), "<none>");
  EXPECT_EQ(KxRegGetStringEx("Setting", "TCP", "<none>"), "<none>");
}

TEST_F(CaptureStart, SettingsAreSavedEvenWhenTheLinkFailsToOpen) {
  // The padded password and http show how each is stored. Http is trimmed on both sides, while the
  // stored password keeps its leading blank.
  view.settings = {"/nonexistent/tty-for-kx-test", 9600, 8, 2, 2, "", "0", " secret ", "  server/app  "};
  capture.ButtonStartStop();
  // The serial port does not exist: its error text, then the stopped state.
  ASSERT_EQ(view.errors.size(), 1u);
  EXPECT_FALSE(view.errors[0].empty());
  EXPECT_FALSE(capture.IsStarted());
  EXPECT_EQ(view.caption, "Start");
  EXPECT_TRUE(view.settingsEnabled);
  // The upload callback received the trimmed address even though the serial port failed to open.
  EXPECT_EQ(uploadAddress, "server/app");

  EXPECT_EQ(KxRegGetStringEx("Setting", "Port", ""), "/nonexistent/tty-for-kx-test");
  EXPECT_EQ(KxRegGetStringEx("Setting", "TCP", "x"), "");
  EXPECT_EQ(KxRegGetStringEx("Setting", "TCPPassword", ""), " secret");  // reads drop trailing blanks
  EXPECT_EQ(KxRegGetStringEx("Setting", "Http", ""), "server/app");
  EXPECT_EQ(KxRegGetDwordEx("Setting", "BaudRate", 0), 9600u);
  EXPECT_EQ(KxRegGetWordEx("Setting", "DataBits", 0), 8);
  EXPECT_EQ(KxRegGetWordEx("Setting", "Parity", 0), 2);
  EXPECT_EQ(KxRegGetWordEx("Setting", "StopBits", 0), 2);
  // The default 9 tells a stored 0 apart from a key that is absent.
  EXPECT_EQ(KxRegGetWordEx("Setting", "TCPPort", 9), 0);
}

// 70000 is above 65535, the largest 16-bit port, so it gets its own range message instead of the
// missing-port one.
TEST_F(CaptureStart, TcpPortBeyondSixteenBitsIsRefused) {
  view.settings = {"COM1", {}, {}, {}, {}, "127.0.0.1", "70000", "", "server"};
  capture.ButtonStartStop();
  EXPECT_EQ(view.errors, std::vector<std::string>{"TCP port must be 1 to 65535 !"});
  EXPECT_FALSE(capture.IsStarted());
}

// LASTERROR ends in blanks, which the shown text drops. Delete is enabled for the selected record
// that has an error.
TEST_F(CaptureStart, ErrorInfoAndDeleteFollowTheSelectedLine) {
  read.AcceptLine("a line that the server refused");
  read.GoTo(1);
  read.FieldPut("LASTERROR", "31/05/2024 08:15:00\r\nrefused\r\nERROR: bad line   ");
  capture.ShowErrorInfo();
  EXPECT_EQ(view.errorInfo, "31/05/2024 08:15:00\r\nrefused\r\nERROR: bad line");
  EXPECT_TRUE(view.deleteEnabled);

  // Answering No records the question but keeps the single record. Answering Yes in language 2
  // changes the question text, deletes the record and disables Delete.
  view.answer = false;
  capture.ButtonDeleteRead();
  EXPECT_EQ(view.questions, std::vector<std::string>{"Delete?|Hapus record tersebut ?"});
  EXPECT_EQ(read.LastRec(), 1);

  LanguageSet(2);
  view.answer = true;
  capture.ButtonDeleteRead();
  LanguageSet(1);
  EXPECT_EQ(view.questions.back(), "Delete?|Delete this record ?");
  EXPECT_EQ(read.LastRec(), 0);
  EXPECT_FALSE(view.deleteEnabled);
}

// EditFilter receives the list itself and the recording view overwrites it, so "INCOMING" is
// replaced rather than merged.
TEST_F(CaptureStart, FilterButtonReplacesTheList) {
  capture.aFilterRead = {"INCOMING"};
  view.filterAfterEdit = {"HEADER", "TOTAL"};
  capture.ButtonFilter();
  EXPECT_EQ(capture.aFilterRead, (std::vector<std::string>{"HEADER", "TOTAL"}));
}

}  // namespace
}  // namespace kx
