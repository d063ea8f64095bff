#pragma once
#include <cstdint>
#include <random>
#include <string>
#include <vector>

#include "CallLine.h"

namespace kx::demo {

// Invents the calls of a busy office: a simulated clock that moves on by a
// few minutes per call, now and then a burst of calls ending together.
// Every call line differs from every other: calls apart in time are at
// least a minute apart, and the calls of a burst come from different
// extensions.
class CallGenerator {
 public:
  // The simulated clock starts at 08:00 of the given day.
  CallGenerator(uint32_t seed, int year, int month, int day);

  // One call, some minutes after the previous one.
  CallRecord Next();
  // `count` calls ending within the same few seconds.
  std::vector<CallRecord> Burst(int count);

  static constexpr int kExtensions = 32;  // 201 ... 232; a burst has at most this many

 private:
  CallRecord Make(const std::string& ext);
  void Advance(int seconds);

  std::mt19937 rng_;
  // Simulated local time.
  int year_, month_, day_;
  int secondOfDay_ = 8 * 3600;
};

}  // namespace kx::demo
