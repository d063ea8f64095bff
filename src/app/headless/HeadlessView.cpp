/*
 * Turns capture and upload events into single text lines on standard output, and error boxes and
 * journal messages into lines on standard error. Each write is flushed at once. PrintableLine,
 * ReportHeadline and LinkStatusText shape the text first. The upload callbacks set passActivity_,
 * and PassEnded reads it together with lastPending_ to decide whether a "pending" line is worth
 * printing.
 */
#include "HeadlessView.h"

#include <cstring>

#include "ByteText.h"
#include "TCPSocket.h"

namespace kx {
namespace {

bool IsDigit(char c) { return c >= '0' && c <= '9'; }

// "dd/mm/yyyy hh:mm:ss", the stamp a failure report starts with.
bool IsTimeStamp(std::string_view line) {
  // A '0' in the shape stands for any digit, and every other character must match exactly; a line
  // of any length other than 19 fails at once.
  static const char* shape = "00/00/0000 00:00:00";
  if (line.size() != std::strlen(shape)) return false;
  for (std::size_t i = 0; i < line.size(); ++i)
    if (shape[i] == '0' ? !IsDigit(line[i]) : line[i] != shape[i]) return false;
  return true;
}

}  // namespace

std::string PrintableLine(std::string_view bytes) {
  std::string out;
  out.reserve(bytes.size());
  for (unsigned char c : bytes) {
    // The backslash is escaped too, so a "\x" in the output always starts an escape: byte 0x1B
    // becomes "\x1B" and '\' becomes "\x5C".
    if (c < 0x20 || c == 0x7F || c == '\\') {
      static const char hex[] = "0123456789ABCDEF";
      out += "\\x";
      out += hex[c >> 4];
      out += hex[c & 15];
    } else if (c < 0x80) {
      out += static_cast<char>(c);
    } else {
      // Bytes 0x80 to 0xFF become two-byte UTF-8: 0xE9 gives 0xC0|3 = 0xC3 and then 0x80|0x29 =
      // 0xA9.
      out += static_cast<char>(0xC0 | (c >> 6));
      out += static_cast<char>(0x80 | (c & 0x3F));
    }
  }
  return out;
}

std::string ReportHeadline(std::string_view report) {
  std::string first = FirstLine(report);
  if (!IsTimeStamp(first)) return first;
  // Skips the stamp and every CR or LF after it, so "stamp\r\nrefused\r\n..." yields "refused";
  // when nothing follows the stamp, the stamp itself is returned.
  std::string_view rest = report.substr(first.size());
  while (!rest.empty() && (rest.front() == '\r' || rest.front() == '\n')) rest.remove_prefix(1);
  return rest.empty() ? first : FirstLine(rest);
}

std::string LinkStatusText(TcpStatus status, int systemError) {
  std::string text = TcpStatusText(status);
  // The error text is appended only for a nonzero error number.
  if (systemError != 0) text += std::string(": ") + std::strerror(systemError);
  return text;
}

HeadlessView::HeadlessView(CaptureSettings settings, std::FILE* out, std::FILE* err)
    : settings_(std::move(settings)), out_(out), err_(err) {}

namespace {

void WriteLine(std::FILE* to, const std::string& text) {
  std::fwrite(text.data(), 1, text.size(), to);
  std::fputc('\n', to);
  // Flushing each line lets a reader through a pipe see every event as it happens, not when a
  // buffer fills.
  std::fflush(to);
}

}  // namespace

void HeadlessView::Say(const std::string& text) { WriteLine(out_, text); }

void HeadlessView::ErrorBox(const std::string& text) {
  // Remembered for ErrorShown, so the caller can tell afterwards that an error was reported.
  errorShown_ = true;
  WriteLine(err_, text);
}

void HeadlessView::LineRejected(const std::string& line) { Say("rejected: " + PrintableLine(line)); }

void HeadlessView::LinkStatus(TcpStatus status, int systemError) {
  Say("link: " + LinkStatusText(status, systemError));
}

void HeadlessView::LoginAnswer(const std::string& text) { Say("login answer: " + PrintableLine(text)); }

bool HeadlessView::JournalRefused(const std::string& text, const std::string&, int) {
  WriteLine(err_, program_ + ": " + text);
  return true;  // capture waits for the space to come back
}

void HeadlessView::JournalResumed(const std::string& text) { WriteLine(err_, program_ + ": " + text); }

void HeadlessView::LineQueued(const std::string& line, bool) {
  passActivity_ = true;
  Say("accepted: " + PrintableLine(line));
}

void HeadlessView::UploadAccepted(const std::string& line) {
  passActivity_ = true;
  // Without a stored-ID source the line reads "ID 0".
  Say("uploaded: ID " + std::to_string(storedId_ ? storedId_() : 0) + ": " + PrintableLine(line));
}

void HeadlessView::UploadFailed(const std::string& line, const std::string& report) {
  passActivity_ = true;
  Say("upload failed: " + PrintableLine(ReportHeadline(report)) + ": " + PrintableLine(line));
}

void HeadlessView::PassEnded(int pending) {
  // lastPending_ starts at -1, so the first pass always prints. Two quiet passes that both end
  // with 3 pending print "pending: 3" only once.
  if (passActivity_ || pending != lastPending_) Say("pending: " + std::to_string(pending));
  passActivity_ = false;
  lastPending_ = pending;
}

}  // namespace kx
