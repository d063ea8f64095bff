/*
 * Buffers formatted text in buf_ and hands it to write(2): each Put copies into the buffer, a full
 * buffer is flushed before more is copied, and the number formatters are built from Put.
 */
#include "SafeWriter.h"

#include <cerrno>
#include <unistd.h>

#include "Interrupted.h"

namespace kx {

bool WriteAll(int fd, const char* data, size_t size) {
  while (size > 0) {
    // write may take fewer bytes than asked; the loop moves past what was written and tries again.
    const ssize_t n = RetryOnSignal([&] { return ::write(fd, data, size); });
    if (n < 0) return false;
    data += n;
    size -= static_cast<size_t>(n);
  }
  return true;
}

SafeWriter& SafeWriter::Put(std::string_view text) {
  while (!text.empty()) {
    if (len_ == sizeof buf_) Flush();
    size_t n = text.size() < sizeof buf_ - len_ ? text.size() : sizeof buf_ - len_;
    for (size_t i = 0; i < n; ++i) buf_[len_ + i] = text[i];
    len_ += n;
    text.remove_prefix(n);
  }
  return *this;
}

SafeWriter& SafeWriter::Dec(uint64_t value, int width, char fill) {
  char digits[24];
  int n = 0;
  // A do-while so that 0 still gives one digit; Dec(7, 3) gives "007".
  do {
    digits[n++] = static_cast<char>('0' + value % 10);
    value /= 10;
  } while (value != 0);
  for (int i = n; i < width; ++i) Put(fill);
  while (n > 0) Put(digits[--n]);
  return *this;
}

SafeWriter& SafeWriter::SignedDec(int64_t value) {
  if (value < 0) {
    Put('-');
    // Negating as unsigned also covers INT64_MIN, whose magnitude has no int64_t.
    return Dec(0 - static_cast<uint64_t>(value));
  }
  return Dec(static_cast<uint64_t>(value));
}

SafeWriter& SafeWriter::Hex(uint64_t value, int digits) {
  Put("0x");
  for (int i = digits - 1; i >= 0; --i) Put("0123456789ABCDEF"[(value >> (4 * i)) & 0xF]);
  return *this;
}

SafeWriter& SafeWriter::Padded(std::string_view text, size_t width) {
  Put(text);
  for (size_t i = text.size(); i < width; ++i) Put(' ');
  return *this;
}

void SafeWriter::Flush() {
  if (len_ > 0 && fd_ >= 0) WriteAll(fd_, buf_, len_);
  // The buffer is emptied even when nothing could be written.
  len_ = 0;
}

}  // namespace kx
