/*
 * Makes pseudo-random call records from a seeded mt19937 and a simulated clock. Next moves the
 * clock on 60 to 600 seconds and makes one call from a random extension. Burst moves it one minute
 * and then makes up to kExtensions calls from distinct shuffled extensions, 0 to 3 seconds apart.
 * Make picks a kind from kKinds, builds the digits, draws a duration and prices it by started
 * minutes.
 */
#include "CallGenerator.h"

#include <algorithm>
#include <numeric>

namespace kx::demo {
namespace {

struct Kind {
  const char* prefix;
  int digits;  // after the prefix
  int64_t ratePerMinute;
};

// What an office dials, roughly in proportion: local numbers, other
// cities, mobiles, now and then abroad.
const Kind kKinds[] = {
    {"", 7, 150},          {"", 8, 150},           {"021", 8, 150},        {"022", 7, 900},
    {"031", 8, 900},       {"0361", 6, 900},       {"0812", 8, 1100},      {"0813", 8, 1100},
    {"0856", 8, 1100},     {"0878", 8, 1100},      {"00165", 8, 5500},     {"00161", 8, 5500},
};

int Clamp(int v, int lo, int hi) { return std::max(lo, std::min(hi, v)); }

}  // namespace

CallGenerator::CallGenerator(uint32_t seed, int year, int month, int day)
    : rng_(seed), year_(year), month_(month), day_(day) {}

void CallGenerator::Advance(int seconds) {
  secondOfDay_ += seconds;
  // Rolls past midnight into the next day, month and year, using the Gregorian leap-year rule for
  // February.
  while (secondOfDay_ >= 24 * 3600) {
    secondOfDay_ -= 24 * 3600;
    static const int days[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    const bool leap = (year_ % 4 == 0 && year_ % 100 != 0) || year_ % 400 == 0;
    const int inMonth = month_ == 2 && leap ? 29 : days[month_ - 1];
    if (++day_ > inMonth) {
      day_ = 1;
      if (++month_ > 12) {
        month_ = 1;
        ++year_;
      }
    }
  }
}

CallRecord CallGenerator::Make(const std::string& ext) {
  const Kind& kind = kKinds[std::uniform_int_distribution<int>(0, std::size(kKinds) - 1)(rng_)];
  CallRecord c;
  c.year = year_;
  c.month = month_;
  c.day = day_;
  c.hour = secondOfDay_ / 3600;
  c.minute = secondOfDay_ / 60 % 60;
  c.ext = ext;
  c.line = "0" + std::to_string(std::uniform_int_distribution<int>(1, 8)(rng_));
  c.number = kind.prefix;
  // The first digit after the prefix is 2 to 9 and the rest are 0 to 9, so the number is the
  // prefix plus `digits` characters.
  c.number += std::to_string(std::uniform_int_distribution<int>(2, 9)(rng_));
  for (int i = 1; i < kind.digits; ++i) c.number += static_cast<char>('0' + std::uniform_int_distribution<int>(0, 9)(rng_));
  // Most calls are short, a few go on for a quarter of an hour.
  c.durationSeconds = Clamp(static_cast<int>(std::exponential_distribution<double>(1.0 / 150)(rng_)), 4, 3 * 3600);
  // Counts started minutes: 65 s rounds up to 2 minutes, so a mobile kind at 1100 per minute costs
  // 2200.
  c.cost = (c.durationSeconds + 59) / 60 * kind.ratePerMinute;
  return c;
}

CallRecord CallGenerator::Next() {
  // At least a minute on, so no two single calls share their time.
  Advance(std::uniform_int_distribution<int>(60, 600)(rng_));
  return Make(std::to_string(201 + std::uniform_int_distribution<int>(0, kExtensions - 1)(rng_)));
}

std::vector<CallRecord> CallGenerator::Burst(int count) {
  // Clamped because exts holds only kExtensions entries; a zero or negative count gives no calls.
  count = Clamp(count, 0, kExtensions);
  Advance(60);
  std::vector<int> exts(kExtensions);
  std::iota(exts.begin(), exts.end(), 201);
  std::shuffle(exts.begin(), exts.end(), rng_);
  std::vector<CallRecord> calls;
  for (int i = 0; i < count; ++i) {
    calls.push_back(Make(std::to_string(exts[i])));
    Advance(std::uniform_int_distribution<int>(0, 3)(rng_));
  }
  return calls;
}

}  // namespace kx::demo
