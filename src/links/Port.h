#pragma once
#include <chrono>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <utility>

namespace kx {

// Error state and default operations shared by the port classes. Failures
// are reported by result; the text and the system's error number of the
// last one stay here until the next failure overwrites them.
class Port {
 public:
  Port() = default;
  virtual ~Port() = default;
  Port(const Port&) = delete;
  Port& operator=(const Port&) = delete;

  virtual bool Open(const std::string& /*name*/) { return true; }
  virtual bool Close() { return true; }
  virtual bool SetProtocol() { return true; }
  virtual std::size_t Write(std::string_view /*data*/) { return 0; }

  const std::string& ErrorDesc() const { return errorDesc_; }
  const std::string& ErrorDesc(std::string text) { return errorDesc_ = std::move(text); }
  // The stored number as decimal text.
  std::string ErrorCode() const { return std::to_string(errorCode_); }
  int32_t ErrorCode(int32_t code) { return errorCode_ = code; }
  int32_t ErrorNumber() const { return errorCode_; }

 protected:
  void Fail(std::string text, int code) {
    errorDesc_ = std::move(text);
    errorCode_ = code;
  }
  // Writes to the device `fd` (negative: not open), waiting for room at
  // most `bound`; a refused first write fails with `failedText`, a short
  // one with "Error writing to device.". Returns the bytes written.
  std::size_t WriteDevice(int fd, std::string_view data, std::chrono::milliseconds bound, const char* failedText);

 private:
  int32_t errorCode_ = 0;
  std::string errorDesc_;
};

// The port's failure text, then on a line of its own the system's reason and,
// where one helps, what to do about it ("Permission denied: add the user to
// the dialout group").
std::string PortErrorText(const Port& port);

}  // namespace kx
