#pragma once
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <mutex>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include "UniqueFd.h"
#include "WakeFd.h"

namespace kx::test {

// The exchange's SMDR service on 127.0.0.1 (a port of its own choosing):
// serves one client at a time (a new one replaces the old), expects the
// login "SMDR" CR LF, password, CR LF, answers it, counts the poll line ends
// that follow, and sends to the logged-in client what the test gives it. A
// wrong login is refused by closing the connection.
class ExchangeStandIn {
 public:
  explicit ExchangeStandIn(std::string password = {});
  ~ExchangeStandIn();
  ExchangeStandIn(const ExchangeStandIn&) = delete;
  ExchangeStandIn& operator=(const ExchangeStandIn&) = delete;

  static constexpr const char* kAddress = "127.0.0.1";
  uint16_t Port() const { return port_; }
  // Sent after a good login; empty sends nothing. Default "SMDR OK\r\n".
  void SetLoginAnswer(std::string answer);

  int Connections() const;     // accepted so far
  int Logins() const;          // good logins so far
  int RefusedLogins() const;   // wrong logins so far
  int Polls() const;           // line ends received after the login on the current connection
  bool ClientConnected() const;
  // Everything a connection's client sent; -1 is the latest connection.
  std::string Received(int connection = -1) const;

  bool WaitForLogins(int count, std::chrono::milliseconds timeout = std::chrono::seconds(5)) const;
  bool WaitForPolls(int count, std::chrono::milliseconds timeout = std::chrono::seconds(5)) const;
  bool WaitForRefused(int count, std::chrono::milliseconds timeout = std::chrono::seconds(5)) const;
  bool WaitForNoClient(std::chrono::milliseconds timeout = std::chrono::seconds(5)) const;

  // To the logged-in client; false when there is none.
  bool SendLine(std::string_view line);  // adds CR LF
  bool SendRaw(std::string_view bytes);
  // Closes the current client's connection (as an exchange restart would).
  void Drop();

 private:
  void Serve();
  void OnData(const char* data, std::size_t size);  // with mutex_ held
  void CloseClient();                               // with mutex_ held
  template <class Pred>
  bool WaitFor(Pred pred, std::chrono::milliseconds timeout) const;

  std::string password_;
  std::string answer_ = "SMDR OK\r\n";
  uint16_t port_ = 0;  // before listenFd_: set while that is made
  UniqueFd listenFd_;
  WakeFd wake_;
  mutable std::mutex mutex_;
  mutable std::condition_variable changed_;
  UniqueFd clientFd_;
  bool loggedIn_ = false;
  std::string rxSinceAccept_;
  std::size_t loginEnd_ = 0;  // offset of the first byte after the login text
  std::vector<std::string> received_;
  int connections_ = 0, logins_ = 0, refused_ = 0, polls_ = 0;
  bool dropRequested_ = false;
  bool stopping_ = false;
  std::thread thread_;
};

// A listening socket on 127.0.0.1 whose queue is full: a connect to it
// neither succeeds nor fails, it hangs (for connect time-outs).
class StalledListener {
 public:
  StalledListener();
  ~StalledListener();
  StalledListener(const StalledListener&) = delete;
  StalledListener& operator=(const StalledListener&) = delete;
  uint16_t Port() const { return port_; }

 private:
  uint16_t port_ = 0;  // before listenFd_: set while that is made
  UniqueFd listenFd_;
  UniqueFd fillerFd_;
};

// A port on 127.0.0.1 where nothing listens (connects are refused).
uint16_t ClosedPort();

// The far end of one connection on 127.0.0.1, driven by a test.
class StreamPeer {
 public:
  StreamPeer();
  uint16_t Port() const { return port_; }
  void Accept();
  bool Send(std::string_view bytes);
  // Waits for `count` bytes; fewer when the connection ends first.
  std::string Receive(std::size_t count);
  void Close() { conn_.reset(); }

 private:
  uint16_t port_ = 0;  // before listen_: set while that is made
  UniqueFd listen_, conn_;
};

// Whether keep-alive is on for the socket `fd`; `idleSeconds` receives its
// idle time, -1 where the system cannot tell it.
bool KeepAliveOn(int fd, int& idleSeconds);

}  // namespace kx::test
