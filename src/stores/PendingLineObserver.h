#pragma once
#include <string>

namespace kx {

// What a watcher of the received-line store hears (a headless run prints
// one line per call). Every call comes on the thread that uses the store.
class PendingLineObserver {
 public:
  virtual ~PendingLineObserver() = default;

  // A line entered the queue; `held` when it waits for the running pass.
  virtual void LineQueued(const std::string& /*line*/, bool /*held*/) {}
  virtual void UploadAccepted(const std::string& /*line*/) {}
  // `report` is what the line's LASTERROR now holds (FirstLine of
  // ByteText.h gives its first line).
  virtual void UploadFailed(const std::string& /*line*/, const std::string& /*report*/) {}
  // An upload run ended (with the passes it made for held lines); `pending`
  // lines are still waiting.
  virtual void PassEnded(int /*pending*/) {}
};

}  // namespace kx
