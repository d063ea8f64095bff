/*
 * Builds the main window and wires it to the capture control. The constructor makes the sent and
 * read stores and lays out the settings row, the two grids and the error panel. It then creates
 * the Capture object, which drives the window through the CaptureView methods. PostInit fills the
 * lists and loads the saved settings; Settings reads them back. Each event goes to the capture
 * control before the form's own handling, and Close stops the retry timer and the link before the
 * window goes.
 */
#include "WinStart.h"

#include <QLabel>
#include <QWidget>
#include <optional>

#include "AppIcon.h"
#include "Boxes.h"
#include "Capture.h"
#include "ErrorHandler.h"
#include "LineParameters.h"
#include "PendingJournal.h"
#include "Process.h"
#include "StatusBar.h"
#include "WinFilterRead.h"
#include "WinStartLists.h"
#include "bBrowserRead.h"
#include "bBrowserSent.h"
#include "basRead.h"
#include "basSent.h"

namespace kx {

namespace {

const Font kLabelFont{"Microsoft Sans Serif", 8, true};
const Font kPasswordFont{"Microsoft Sans Serif", 12, true};
const Color kStatusText{128, 255, 128};
const Color kStatusBackground{0, 0, 0};
const Color kErrorInfoBackground{255, 128, 128};

constexpr Anchor kTopRight = Anchor::Top | Anchor::Right;
constexpr Anchor kTopStretch = Anchor::Left | Anchor::Top | Anchor::Right;

// The journal is opened at its default path and handed to the read store when the window is built.
std::unique_ptr<PendingJournal> OpenJournal() { return PendingJournal::Open(PendingJournal::DefaultPath()); }

template <typename T>
std::optional<T> NumberOf(const ControlValue& value) {
  // A list with nothing chosen gives nullopt rather than 0, so an unset choice stays unset in the
  // settings.
  if (value.IsNone()) return std::nullopt;
  return static_cast<T>(value.AsNumber());
}

// Each item carries its value beside its text, so SetValue can later pick it by value.
void Fill(ComboList& list, LineChoices choices) {
  for (const LineChoice& choice : choices) list.AddItem(choice.text, ControlValue(choice.value));
}

// A missing saved value becomes an empty ControlValue, the counterpart of NumberOf's nullopt.
ControlValue ChoiceValue(const std::optional<uint32_t>& value) { return value ? ControlValue(*value) : ControlValue(); }

void StatusLabel(Label& label) {
  label.SetFont(kLabelFont);
  label.SetTextColor(kStatusText);
  label.SetBackground(kStatusBackground);
  // The line being assembled runs longer than the label is wide.
  static_cast<QLabel*>(label.Widget())->setWordWrap(true);
}

}  // namespace

WinStart::WinStart(Window* owner)
    : FormWindow(owner, kTemplateSize),
      sent_(std::make_unique<basSent>()),
      read_(std::make_unique<basRead>(OpenJournal())) {
  // The raw pointer stays valid because sent_ is declared before read_ and so is destroyed after
  // it.
  read_->SetUploader(sent_.get());
  BuildControls();
  SetCaption(Ret_Build());
  SetQuitOnClose(true);
  Widget()->setWindowIcon(AppIcon());
  // Capture is made last, once every control exists; its callback writes each address it reports
  // into sent_'s cHttpLokasi.
  capture_ = std::make_unique<Capture>(*this, *read_, Handle(),
                                       [this](const std::string& address) { sent_->cHttpLokasi = address; });
}

WinStart::~WinStart() = default;

// Every control is created with its id and rectangle; the ids run from 100 to 127, and 110 is
// unused.
void WinStart::BuildControls() {
  Window& w = *this;
  oDCGroupBox1 = std::make_unique<GroupBox>(w, 100, Rect{5, 2, 424, 62});
  oDCPortText = std::make_unique<Label>(w, 101, Rect{16, 14, 21, 12}, "Port :");
  oDCBaudRateText = std::make_unique<Label>(w, 102, Rect{93, 14, 43, 12}, "Baud Rate :");
  oDCDataBitsText = std::make_unique<Label>(w, 103, Rect{202, 14, 38, 12}, "Data Bits :");
  oDCParityText = std::make_unique<Label>(w, 104, Rect{280, 14, 24, 12}, "Parity :");
  oDCStopBitsText = std::make_unique<Label>(w, 105, Rect{354, 14, 35, 12}, "Stop Bits :");
  oDCTCPText = std::make_unique<Label>(w, 106, Rect{16, 29, 21, 12}, "TCP :");
  oDCTCPPortText = std::make_unique<Label>(w, 107, Rect{117, 29, 21, 12}, "Port :");
  oDCTCPPasswordText = std::make_unique<Label>(w, 108, Rect{184, 29, 40, 12}, "Password :");
  oDCHttpText = std::make_unique<Label>(w, 109, Rect{16, 44, 21, 12}, "Http :");
  // The placeholder texts "999" and "Running..." are cleared in PostInit.
  oDCStatusByte = std::make_unique<Label>(w, 111, Rect{429, 4, 35, 60}, "999", Align::Center);
  oDCStatusText = std::make_unique<Label>(w, 112, Rect{464, 4, 66, 60}, "Running...", Align::Center);
  oDCPort = std::make_unique<ComboList>(w, 113, Rect{40, 14, 45, 266});
  oDCBaudRate = std::make_unique<ComboList>(w, 114, Rect{136, 14, 58, 266});
  oDCDataBits = std::make_unique<ComboList>(w, 115, Rect{240, 14, 32, 99});
  oDCParity = std::make_unique<ComboList>(w, 116, Rect{304, 14, 42, 99});
  oDCStopBits = std::make_unique<ComboList>(w, 117, Rect{389, 14, 32, 99});
  oDCTCP = std::make_unique<IpAddressField>(w, 118, Rect{40, 29, 72, 12});
  // This address stands until LoadSettings puts the saved one in.
  oDCTCP->SetText("0.0.0.0");
  oDCTCPPort = std::make_unique<SingleLineEdit>(w, 119, Rect{138, 29, 35, 12});
  oDCTCPPort->SetPicture("99999");
  oDCTCPPassword = std::make_unique<SingleLineEdit>(w, 120, Rect{224, 29, 88, 12});
  oDCTCPPassword->SetPassword(true);
  oDCTCPPassword->SetFont(kPasswordFont);
  oDCHttp = std::make_unique<SingleLineEdit>(w, 121, Rect{40, 44, 210, 12});
  oCCButtonFilter = std::make_unique<PushButton>(w, 122, Rect{256, 44, 80, 12}, "Filter");
  oCCButtonFilter->OnClick([this] { ButtonFilter(); });
  oCCButtonStartStop = std::make_unique<PushButton>(w, 123, Rect{338, 44, 83, 12}, "Start");
  oCCButtonStartStop->OnClick([this] { ButtonStartStop(); });

  oDCbReadArea = std::make_unique<CustomControl>(w, 124, Rect{5, 64, 389, 100});
  // The grid is handed to its area, which owns it; the raw pointer is kept for SetFocus.
  oDCbRead = new bBrowserRead(*read_);
  // capture_ does not exist yet at this point, so this callback is safe only if the grid never
  // calls it before the constructor ends.
  oDCbRead->SetShowErrorInfo([this] { capture_->ShowErrorInfo(); });
  oDCbReadArea->Host(oDCbRead);
  oDCErrorInfo = std::make_unique<MultiLineEdit>(w, 125, Rect{394, 64, 136, 83});
  oDCErrorInfo->SetBackground(kErrorInfoBackground);
  oCCButtonDeleteRead = std::make_unique<PushButton>(w, 126, Rect{394, 147, 136, 17}, "Delete");
  // Delete starts disabled; ShowErrorInfo turns it on when the selected line allows it.
  oCCButtonDeleteRead->Disable();
  oCCButtonDeleteRead->OnClick([this] { ButtonDeleteRead(); });
  oDCbSentArea = std::make_unique<CustomControl>(w, 127, Rect{5, 164, 525, 202});
  oDCbSent = new bBrowserSent(*sent_);
  oDCbSentArea->Host(oDCbSent);

  // The fonts are set before FitLabels, because fitting measures each caption in the font in use.
  for (Label* label : {oDCPortText.get(), oDCBaudRateText.get(), oDCDataBitsText.get(), oDCParityText.get(),
                       oDCStopBitsText.get(), oDCTCPText.get(), oDCTCPPortText.get(), oDCTCPPasswordText.get(),
                       oDCHttpText.get()})
    label->SetFont(kLabelFont);
  StatusLabel(*oDCStatusByte);
  StatusLabel(*oDCStatusText);
  // Fitting comes after every control exists, since it reads the geometry of the lists and fields.
  FitLabels();

  // Wider: the settings frame and the read grid stretch, what sits at their
  // right moves along. Taller: the grid of uploaded records takes it all.
  oDCGroupBox1->SetAnchor(kTopStretch);
  oDCStatusByte->SetAnchor(kTopRight);
  oDCStatusText->SetAnchor(kTopRight);
  oDCbReadArea->SetAnchor(kTopStretch);
  oDCErrorInfo->SetAnchor(kTopRight);
  oCCButtonDeleteRead->SetAnchor(kTopRight);
  // The grid of uploaded records stretches both ways.
  oDCbSentArea->SetAnchor(kAnchorAll);
}

void WinStart::FitLabels() {
  // Each label may take the room up to the control before it on its row
  // (the first ones up to the frame's edge), a few pixels kept free.
  constexpr int kGap = 3;
  const Rect frame = oDCGroupBox1->Geometry();
  // With the rectangles as built, the port list at x 40 and width 45 lets the Baud Rate label
  // reach left to 40 + 45 + 3 = 88; labels in the first column reach to 5 + 6 = 11.
  auto rightOf = [](const Control& c) { return c.Geometry().x + c.Geometry().width + kGap; };
  const std::pair<Label*, int> labels[] = {
      {oDCPortText.get(), frame.x + 2 * kGap},       {oDCBaudRateText.get(), rightOf(*oDCPort)},
      {oDCDataBitsText.get(), rightOf(*oDCBaudRate)}, {oDCParityText.get(), rightOf(*oDCDataBits)},
      {oDCStopBitsText.get(), rightOf(*oDCParity)},   {oDCTCPText.get(), frame.x + 2 * kGap},
      {oDCTCPPortText.get(), rightOf(*oDCTCP)},       {oDCTCPPasswordText.get(), rightOf(*oDCTCPPort)},
      {oDCHttpText.get(), frame.x + 2 * kGap},
  };
  for (const auto& [label, leftLimit] : labels) label->FitText(leftLimit);
}

void WinStart::PostInit() {
  SetCaption(Ret_Build());
  // The settings are read once and shared by the list filling and the value loading.
  const CaptureSettings saved = CaptureSettings::Load();
  ShowStatusBar();
  // The lists are filled before the values are set, so the saved choices have items to select.
  FillLists(saved);
  LoadSettings(saved);
  capture_->LoadFilter();
  // When the saved port matched no item, COM1 is chosen; PortNames always puts it first, so index
  // 0 exists.
  if (oDCPort->SelectedIndex() < 0) oDCPort->SelectIndex(0);
  oDCStatusByte->SetText("");
  oDCStatusText->SetText("");
  RegisterTimer(Capture::kRetryTimerId, static_cast<int>(Capture::kRetryPeriodMs));
}

void WinStart::FillLists(const CaptureSettings& saved) {
  // The saved port is passed in, so a device path stored earlier can be listed even when no scan
  // finds it.
  for (const std::string& name : PortNames(saved.port.value_or(""))) oDCPort->AddItem(name);
  Fill(*oDCBaudRate, BaudRateChoices());
  Fill(*oDCDataBits, DataBitsChoices());
  Fill(*oDCParity, ParityChoices());
  Fill(*oDCStopBits, StopBitsChoices());
}

void WinStart::LoadSettings(const CaptureSettings& saved) {
  oDCPort->SetValue(saved.port.value_or(""));
  oDCHttp->SetText(saved.http);
  oDCTCP->SetText(saved.tcp);
  oDCTCPPassword->SetText(saved.password);
  oDCBaudRate->SetValue(ChoiceValue(saved.baudRate));
  oDCDataBits->SetValue(ChoiceValue(saved.dataBits));
  oDCParity->SetValue(ChoiceValue(saved.parity));
  oDCStopBits->SetValue(ChoiceValue(saved.stopBits));
  oDCTCPPort->SetValue(saved.TcpPortNumber());
}

void WinStart::Close() {
  // The timer is killed first, so no retry tick runs while the link closes.
  KillTimer(Capture::kRetryTimerId);
  capture_->CloseConnect();
  // Lines the journal would not take go with the program: not unseen.
  if (!capture_->StoreLinesInHand()) {
    std::string text = "These lines from the exchange could not be stored:";
    for (const std::string& line : capture_->LinesInHand()) text += "\r\n" + line;
    ErrorBox(text);
  }
  FormWindow::Close();
}

void WinStart::Dispatch(const Event& event) {
  // The capture control sees each event before the form handles it.
  capture_->Dispatch(event.msg, event.wParam, event.lParam);
  FormWindow::Dispatch(event);
}

// The buttons and outside callers reach the capture control through these forwarders.
void WinStart::ButtonStartStop() { capture_->ButtonStartStop(); }
void WinStart::ButtonFilter() { capture_->ButtonFilter(); }
void WinStart::ButtonDeleteRead() { capture_->ButtonDeleteRead(); }
bool WinStart::IsStarted() const { return capture_->IsStarted(); }

// This is the reverse of LoadSettings: an unselected port or list stays unset, while the text
// fields are taken as typed, even when empty.
CaptureSettings WinStart::Settings() const {
  CaptureSettings s;
  const ControlValue port = oDCPort->Value();
  if (!port.IsNone()) s.port = port.AsText();
  s.baudRate = NumberOf<uint32_t>(oDCBaudRate->Value());
  s.dataBits = NumberOf<uint32_t>(oDCDataBits->Value());
  s.parity = NumberOf<uint32_t>(oDCParity->Value());
  s.stopBits = NumberOf<uint32_t>(oDCStopBits->Value());
  s.tcp = oDCTCP->Text();
  s.tcpPort = oDCTCPPort->Text();
  s.password = oDCTCPPassword->Text();
  s.http = oDCHttp->Text();
  return s;
}

void WinStart::SetStartStopCaption(const std::string& caption) { oCCButtonStartStop->SetText(caption); }
void WinStart::SetStatusByte(const std::string& text) { oDCStatusByte->SetText(text); }
void WinStart::SetStatusText(const std::string& text) { oDCStatusText->SetText(text); }

void WinStart::EnableSettings(bool enable) {
  // Filter is disabled along with the settings; Start/Stop and Delete are left out of this list.
  for (Control* c : {static_cast<Control*>(oDCPort.get()), static_cast<Control*>(oDCTCP.get()),
                     static_cast<Control*>(oDCTCPPort.get()), static_cast<Control*>(oDCTCPPassword.get()),
                     static_cast<Control*>(oDCHttp.get()), static_cast<Control*>(oDCBaudRate.get()),
                     static_cast<Control*>(oDCDataBits.get()), static_cast<Control*>(oDCParity.get()),
                     static_cast<Control*>(oDCStopBits.get()), static_cast<Control*>(oCCButtonFilter.get())}) {
    if (enable)
      c->Enable();
    else
      c->Disable();
  }
}

void WinStart::SetFocus(Focus where) {
  switch (where) {
    case Focus::Port: oDCPort->SetFocus(); break;
    case Focus::TcpPort: oDCTCPPort->SetFocus(); break;
    case Focus::Http: oDCHttp->SetFocus(); break;
    // The read grid is a Qt widget rather than a Control, so it takes focus through Qt directly.
    case Focus::ReadGrid: oDCbRead->setFocus(Qt::OtherFocusReason); break;
  }
}

void WinStart::ErrorBox(const std::string& text) { kx::ErrorBox(this, text); }

bool WinStart::AskYesNo(const std::string& title, const std::string& text) {
  return YesNoBox(this, title, text, BoxIcon::Question);
}

void WinStart::ShowErrorInfo(const std::string& text, bool enableDelete) {
  oDCErrorInfo->SetText(text);
  if (enableDelete)
    oCCButtonDeleteRead->Enable();
  else
    oCCButtonDeleteRead->Disable();
}

void WinStart::EditFilter(std::vector<std::string>& list) {
  // ShowModal returns only when the dialog closes, and the edits reach `list` through the
  // reference.
  WinFilterRead dialog(this, list);
  dialog.ShowModal();
}

// The status bar keeps it while the lines come and go in the status text.
void WinStart::LoginAnswer(const std::string& text) {
  // Without a status bar, the answer is not shown anywhere.
  if (StatusBar* bar = GetStatusBar()) bar->SetMessage("Login answer: " + text);
}

bool WinStart::JournalRefused(const std::string& text, const std::string& file, int systemError) {
  if (StatusBar* bar = GetStatusBar()) bar->SetMessage(text);
  // The status bar shows the journal's text, then the operator is asked about the failed write of
  // `file`; the result is what AskRetry answers.
  return AskRetry(FileErrorRecord(file, "Write", systemError));
}

void WinStart::JournalResumed(const std::string& text) {
  if (StatusBar* bar = GetStatusBar()) bar->SetMessage(text);
}

}  // namespace kx
