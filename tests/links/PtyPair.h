#pragma once
#include <chrono>
#include <string>
#include <string_view>

#include "UniqueFd.h"

namespace kx::test {

// A pseudo-terminal pair standing in for a serial line: the port under test
// opens SlavePath(); the test plays the exchange on the master side.
class PtyPair {
 public:
  PtyPair();  // throws when the system has no pseudo-terminals
  const std::string& SlavePath() const { return slavePath_; }
  int Master() const { return master_.get(); }

  bool Write(std::string_view bytes);  // the exchange sends
  // What the port sent: waits until `count` bytes came or `timeout` passed.
  std::string Read(std::size_t count, std::chrono::milliseconds timeout = std::chrono::seconds(5));
  void HangUp() { master_.reset(); }  // the line goes away

 private:
  UniqueFd master_;
  std::string slavePath_;
};

}  // namespace kx::test
