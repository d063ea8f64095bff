#pragma once
#include <chrono>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "ExchangeStandIn.h"
#include "WaitUntil.h"

namespace kx::test {

// The exchange's side of "capture goes on while an upload waits", on a
// thread of its own: the first line starts an upload the server holds; each
// of the next four must be journaled and polled past while it still waits.
// Then the server lets the upload go.
class FeedWhileUploadWaits {
 public:
  static std::string Line(int n) { return "31/05/24 10:0" + std::to_string(n) + " 201 01 0215551234 00:01:05"; }

  FeedWhileUploadWaits(ExchangeStandIn& exchange, std::function<bool()> uploadStarted,
                       std::function<bool(const std::string&)> journaled, std::function<void()> release)
      : thread_([&exchange, uploadStarted, journaled, release, this] {
          exchange.SendLine(Line(0));
          if (!uploadStarted()) held_.push_back("the first upload never started");
          for (int n = 1; n <= 4 && held_.empty(); ++n) {
            const int polls = exchange.Polls();
            exchange.SendLine(Line(n));
            if (!WaitUntil([&] { return journaled(Line(n)) && exchange.Polls() > polls; }, std::chrono::seconds(3)))
              held_.push_back(Line(n));
          }
          release();
        }) {}
  ~FeedWhileUploadWaits() {
    if (thread_.joinable()) thread_.join();
  }

  // The lines that were held up (empty when none was).
  std::vector<std::string> Join() {
    thread_.join();
    return held_;
  }

 private:
  std::vector<std::string> held_;
  std::thread thread_;
};

}  // namespace kx::test
