#pragma once
#include <string>
#include <string_view>

#include "Port.h"
#include "UniqueFd.h"

namespace kx {

// An output-only parallel (printer) port, opened exclusively.
class Paralel : public Port {
 public:
  Paralel() = default;
  ~Paralel() override = default;

  // A name such as LPT1 or a device path. A failure is also shown in the
  // port message box.
  bool Open(const std::string& name) override;
  bool Close() override;
  // Waits at most one second for room in the device.
  std::size_t Write(std::string_view data) override;
  bool IsOpen() const { return hPort_.valid(); }

 private:
  UniqueFd hPort_;
};

}  // namespace kx
