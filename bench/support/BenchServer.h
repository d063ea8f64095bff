#pragma once
#include <atomic>
#include <chrono>
#include <cstdint>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "UniqueFd.h"

namespace kx::bench {

using Clock = std::chrono::steady_clock;

// The call record every request is answered with.
extern const std::string kAnswer;

// A bare HTTP/1.0 server on 127.0.0.1: one connection at a time, reads the
// request to the end of its body, notes when it came and its bytes, answers
// the call record and closes.
class LoopbackServer {
 public:
  struct Request {
    Clock::time_point received;
    std::string bytes;  // empty unless kept
  };

  LoopbackServer();
  ~LoopbackServer();
  LoopbackServer(const LoopbackServer&) = delete;
  LoopbackServer& operator=(const LoopbackServer&) = delete;

  std::string Address() const { return "127.0.0.1:" + std::to_string(port_); }
  uint16_t Port() const { return port_; }
  std::vector<Request> TakeRequests();
  std::size_t Count();
  // Whether the bytes of each request are kept (they are at first).
  void Keep(bool keep) { keep_ = keep; }

 private:
  void Run();

  uint16_t port_ = 0;  // before the listener, which sets it
  UniqueFd listener_;
  std::atomic<bool> stopping_{false};
  std::atomic<bool> keep_{true};
  std::mutex mutex_;
  std::vector<Request> requests_;
  std::thread thread_;
};

// One request the bare way (connect, write, read to the end); false when
// the exchange failed.
bool PostRaw(uint16_t port, const std::string& request);

// The value of the form field BACA in a request's bytes.
std::string FormLine(const std::string& request);

// A listener that never accepts: connections land in its backlog and their
// requests are never answered, as with a server that went silent.
class BlackHole {
 public:
  BlackHole();
  std::string Address() const { return "127.0.0.1:" + std::to_string(port_); }

 private:
  uint16_t port_ = 0;
  UniqueFd listener_;
};

// A line the exchange might print, numbered, that no reject list drops.
std::string CallLine(int n);

double Seconds(Clock::duration d);
double Ms(Clock::duration d);

}  // namespace kx::bench
