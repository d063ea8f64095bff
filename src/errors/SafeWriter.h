#pragma once
#include <cstddef>
#include <cstdint>
#include <string_view>

namespace kx {

// Formats text into a fixed buffer and hands it to write(2): no allocation
// and no locks, so the error log can be written from a signal handler.
class SafeWriter {
 public:
  explicit SafeWriter(int fd) : fd_(fd) {}
  ~SafeWriter() { Flush(); }
  SafeWriter(const SafeWriter&) = delete;
  SafeWriter& operator=(const SafeWriter&) = delete;

  SafeWriter& Put(std::string_view text);
  SafeWriter& Put(const char* text) { return Put(std::string_view(text ? text : "")); }
  SafeWriter& Put(char c) { return Put(std::string_view(&c, 1)); }
  // Decimal, left-padded with `fill` to `width` characters.
  SafeWriter& Dec(uint64_t value, int width = 0, char fill = '0');
  SafeWriter& SignedDec(int64_t value);
  // "0x" and `digits` upper-case hexadecimal digits.
  SafeWriter& Hex(uint64_t value, int digits);
  // The text, then blanks up to `width` characters.
  SafeWriter& Padded(std::string_view text, size_t width);
  SafeWriter& Line(std::string_view text = {}) { return Put(text).Put("\r\n"); }
  void Flush();

 private:
  int fd_;
  size_t len_ = 0;
  char buf_[2048];
};

// Writes all of `data`, retrying only EINTR. False when the write failed.
bool WriteAll(int fd, const char* data, size_t size);

}  // namespace kx
