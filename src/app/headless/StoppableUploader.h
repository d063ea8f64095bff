#pragma once
#include <atomic>
#include <functional>

#include "LineUploader.h"

namespace kx {

// Hands lines to the uploaded-record store until a stop is asked for; from
// then on every line is skipped (nothing sent, the line stays pending), so
// that a pass under way ends at once instead of going through the queue.
// An upload under way when the stop comes is abandoned (AbandonTransfers)
// and leaves its line as it was. `beforeEach` runs before every line: a long pass is still progress.
class StoppableUploader : public LineUploader {
 public:
  StoppableUploader(LineUploader& inner, const std::atomic<bool>& stopping, std::function<void()> beforeEach = {})
      : inner_(inner), stopping_(stopping), beforeEach_(std::move(beforeEach)) {}

  Outcome Upload(const std::string& line, std::string& report) override {
    if (beforeEach_) beforeEach_();
    if (stopping_) return Outcome::Skipped;
    const Outcome outcome = inner_.Upload(line, report);
    // A stop abandons the upload under way: the line stays pending as it
    // was, with no failure of its own to report. An answer that did come
    // counts as usual.
    if (stopping_ && outcome == Outcome::NoAnswer) {
      report.clear();
      return Outcome::Skipped;
    }
    return outcome;
  }
  void PassEnded() override { inner_.PassEnded(); }

 private:
  LineUploader& inner_;
  const std::atomic<bool>& stopping_;
  std::function<void()> beforeEach_;
};

}  // namespace kx
