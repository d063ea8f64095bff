#include "Paralel.h"

#include <fcntl.h>
#include <sys/file.h>

#include <cerrno>

#include "DevicePath.h"
#include "FdWait.h"
#include "PortMessageBox.h"

namespace kx {

bool Paralel::Open(const std::string& name) {
  const std::string path = ParallelDevicePath(name);
  int err = 0;
  if (hPort_) {
    err = EBUSY;  // held by this object already
  } else {
    UniqueFd fd;
    do {
      fd.reset(::open(path.c_str(), O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC));
    } while (!fd && errno == EINTR);
    if (!fd) {
      err = errno;
    } else {
      while (::flock(fd.get(), LOCK_EX | LOCK_NB) != 0) {
        if (errno == EINTR) continue;
        err = errno;
        break;
      }
      if (!err) hPort_ = std::move(fd);
    }
  }
  if (!err) return true;
  Fail("Failed to open " + name + " port !", err);
  ShowPortMessageBox(ErrorDesc());
  return false;
}

bool Paralel::Close() {
  if (!hPort_) return false;
  if (int err = hPort_.reset()) {
    Fail("CloseHandle failed.", err);
    return false;
  }
  return true;
}

std::size_t Paralel::Write(std::string_view data) {
  if (!hPort_) {
    Fail("WriteFile failed in Paralel:Write.", EBADF);
    return 0;
  }
  if (data.empty()) return 0;
  const WriteOutcome out = BoundedWrite(hPort_.get(), data, std::chrono::milliseconds(1000));
  if (out.failedAtOnce) {
    Fail("WriteFile failed in Paralel:Write.", out.error);
    return 0;
  }
  if (out.written != data.size()) Fail("Error writing to device.", out.error);
  return out.written;
}

}  // namespace kx
