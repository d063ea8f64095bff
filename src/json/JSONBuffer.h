#pragma once
#include <cstddef>
#include <cstring>
#include <string_view>

namespace kx {

// One contiguous byte block for the text being read or written. It starts at
// 64 KiB, doubles up to 1 MiB and then grows in 1 MiB steps; it only grows
// and is freed with its owner.
class JSONBuffer {
 public:
  static constexpr std::size_t kInitialSize = 65536;
  static constexpr std::size_t kStep = 1048576;

  JSONBuffer();
  ~JSONBuffer();
  JSONBuffer(const JSONBuffer&) = delete;
  JSONBuffer& operator=(const JSONBuffer&) = delete;

  const char* Data() const { return data_; }
  std::size_t Length() const { return length_; }
  std::size_t Size() const { return size_; }

  // The data becomes a copy of the given bytes.
  void Assign(const char* bytes, std::size_t count);
  void Clear() { length_ = 0; }
  void Append(const char* bytes, std::size_t count) {
    if (count == 0) return;
    if (count > size_ - length_) Expand(length_ + count);
    std::memcpy(data_ + length_, bytes, count);
    length_ += count;
  }
  void Append(std::string_view text) { Append(text.data(), text.size()); }
  void Append(char c) {
    if (length_ == size_) Expand(length_ + 1);
    data_[length_++] = c;
  }
  void AppendRepeated(char c, std::size_t count);

  // The size the block grows to from `current` so that `needed` bytes fit:
  // at least one step, doubling up to 1 MiB, then by 1 MiB.
  static std::size_t GrownSize(std::size_t current, std::size_t needed);

 private:
  void Expand(std::size_t needed);

  char* data_ = nullptr;
  std::size_t length_ = 0;
  std::size_t size_ = 0;
};

}  // namespace kx
