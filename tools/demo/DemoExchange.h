#pragma once
#include <cstdint>
#include <deque>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "UniqueFd.h"
#include "WakeFd.h"

namespace kx::demo {

// A telephone exchange's SMDR service on 127.0.0.1. A client logs in with
// "SMDR" CR LF, the password, CR LF and gets one answer line; from then on
// each CR LF it sends is a poll, answered with the oldest line the exchange
// holds (at once when it holds one, else as soon as one comes). Lines wait
// in the exchange's buffer while no client is logged in. One client at a
// time: a new connection replaces the old one, as on a real exchange after
// the collector restarts.
//
// A client polls again only after it has dealt with the previous line, so
// a poll confirms the line before it: those lines are "delivered". A line
// sent on a connection that then died unconfirmed is lost to the exchange,
// as on the real thing.
class DemoExchange {
 public:
  static constexpr const char* kLoginAnswer = "SMDR service ready";

  DemoExchange(uint16_t port, std::string password);  // throws std::system_error
  ~DemoExchange();
  DemoExchange(const DemoExchange&) = delete;
  DemoExchange& operator=(const DemoExchange&) = delete;

  uint16_t Port() const { return port_; }

  // A line the exchange prints (without its line end).
  void Offer(std::string line);

  // Closes the client's connection, as a cable pulled out would.
  void DropClient();

  std::size_t Buffered() const;
  int Logins() const;
  int RefusedLogins() const;
  // Every line sent so far, in order, and the ones a later poll confirmed.
  std::vector<std::string> Sent() const;
  std::vector<std::string> Delivered() const;
  // A client is logged in, has confirmed every line it got and nothing
  // waits in the buffer: the exchange is all caught up.
  bool CaughtUp() const;

 private:
  enum class Phase { None, Smdr, Password, LoggedIn };

  void Serve();
  void Accept();
  void Receive();
  void OnLine(const std::string& line);
  void AnswerPoll();
  void CloseClient();

  static constexpr std::size_t kMaxBuffered = 100000;

  std::string password_;
  uint16_t port_ = 0;
  UniqueFd listen_;
  WakeFd wake_;

  // Touched by the serving thread only.
  UniqueFd client_;
  std::string rx_;

  mutable std::mutex mutex_;
  // Written by the serving thread with the mutex held.
  Phase phase_ = Phase::None;
  bool pollOwed_ = false;
  bool unconfirmed_ = false;  // the last line sent waits for the next poll
  std::deque<std::string> buffer_;
  std::vector<std::string> sent_;
  std::vector<std::string> confirmed_;
  int logins_ = 0, refused_ = 0;
  bool stopping_ = false;
  bool dropClient_ = false;

  std::thread thread_;
};

}  // namespace kx::demo
