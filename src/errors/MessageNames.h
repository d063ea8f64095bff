#pragma once
#include <array>
#include <cstdint>

namespace kx {

struct MessageNameEntry {
  uint32_t number;
  const char* name;
};

inline constexpr uint32_t kWmUser = 0x0400;

// Window message numbers and their names, in the order they are tried: of
// two names for one number the first wins.
extern const std::array<MessageNameEntry, 191> kMessageNames;

}  // namespace kx
