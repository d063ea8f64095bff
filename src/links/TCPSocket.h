#pragma once
#include <atomic>
#include <chrono>
#include <cstdint>
#include <memory>
#include <string>
#include <thread>

#include "LinkOwner.h"

namespace kx {

struct TCPWatchInfo;

// The TCP link to the exchange: a worker thread connects, logs in with
// "SMDR", the password and line ends, then polls with a line end and hands
// every non-blank line to the owner (WM_TCPDATA, text in gpTCPBuffer while
// handled). A failed connect or a lost connection is followed by a new
// connect and login after a growing pause, until the link is stopped. Every
// call is made on the owner's thread; a stop is prompt and never waits for
// the owner to handle a hand-off (that one stays queued for it).
class TCPSocket {
 public:
  explicit TCPSocket(LinkOwner* owner);
  ~TCPSocket();  // stops the worker
  TCPSocket(const TCPSocket&) = delete;
  TCPSocket& operator=(const TCPSocket&) = delete;

  // Read by the worker at each start.
  std::string cIPAddress;  // numeric address
  uint16_t wPort = 0;
  std::string cPassword;
  std::chrono::milliseconds nTimeOut{10000};        // connect, send and receive time-out
  std::chrono::milliseconds nRetryDelay{2000};      // first pause before connecting again
  std::chrono::milliseconds nRetryDelayMax{30000};  // the pause doubles up to this
  // Post WM_TCPSTATUS on connect, loss and failed connect (for a log).
  bool lNotifyStatus = false;

  // Starts the worker unless it runs; yields whether it runs.
  bool EnableEvents();
  void StartListen();
  // Stops the worker and waits for its end; always true.
  bool DisableEvents();
  void WaitThreadExit();
  bool IsRunning() const { return lRunning_; }
  // While held the worker asks the exchange for no further line (it still
  // hands over one already on its way); any thread.
  void Hold(bool hold);

 private:
  bool lRunning_ = false;
  LinkOwner* oOwner_;
  std::thread hThread_;
  std::unique_ptr<TCPWatchInfo> watch_;
};

// "SMDR" CR LF, the password, CR LF.
std::string SmdrLoginText(const std::string& password);
// Only spaces, tabs, CR and LF (or nothing).
bool IsBlankLine(const std::string& line);
// "connected", "connection lost", "connect failed", "retrying".
const char* TcpStatusText(TcpStatus status);

}  // namespace kx
