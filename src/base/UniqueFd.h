#pragma once
#include <unistd.h>

#include <cerrno>
#include <utility>

namespace kx {

// Closes a descriptor (on Windows also a socket or a kernel handle); 0 or
// the errno of the failure.
int CloseDescriptor(int fd) noexcept;

// Owns one file descriptor or socket and closes it when dropped. The
// destructor never throws and leaves errno as it was, so `return errno`
// after a failed call next to an owned descriptor reports that call.
class UniqueFd {
 public:
  UniqueFd() = default;
  explicit UniqueFd(int fd) : fd_(fd) {}
  ~UniqueFd() {
    const int saved = errno;
    reset();
    errno = saved;
  }
  UniqueFd(UniqueFd&& other) noexcept : fd_(other.release()) {}
  UniqueFd& operator=(UniqueFd&& other) noexcept {
    if (this != &other) reset(other.release());
    return *this;
  }
  UniqueFd(const UniqueFd&) = delete;
  UniqueFd& operator=(const UniqueFd&) = delete;

  int get() const { return fd_; }
  bool valid() const { return fd_ >= 0; }
  explicit operator bool() const { return valid(); }
  int release() { return std::exchange(fd_, -1); }

  // Closes the held descriptor (if any) and takes `fd`. Returns 0 or the
  // errno of close. Never retried: the descriptor is released even when
  // close fails or is interrupted, and its number may already be reused.
  int reset(int fd = -1) noexcept {
    int err = 0;
    if (fd_ >= 0) err = CloseDescriptor(fd_);
    fd_ = fd;
    return err;
  }

 private:
  int fd_ = -1;
};

}  // namespace kx
