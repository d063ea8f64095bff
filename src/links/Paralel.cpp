/*
 * Opens a parallel port by name under an exclusive lock, closes it while reporting the close
 * error, and writes through the shared Port helper with a one-second bound. Failures land in the
 * Port error state.
 */
#include "Paralel.h"

#include <fcntl.h>
#include <sys/file.h>

#include <cerrno>

#include "DevicePath.h"
#include "Interrupted.h"
#include "Messages.h"

namespace kx {

bool Paralel::Open(const std::string& name) {
  const std::string path = ParallelDevicePath(name);
  int err = 0;
  // A second Open on the same object fails with EBUSY rather than replacing the descriptor it
  // already holds.
  if (hPort_) {
    err = EBUSY;  // held by this object already
  } else {
    // With O_NONBLOCK the open itself does not block; the bounded write does the waiting later.
    UniqueFd fd(RetryOnSignal([&] { return ::open(path.c_str(), O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC); }));
    if (!fd) {
      err = errno;
    } else {
      // LOCK_NB makes the lock fail at once when another process holds it, and the unkept fd is
      // then dropped.
      if (RetryOnSignal([&] { return ::flock(fd.get(), LOCK_EX | LOCK_NB); }) != 0) err = errno;
      if (!err) hPort_ = std::move(fd);
    }
  }
  if (!err) return true;
  Fail("Failed to open " + name + " port !", err);
  ErrorBox(nullptr, ErrorDesc());
  return false;
}

bool Paralel::Close() {
  if (!hPort_) return false;
  // reset hands back the close error, and a nonzero value is stored as the failure.
  if (int err = hPort_.reset()) {
    Fail("CloseHandle failed.", err);
    return false;
  }
  return true;
}

std::size_t Paralel::Write(std::string_view data) {
  return WriteDevice(hPort_.get(), data, std::chrono::milliseconds(1000), "WriteFile failed in Paralel:Write.");
}

}  // namespace kx
