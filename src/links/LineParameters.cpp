/*
 * Holds the fixed tables of serial line choices and hands each one out as a span over static
 * storage, along with a check that a value appears in a table.
 */
#include "LineParameters.h"

#include <algorithm>

namespace kx {
namespace {

constexpr LineChoice kBaudRates[] = {
    {"110", 110},     {"300", 300},     {"600", 600},       {"1200", 1200},    {"2400", 2400},
    {"4800", 4800},   {"9600", 9600},   {"14400", 14400},   {"19200", 19200},  {"38400", 38400},
    {"56000", 56000}, {"128000", 128000}, {"256000", 256000}};
constexpr LineChoice kDataBits[] = {{"7", 7}, {"8", 8}};
// The codes follow the driver's numbering, not the listed order: None is 0 but is shown last.
constexpr LineChoice kParity[] = {{"Odd", 1}, {"Even", 2}, {"Mark", 3}, {"Space", 4}, {"None", 0}};
constexpr LineChoice kStopBits[] = {{"1", 0}, {"2", 2}};

}  // namespace

LineChoices BaudRateChoices() { return kBaudRates; }
LineChoices DataBitsChoices() { return kDataBits; }
LineChoices ParityChoices() { return kParity; }
LineChoices StopBitsChoices() { return kStopBits; }

// Matches by value only, with a linear scan, so the display text plays no part.
bool Offers(LineChoices choices, uint32_t value) {
  return std::any_of(choices.begin(), choices.end(), [&](const LineChoice& c) { return c.value == value; });
}

}  // namespace kx
