#pragma once
#include "UniqueFd.h"

namespace kx {

// An eventfd that wakes a thread out of poll(). It stays readable from
// Signal() until Drain(), so every wait that includes it ends at once.
class WakeFd {
 public:
  WakeFd();  // valid() is false when the system refused an eventfd
  bool valid() const { return fd_.valid(); }
  int fd() const { return fd_.get(); }
  int error() const { return error_; }  // errno of the failed creation
  bool Signal();                        // false (errno kept) when the write failed
  void Drain();

 private:
  UniqueFd fd_;
  int error_ = 0;
};

}  // namespace kx
