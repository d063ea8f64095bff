#include "Capture.h"

#include <cstring>

#include "ByteText.h"
#include "ErrorHandler.h"
#include "LinkOwner.h"
#include "Process.h"
#include "Serial.h"
#include "TCPSocket.h"
#include "basRead.h"

namespace kx {

static_assert(Capture::kUploadMsg != WM_COMMNOTIFY && Capture::kUploadMsg != WM_TCPDATA &&
                  Capture::kUploadMsg != WM_TCPSTATUS && Capture::kUploadMsg != WM_TCPLOGIN,
              "the upload message must not be taken for a link's");

namespace {

std::string IdleStatus() { return "Running..."; }

}  // namespace

Capture::Capture(CaptureView& view, basRead& read, LinkOwner& owner,
                 std::function<void(const std::string&)> setUploadAddress)
    : view_(view), read_(read), owner_(owner), setUploadAddress_(std::move(setUploadAddress)) {}

Capture::~Capture() { CloseConnect(); }

bool Capture::IsStarted() const { return oSerial != nullptr || oTCPSocket != nullptr; }

void Capture::ButtonStartStop() {
  if (IsStarted())
    Stop();
  else
    Start();
}

void Capture::Stop() {
  view_.SetStartStopCaption("Start");
  view_.SetStatusByte("");
  view_.SetStatusText("");
  view_.EnableSettings(true);
  CloseConnect();
}

bool Capture::Validate(const CaptureSettings& s) {
  const std::optional<CaptureSettings::Refusal> refusal = s.Validate();
  if (!refusal) return true;
  view_.ErrorBox(refusal->text);
  using Field = CaptureSettings::Refusal::Field;
  if (refusal->field == Field::Port) view_.SetFocus(CaptureView::Focus::Port);
  if (refusal->field == Field::TcpPort) view_.SetFocus(CaptureView::Focus::TcpPort);
  if (refusal->field == Field::Http) view_.SetFocus(CaptureView::Focus::Http);
  return false;
}

void Capture::Start() {
  const CaptureSettings s = view_.Settings();
  if (!Validate(s)) return;
  view_.SetFocus(CaptureView::Focus::ReadGrid);
  s.Save();

  view_.SetStartStopCaption("Stop");
  view_.SetStatusByte("");
  view_.SetStatusText(IdleStatus());
  view_.EnableSettings(false);

  if (setUploadAddress_) setUploadAddress_(Trim(s.http));
  cReadLine.clear();

  if (!s.tcp.empty())
    StartTcp(s);
  else
    StartSerial(s);
}

void Capture::StartTcp(const CaptureSettings& s) {
  linkProblem_.clear();
  oTCPSocket = std::make_unique<TCPSocket>(&owner_);
  oTCPSocket->cIPAddress = s.tcp;
  oTCPSocket->wPort = static_cast<uint16_t>(s.TcpPortNumber());
  oTCPSocket->cPassword = Trim(s.password);
  oTCPSocket->lNotifyStatus = true;
  oTCPSocket->Hold(!inHand_.empty());
  if (!oTCPSocket->EnableEvents()) Stop();
}

void Capture::StartSerial(const CaptureSettings& s) {
  oSerial = std::make_unique<Serial>(&owner_);
  if (!oSerial->Open(s.port.value_or(""))) {
    view_.ErrorBox(PortErrorText(*oSerial));
    Stop();
    return;
  }
  // A list left without selection keeps the defaults Open set.
  if (s.baudRate) oSerial->Baud(*s.baudRate);
  if (s.dataBits) oSerial->ByteSize(*s.dataBits);
  if (s.parity) oSerial->Parity(*s.parity);
  if (s.stopBits) oSerial->StopBits(*s.stopBits);
  if (!oSerial->SetProtocol()) {
    view_.ErrorBox(PortErrorText(*oSerial));
    Stop();
    return;
  }
  oSerial->EnableEvents(1);
  oSerial->Write("\r\n");
  view_.SetFocus(CaptureView::Focus::ReadGrid);
}

void Capture::CloseConnect() {
  if (oSerial) {
    oSerial->Close();
    oSerial.reset();
  } else if (oTCPSocket) {
    oTCPSocket.reset();  // stops the worker
  }
}

bool Capture::Dispatch(uint32_t msg, uintptr_t wParam, intptr_t lParam) {
  if (msg == WM_TIMER && wParam == kRetryTimerId) {
    if (!inHand_.empty() && !askingJournal_) {
      if (StoreLinesInHand())
        ReadSerial();  // what waited in the driver meanwhile
      else
        JournalNotice();
    }
    // A journal that refuses lines would refuse their removal after the
    // upload too: no pass until it takes lines again. A tick during a pass
    // still ends a retry period (SendData then leaves the pass alone).
    if (inHand_.empty()) read_.SendData();
    return true;
  }
  if (msg == kUploadMsg) {
    uploadPosted_ = false;
    Upload(true);
    return true;
  }
  if (msg == WM_COMMNOTIFY && wParam == 1) {
    ReadSerial();
    return true;
  }
  if (msg == WM_TCPDATA) {
    ReadTCP();
    return true;
  }
  if (msg == WM_TCPSTATUS) {
    // A word posted just before Stop must not overwrite the stopped state.
    if (oTCPSocket) LinkStatus(static_cast<TcpStatus>(wParam), lParam);
    return true;
  }
  if (msg == WM_TCPLOGIN) {
    std::string answer = gpTCPBuffer ? *gpTCPBuffer : std::string();
    while (!answer.empty() && (answer.back() == '\r' || answer.back() == '\n')) answer.pop_back();
    view_.LoginAnswer(answer);
    return true;
  }
  return false;
}

void Capture::LinkStatus(TcpStatus status, intptr_t value) {
  switch (status) {
    case TcpStatus::Connected:
      linkProblem_.clear();
      view_.SetStatusText("Connected");
      break;
    case TcpStatus::ConnectFailed:
    case TcpStatus::ConnectionLost:
      linkProblem_ = status == TcpStatus::ConnectFailed ? "Connect failed" : "Connection lost";
      if (value > 0) linkProblem_ += std::string(": ") + std::strerror(static_cast<int>(value));
      view_.SetStatusText(linkProblem_);
      break;
    case TcpStatus::Retrying:
      // Seconds rounded up: "retry in 0 s" would read as never.
      view_.SetStatusText((linkProblem_.empty() ? std::string("Not connected") : linkProblem_) + ", retry in " +
                          std::to_string((value + 999) / 1000) + " s");
      return;  // the service's log has no use for it
  }
  view_.LinkStatus(status, static_cast<int>(value));
}

void Capture::ReadSerial() {
  // The serial link repeats its notification while bytes wait unread; while
  // lines are in hand they wait there, and the port's flow control and the
  // exchange's buffer hold the rest.
  if (lReading || !oSerial || !inHand_.empty()) return;
  lReading = true;
  const std::string text = oSerial->Read(30);
  view_.SetStatusByte(std::to_string(text.size()));
  const bool accepted = CutLines(text);
  lReading = false;
  JournalNotice();
  PostUpload(accepted);
}

void Capture::ReadTCP() {
  // The buffer lives only while this notification is handled: copy it.
  std::string chunk = Trim(gpTCPBuffer ? std::string_view(*gpTCPBuffer) : std::string_view());
  if (lReading) {
    heldChunks_.push_back(std::move(chunk));
    return;
  }
  lReading = true;
  view_.SetStatusByte(std::to_string(chunk.size()));
  bool accepted = CutLines(chunk);
  while (!heldChunks_.empty()) {
    std::string next = std::move(heldChunks_.front());
    heldChunks_.pop_front();
    view_.SetStatusByte(std::to_string(next.size()));
    accepted = CutLines(next) || accepted;
  }
  lReading = false;
  JournalNotice();
  // The link waits for this handler before it asks for the next line.
  PostUpload(accepted);
}

void Capture::ProcessText(std::string_view text) {
  const bool accepted = CutLines(text);
  JournalNotice();
  Upload(accepted);
}

void Capture::PostUpload(bool accepted) {
  // During a pass the lines are held, and the pass takes them when it ends.
  if (!accepted || uploadPosted_ || read_.lOnProcess()) return;
  uploadPosted_ = true;
  owner_.PostNotify(kUploadMsg, 0, 0);
}

void Capture::Upload(bool accepted) {
  // Only the new lines: the others wait for the retry timer. Inside a
  // running pass this returns at once; the held lines follow it.
  if (accepted && inHand_.empty()) read_.SendNew();
}

bool Capture::CutLines(std::string_view text) {
  bool accepted = false;
  bool partial = false;
  for (char c : text) {
    if (c == '\r' || c == '\n') {
      accepted = LineComplete() || accepted;
      partial = false;
    } else {
      if (cReadLine.size() < kMaxAssembledLine) cReadLine += c;
      partial = true;
    }
  }
  if (partial) view_.SetStatusText("Read: " + cReadLine);
  return accepted;
}

bool Capture::LineComplete() {
  std::string line;
  line.swap(cReadLine);
  view_.SetStatusText(IdleStatus());
  if (IsBlank(line) || line.size() < static_cast<std::size_t>(kMinLineLength)) return false;
  if (FilterRejects(aFilterRead, line)) {
    view_.LineRejected(line);
    return false;
  }
  // On disk before the next character is looked at; appended now, or after
  // the upload pass that is running below us. A line the journal refuses is
  // kept in hand, and so is every later one, to keep their order; the link
  // then takes nothing more from the exchange.
  if (inHand_.empty() && read_.TakeLine(line)) return true;
  inHand_.push_back(std::move(line));
  if (inHand_.size() == 1) {
    HoldLink(true);
    nextJournalNotice_ = {};
  }
  return false;
}

void Capture::HoldLink(bool hold) {
  if (oTCPSocket) oTCPSocket->Hold(hold);
}

bool Capture::StoreLinesInHand() {
  if (inHand_.empty()) return true;
  std::size_t stored = 0;
  while (!inHand_.empty() && read_.TakeLine(inHand_.front())) {
    inHand_.pop_front();
    ++stored;
  }
  if (!inHand_.empty()) return false;
  HoldLink(false);
  if (IsStarted()) view_.SetStatusText(IdleStatus());
  view_.JournalResumed("the journal takes lines again: " + std::to_string(stored) + " in hand stored");
  return true;
}

std::string Capture::JournalReason() const {
  const PendingJournal* journal = read_.Journal();
  if (!journal) return {};
  return std::string(std::strerror(journal->LastOsError())) + " (" + journal->LastError() + ")";
}

void Capture::JournalNotice() {
  if (inHand_.empty() || askingJournal_) return;
  const auto now = std::chrono::steady_clock::now();
  if (now < nextJournalNotice_) return;
  nextJournalNotice_ = now + journalNoticePeriod;
  const PendingJournal* journal = read_.Journal();
  const std::string file = journal ? journal->File().string() : std::string();
  const std::string text = "cannot store lines in " + file + ": " + JournalReason() + "; " +
                           std::to_string(inHand_.size()) + " in hand, no more taken from the exchange until it can";
  view_.SetStatusText(text);
  askingJournal_ = true;
  const bool goOn = view_.JournalRefused(text, file, journal ? journal->LastOsError() : 0);
  askingJournal_ = false;
  if (!goOn) EndWithLinesInHand();
  if (StoreLinesInHand()) ReadSerial();
}

void Capture::EndWithLinesInHand() {
  // As a message, not a file error record: the log keeps a message whole,
  // so the lines are in the log as well as in the box.
  const PendingJournal* journal = read_.Journal();
  std::string message = "Cannot store lines in " + (journal ? journal->File().string() : std::string()) + ": " +
                        JournalReason() + "\r\nThese lines from the exchange could not be stored:";
  for (const std::string& line : inHand_) message += "\r\n" + line;
  MyErrorHandlerEx(nullptr, message);
}

void Capture::ShowErrorInfo() {
  std::string text = read_.RecNo() > 0 ? TrimRight(read_.FieldGetString("LASTERROR")) : std::string();
  const bool enable = !IsBlank(text);
  view_.ShowErrorInfo(text, enable);
}

void Capture::ButtonDeleteRead() {
  const bool english = LanguageGet() == 2;
  if (!view_.AskYesNo("Delete?", english ? "Delete this record ?" : "Hapus record tersebut ?")) return;
  if (read_.RecNo() > 0) read_.Delete();
  ShowErrorInfo();
}

void Capture::ButtonFilter() { view_.EditFilter(aFilterRead); }

}  // namespace kx
