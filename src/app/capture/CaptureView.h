#pragma once
#include <string>
#include <vector>

#include "CaptureSettings.h"
#include "LinkOwner.h"

namespace kx {

// What the capture control asks of the window that shows it. A headless run
// is another view: it prints instead of showing.
class CaptureView {
 public:
  enum class Focus { Port, TcpPort, Http, ReadGrid };

  virtual ~CaptureView() = default;

  virtual CaptureSettings Settings() const = 0;
  virtual void SetStartStopCaption(const std::string& caption) = 0;
  virtual void SetStatusByte(const std::string& text) = 0;
  // 8-bit text from the exchange: shown as Latin-1.
  virtual void SetStatusText(const std::string& text) = 0;
  // The settings controls and the Filter button, in their fixed order.
  virtual void EnableSettings(bool enable) = 0;
  virtual void SetFocus(Focus where) = 0;
  virtual void ErrorBox(const std::string& text) = 0;
  virtual bool AskYesNo(const std::string& title, const std::string& text) = 0;
  // The failure report of the selected line; Delete is enabled with it.
  virtual void ShowErrorInfo(const std::string& text, bool enableDelete) = 0;
  // Lets the operator edit the reject list (modal); the list is updated in place.
  virtual void EditFilter(std::vector<std::string>& list) = 0;

  // Events a headless run reports; a window has no use for them.
  virtual void LineRejected(const std::string& /*line*/) {}
  // `systemError` is the errno behind a loss or a failed connect, or 0.
  virtual void LinkStatus(TcpStatus /*status*/, int /*systemError*/) {}
  // What the exchange answered to a login (8-bit text without its line end).
  virtual void LoginAnswer(const std::string& /*text*/) {}

  // The journal refuses to store lines: the link asks the exchange for no
  // more and the lines cut meanwhile are in hand. Told at once, then once a
  // minute while it lasts; `text` says so, `file` and `systemError` are the
  // journal's. False ends the program (the operator gave up).
  virtual bool JournalRefused(const std::string& /*text*/, const std::string& /*file*/, int /*systemError*/) {
    return true;
  }
  // The journal took the lines in hand; capture goes on.
  virtual void JournalResumed(const std::string& /*text*/) {}
};

}  // namespace kx
