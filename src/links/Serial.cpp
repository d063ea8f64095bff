// What a serial port does the same on every system: the line settings as
// the operator edits them, closing, flushing, the line state and the watch
// thread's start and stop; TtyControl and the _unix/_win files do the rest.
#include "Serial.h"

#include <cerrno>
#include <system_error>

#include "CommWatch.h"
#include "LineParameters.h"
#include "Messages.h"
#include "TtyControl.h"
#include "WakeFd.h"

namespace kx {

namespace {

// Caption of the error boxes that EnableEvents shows when the watch cannot be armed or its wake
// object cannot be made.
constexpr char kWatchCaption[] = "CommWatchProc Error";

}  // namespace

uint32_t Serial::Baud(uint32_t value) {
  // Only a rate that BaudRateChoices offers is taken; an unoffered rate leaves the old one in
  // force and returns it, and nothing reaches the driver before SetProtocol.
  if (Offers(BaudRateChoices(), value)) state_.line.baud = value;
  return state_.line.baud;
}

uint32_t Serial::ByteSize(uint32_t value) {
  if (Offers(DataBitsChoices(), value)) state_.line.byteSize = static_cast<uint8_t>(value);
  return state_.line.byteSize;
}

uint32_t Serial::Parity(uint32_t value) {
  // Codes 0 through 4 are taken; Parity(5) keeps and returns the previous code.
  if (value <= 4) state_.line.parity = static_cast<uint8_t>(value);
  return state_.line.parity;
}

uint32_t Serial::StopBits(uint32_t value) {
  if (value <= 2) state_.line.stopBits = static_cast<uint8_t>(value);
  return state_.line.stopBits;
}

bool Serial::Close() {
  if (!hComm_) return false;
  // The watch thread is stopped before the descriptor goes; if it cannot be stopped, the port
  // stays open and Close fails.
  if (lEventsEnabled_ && !DisableEvents()) return false;  // the thread may still use the port
  Flush();
  const int err = hComm_.reset();  // on Linux the lock goes with the descriptor
  // The port counts as closed even when closing reports an error.
  lIsOpen_ = false;
  if (err) {
    Fail("CloseHandle failed.", err);
    return false;
  }
  return true;
}

bool Serial::Flush() {
  if (int err = TtyFlush(hComm_.get())) {
    Fail("PurgeComm failed.", err);
    return false;
  }
  // Only when events are enabled does this tell the watch thread, as a read would, that the
  // driver's queue changed.
  NoteRead();
  return true;
}

bool Serial::GetProtocol() {
  if (!hComm_) return false;
  if (int err = TtyGetState(hComm_.get(), state_)) {
    Fail("GetCommState failed in GetProtocol.", err);
    return false;
  }
  return true;
}

bool Serial::SetProtocol() {
  if (!hComm_) return false;
  if (const int err = TtySetState(hComm_.get(), state_)) {
    Fail("SetCommState failed in SetProtocol.", err);
    return false;
  }
  return true;
}

bool Serial::EnableEvents(uint32_t eventMask) {
  // A second enable while the watch runs is refused; DisableEvents comes first.
  if (lEventsEnabled_) return false;
  CommWatchInfo& w = *watch_;
  if (const int err = ArmWatch(eventMask)) {
    Fail("SetCommMask failed!", err);
    MessagesGet().Error(nullptr, kWatchCaption, "SetCommMask failed!");
    return false;
  }
  // The wake object is made once and kept across enables; one that failed is dropped so the next
  // enable tries a new one.
  if (!w.wake) w.wake = std::make_unique<WakeFd>();
  if (!w.wake->valid()) {
    Fail("CreateEvent failed in CommWatchProc", w.wake->error());
    MessagesGet().Error(nullptr, kWatchCaption, "CreateEvent failed in CommWatchProc");
    w.wake.reset();
    return false;
  }
  // Signals left over from an earlier run are cleared, and the flags below are reset, before the
  // new thread reads them.
  w.wake->Drain();
  w.hComm = hComm_.get();
  w.hWnd = hOwner_;
  w.dwEventMask = eventMask;
  w.lStop = 0;
  w.lDone = 0;
  try {
    watchThread_ = std::thread(CommWatchProc, std::ref(w));
  } catch (const std::system_error& e) {
    // No thread runs, so the watch is marked done.
    w.lDone = 1;
    Fail("CreateThread failed in EnableEvent.", e.code().value());
    return false;
  }
  lEventsEnabled_ = true;
  return true;
}

bool Serial::DisableEvents() {
  if (!lEventsEnabled_) return true;
  // The stop flag is set before the signal so the woken thread sees it; if signalling fails,
  // nothing is joined and events stay enabled.
  watch_->lStop = 1;
  if (!watch_->wake->Signal()) {
    Fail("SetCommMask failed in DisableEvents.", errno);
    return false;
  }
  watchThread_.join();
  lEventsEnabled_ = false;
  return true;
}

void Serial::NoteRead() {
  if (!lEventsEnabled_) return;
  // Each read adds one to the shared count, and the signal wakes the thread to see it.
  watch_->reads.fetch_add(1);
  watch_->wake->Signal();
}

void Serial::StopWatch() {
  // Used by the destructor: it ignores a failed signal and joins any joinable thread.
  if (!watchThread_.joinable()) return;
  watch_->lStop = 1;
  watch_->wake->Signal();
  watchThread_.join();
  lEventsEnabled_ = false;
}

}  // namespace kx
