#include "Capture.h"

#include <cstring>

#include "ByteText.h"
#include "LinkOwner.h"
#include "Process.h"
#include "Serial.h"
#include "TCPSocket.h"
#include "basRead.h"

namespace kx {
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
  if (!oTCPSocket->EnableEvents()) Stop();
}

void Capture::StartSerial(const CaptureSettings& s) {
  oSerial = std::make_unique<Serial>(&owner_);
  if (!oSerial->Open(s.port.value_or(""))) {
    view_.ErrorBox(oSerial->ErrorDesc());
    Stop();
    return;
  }
  // A list left without selection keeps the defaults Open set.
  if (s.baudRate) oSerial->Baud(*s.baudRate);
  if (s.dataBits) oSerial->ByteSize(*s.dataBits);
  if (s.parity) oSerial->Parity(*s.parity);
  if (s.stopBits) oSerial->StopBits(*s.stopBits);
  if (!oSerial->SetProtocol()) {
    view_.ErrorBox(oSerial->ErrorDesc());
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
    // Also during a pass (which it then leaves alone): the tick still ends
    // a retry period.
    read_.SendData();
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
  view_.LinkStatus(TcpStatusText(status) + (value ? " (" + std::to_string(value) + ")" : std::string()));
}

void Capture::ReadSerial() {
  // The serial link repeats its notification while bytes wait unread.
  if (lReading || !oSerial) return;
  lReading = true;
  const std::string text = oSerial->Read(30);
  view_.SetStatusByte(std::to_string(text.size()));
  const bool accepted = CutLines(text);
  lReading = false;
  PostUpload(accepted);
}

void Capture::ReadTCP() {
  // The buffer lives only while this notification is handled: copy it.
  std::string chunk = Trim(gpTCPBuffer ? std::string_view(gpTCPBuffer) : std::string_view());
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
  // The link waits for this handler before it asks for the next line.
  PostUpload(accepted);
}

void Capture::ProcessText(std::string_view text) { Upload(CutLines(text)); }

void Capture::PostUpload(bool accepted) {
  // During a pass the lines are held, and the pass takes them when it ends.
  if (!accepted || uploadPosted_ || read_.lOnProcess()) return;
  uploadPosted_ = true;
  owner_.PostNotify(kUploadMsg, 0, 0);
}

void Capture::Upload(bool accepted) {
  // Only the new lines: the others wait for the retry timer. Inside a
  // running pass this returns at once; the held lines follow it.
  if (accepted) read_.SendNew();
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
  // the upload pass that is running below us.
  read_.AcceptLine(line, false);
  return true;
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
