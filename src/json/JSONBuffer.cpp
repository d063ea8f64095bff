/*
 * Implements the growing block: the constructor allocates 64 KiB, and each append or assign that
 * does not fit calls Expand, which asks GrownSize for the new size and reallocates.
 */
#include "JSONBuffer.h"

#include <cstdlib>
#include <cstring>
#include <new>

namespace kx {

JSONBuffer::JSONBuffer() : data_(static_cast<char*>(std::malloc(kInitialSize))), size_(kInitialSize) {
  if (!data_) throw std::bad_alloc();
}

JSONBuffer::~JSONBuffer() { std::free(data_); }

std::size_t JSONBuffer::GrownSize(std::size_t current, std::size_t needed) {
  std::size_t size = current == 0 ? kInitialSize : current;
  do {
    // From 65536 with 200000 needed: 131072, then 262144; from 1 MiB the next size is 2 MiB, from
    // 2 MiB it is 3 MiB.
    size = size <= kStep ? size * 2 : size + kStep;
  } while (size < needed);
  return size;
}

void JSONBuffer::Expand(std::size_t needed) {
  const std::size_t size = GrownSize(size_, needed);
  // realloc keeps the data; large blocks are moved by remapping, not copied.
  char* grown = static_cast<char*>(std::realloc(data_, size));
  // On failure data_ still holds the old block and its contents.
  if (!grown) throw std::bad_alloc();
  data_ = grown;
  size_ = size;
}

void JSONBuffer::Assign(const char* bytes, std::size_t count) {
  // The length is reset first, so a throwing Expand leaves the buffer empty.
  length_ = 0;
  if (count > size_) Expand(count);
  if (count) std::memcpy(data_, bytes, count);
  length_ = count;
}

void JSONBuffer::AppendRepeated(char c, std::size_t count) {
  if (count > size_ - length_) Expand(length_ + count);
  std::memset(data_ + length_, c, count);
  length_ += count;
}

}  // namespace kx
