#pragma once
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <thread>

#include "CallGenerator.h"

namespace kx::demo {

class DemoExchange;

// How fast the office makes calls.
struct Pace {
  std::chrono::milliseconds interval{1000};  // between two single calls
  int pageLines = 30;                        // call lines per printed page (0: one header only)
  int burstEvery = 20;                       // a burst after this many single calls (0: never)
  int burstSize = 6;                         // calls in a burst
  long calls = 0;                            // stop after this many call lines (0: never)
};

// Prints the office's calls on the exchange at a steady pace: a page header
// and its rule first and after every full page, one call per interval, and
// now and then a burst of calls at once.
class CallFeed {
 public:
  CallFeed(DemoExchange& exchange, CallGenerator generator, Pace pace);
  ~CallFeed();
  CallFeed(const CallFeed&) = delete;
  CallFeed& operator=(const CallFeed&) = delete;

  long Calls() const;     // call lines printed so far
  bool Finished() const;  // the set number of calls is out

 private:
  void Run();
  void Print(const CallRecord& call);

  DemoExchange& exchange_;
  CallGenerator generator_;
  Pace pace_;
  int onPage_ = 0;

  mutable std::mutex mutex_;
  std::condition_variable stop_;
  bool stopping_ = false;
  bool finished_ = false;
  long calls_ = 0;
  std::thread thread_;
};

}  // namespace kx::demo
