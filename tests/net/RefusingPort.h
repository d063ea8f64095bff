#pragma once
#include <cstdint>
#include <string>

namespace kx::test {

// A port on 127.0.0.1 that is bound but not listening: connecting is refused.
class RefusingPort {
 public:
  RefusingPort();
  ~RefusingPort();
  RefusingPort(const RefusingPort&) = delete;
  RefusingPort& operator=(const RefusingPort&) = delete;
  std::string Address() const { return "127.0.0.1:" + std::to_string(port_); }

 private:
  intptr_t socket_;
  uint16_t port_ = 0;
};

}  // namespace kx::test
