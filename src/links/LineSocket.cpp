#include "LineSocket.h"

#include <cerrno>

#include "FdWait.h"
#include "StreamSocket.h"

namespace kx {

namespace {

// End of the first line in `text` (one past its line end), or npos. A CR
// closes a line; an LF right after it belongs to the same line end.
std::size_t LineEnd(const std::string& text) {
  const std::size_t at = text.find_first_of("\r\n");
  if (at == std::string::npos) return at;
  if (text[at] == '\r' && at + 1 < text.size() && text[at + 1] == '\n') return at + 2;
  return at + 1;
}

}  // namespace

void LineSocket::Broke(int err) {
  broken_ = true;
  error_ = err;
}

bool LineSocket::Connect(const std::string& address, uint16_t port) {
  Close();
  UniqueFd fd;
  if (const int err = ConnectStream(address, port, cancelFd_, DeadlineAfter(timeout_), fd)) {
    cancelled_ = err == ECANCELED;
    Broke(err);
    return false;
  }
  fd_ = std::move(fd);
  broken_ = false;
  error_ = 0;
  return true;
}

std::size_t LineSocket::SendLine(std::string_view text) {
  if (!Alive()) return 0;
  const auto deadline = DeadlineAfter(timeout_);
  std::size_t sent = 0;
  while (sent < text.size()) {
    const long n = SendSome(fd_.get(), text.substr(sent));
    if (n > 0) {
      sent += static_cast<std::size_t>(n);
      continue;
    }
    if (n < 0 && errno != EAGAIN) {
      Broke(errno);
      break;
    }
    const WaitResult w = WaitWritable(fd_.get(), cancelFd_, deadline);
    if (w == WaitResult::Woken) {
      cancelled_ = true;
      break;
    }
    if (w == WaitResult::Timeout) break;  // the peer reads too slowly; not broken yet
    if (w == WaitResult::Error) {
      Broke(errno);
      break;
    }
  }
  return sent;
}

// A stop may wake the wait just as the exchange answers the poll; the
// exchange then counts the line as taken, so it is read now rather than
// lost with the connection. A short grace covers an answer on its way; an
// exchange with nothing to print costs the stop that much.
std::string LineSocket::ArrivedLine() {
  const auto deadline = DeadlineAfter(kStopAnswerGrace);
  std::size_t end = LineEnd(pending_);
  char buf[4096];
  while (end == std::string::npos && WaitReadable(fd_.get(), -1, deadline) == WaitResult::Ready) {
    const long n = ReceiveSome(fd_.get(), buf, sizeof buf);
    if (n <= 0) break;
    pending_.append(buf, static_cast<std::size_t>(n));
    end = LineEnd(pending_);
  }
  if (end == std::string::npos) return {};
  std::string line = pending_.substr(0, end);
  pending_.erase(0, end);
  return line;
}

std::string LineSocket::GetLine() {
  const auto deadline = DeadlineAfter(timeout_);
  for (;;) {
    const std::size_t end = LineEnd(pending_);
    // A CR at the very end may still be followed by its LF: take it along
    // if it is already on its way, but do not wait for it.
    if (end != std::string::npos && !(end == pending_.size() && pending_.back() == '\r' && Alive())) {
      std::string line = pending_.substr(0, end);
      pending_.erase(0, end);
      return line;
    }
    if (!Alive() || (end == std::string::npos && pending_.size() >= kMaxUnfinishedLine)) break;
    char buf[4096];
    const long n = ReceiveSome(fd_.get(), buf, sizeof buf);
    if (n > 0) {
      pending_.append(buf, static_cast<std::size_t>(n));
      continue;
    }
    if (n == 0) {
      Broke(EPIPE);
      break;
    }
    if (errno != EAGAIN) {
      Broke(errno);
      break;
    }
    if (end != std::string::npos) break;  // a line ending in CR, with nothing behind it yet
    const WaitResult w = WaitReadable(fd_.get(), cancelFd_, deadline);
    if (w == WaitResult::Woken) {
      cancelled_ = true;
      return ArrivedLine();
    }
    if (w == WaitResult::Timeout) {
      if (end == std::string::npos) return {};  // its end is still to come
      break;
    }
    if (w == WaitResult::Error) {
      Broke(errno);
      break;
    }
  }
  const std::size_t end = LineEnd(pending_);
  const std::size_t take = end == std::string::npos ? pending_.size() : end;
  std::string line = pending_.substr(0, take);
  pending_.erase(0, take);
  return line;
}

void LineSocket::Close() {
  fd_.reset();
  pending_.clear();
  broken_ = false;
  cancelled_ = false;
}

}  // namespace kx
