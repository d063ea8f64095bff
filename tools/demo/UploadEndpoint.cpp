/*
 * Runs a small HTTP server on one background thread that takes call lines as form uploads, stores
 * the ones it can read and answers with JSON or plain error text. Serve accepts one connection at
 * a time and hands it to Handle. Handle reads the request with ReadRequest, chooses the reply with
 * Route and writes one HTTP/1.0 response, then the connection closes. The records, the upload
 * count and the refusal and fault settings are shared with callers on other threads under mutex_.
 * wake_ breaks the thread's waits when stopping or a fault change must be seen at once.
 */
#include "UploadEndpoint.h"

#include <poll.h>
#include <sys/socket.h>

#include <cctype>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <fstream>
#include <system_error>

#include "FdWait.h"
#include "Interrupted.h"
#include "LocalSocket.h"
#include "Multipart.h"

namespace kx::demo {
namespace {

using namespace std::chrono_literals;

constexpr const char* kScript = "/_uploadrec.php";
constexpr std::size_t kMaxHead = 16 * 1024;
constexpr std::size_t kMaxBody = 256 * 1024;
constexpr auto kReadTimeout = 5s;

std::string JsonText(const std::string& s) {
  std::string out = "\"";
  for (unsigned char c : s) {
    if (c == '"' || c == '\\') {
      out += '\\';
      out += static_cast<char>(c);
    } else if (c < 0x20) {
      char esc[8];
      std::snprintf(esc, sizeof esc, "\\u%04x", c);
      out += esc;
    } else {
      out += static_cast<char>(c);
    }
  }
  return out + "\"";
}

// The value of header `name` in the request head; empty when absent.
std::string Header(const std::string& head, const std::string& name) {
  // Scanning starts after the first CRLF, so the request line is never taken for a header.
  std::size_t at = head.find("\r\n");
  while (at != std::string::npos && at + 2 < head.size()) {
    const std::size_t start = at + 2;
    const std::size_t end = head.find("\r\n", start);
    const std::string line = head.substr(start, end - start);
    const std::size_t colon = line.find(':');
    // The colon must sit exactly at the name's length, so "Content-Length-Extra:" does not match
    // "Content-Length", and neither does a space before the colon. The names then compare without
    // regard to case.
    if (colon == name.size()) {
      bool same = true;
      for (std::size_t i = 0; i < colon && same; ++i)
        same = std::tolower(static_cast<unsigned char>(line[i])) == std::tolower(static_cast<unsigned char>(name[i]));
      if (same) {
        std::size_t v = colon + 1;
        while (v < line.size() && (line[v] == ' ' || line[v] == '\t')) ++v;
        // Leading spaces and tabs of the value are dropped; trailing ones are kept.
        return line.substr(v);
      }
    }
    at = end;
  }
  return {};
}

const char* Reason(int status) {
  switch (status) {
    case 200: return "OK";
    case 400: return "Bad Request";
    case 404: return "Not Found";
    case 405: return "Method Not Allowed";
    case 411: return "Length Required";
    case 413: return "Payload Too Large";
    case 503: return "Service Unavailable";
    default: return "Error";
  }
}

}  // namespace

std::string RecordJson(const CallRecord& c, int64_t id) {
  char date[16], time[8];
  std::snprintf(date, sizeof date, "%04d-%02d-%02d", c.year, c.month, c.day);
  std::snprintf(time, sizeof time, "%02d:%02d", c.hour, c.minute);
  return "{\"ID\":" + std::to_string(id) + ",\"Tanggal\":" + JsonText(date) + ",\"Jam\":" + JsonText(time) +
         ",\"Ext\":" + JsonText(c.ext) + ",\"Line\":" + JsonText(c.line) + ",\"NoTelp\":" + JsonText(c.number) +
         ",\"Keterangan\":" + JsonText(Description(c.number)) + ",\"Durasi\":" +
         JsonText(DurationText(c.durationSeconds)) + ",\"DurasiDetik\":" + std::to_string(c.durationSeconds) +
         ",\"Biaya\":" + std::to_string(c.cost) + "}";
}

UploadEndpoint::UploadEndpoint(uint16_t port, int refuseEvery, std::filesystem::path log)
    : listen_(ListenLocal(port, port_)), refuseEvery_(refuseEvery), log_(std::move(log)) {
  thread_ = std::thread([this] { Serve(); });
}

UploadEndpoint::~UploadEndpoint() {
  {
    std::lock_guard lock(mutex_);
    stopping_ = true;
  }
  // Wakes Serve out of its wait so it sees stopping_ before the join.
  wake_.Signal();
  thread_.join();
}

std::vector<UploadEndpoint::Stored> UploadEndpoint::StoredRecords() const {
  std::lock_guard lock(mutex_);
  return stored_;
}

void UploadEndpoint::SetRefusing(bool refusing) {
  std::lock_guard lock(mutex_);
  refusing_ = refusing;
}

void UploadEndpoint::SetFault(Fault fault) {
  {
    std::lock_guard lock(mutex_);
    fault_ = fault;
  }
  // Wakes Serve at once, so a switch to Down or away from it closes or reopens the listener
  // without waiting for a connection.
  wake_.Signal();
}

int UploadEndpoint::Uploads() const {
  std::lock_guard lock(mutex_);
  return uploads_;
}

void UploadEndpoint::Serve() {
  // Holding these keeps black-holed clients connected with no reply. Leaving BlackHole clears the
  // vector, which closes them.
  std::vector<UniqueFd> unanswered;  // connections taken while black-holing
  for (;;) {
    Fault fault;
    {
      std::lock_guard lock(mutex_);
      if (stopping_) return;
      fault = fault_;
    }
    if (fault != Fault::BlackHole) unanswered.clear();
    // Down drops the listener so nothing listens on the port. Any other fault reopens it on the
    // same port if it was dropped, and a failed reopen is tried again on the next pass.
    if (fault == Fault::Down) {
      listen_.reset();
    } else if (!listen_) {
      try {
        uint16_t bound = 0;
        listen_ = ListenLocal(port_, bound);
      } catch (const std::system_error&) {
        // The port is still held somewhere: try again shortly.
      }
    }
    // With no listener only wake_ can be waited on, so a 50 ms deadline brings the loop back to
    // retry the reopen.
    const auto ready = WaitFd(listen_ ? listen_.get() : -1, POLLIN, wake_.fd(),
                              listen_ ? kNoDeadline : DeadlineAfter(50ms));
    if (ready != WaitResult::Ready) {
      // A wake or a timeout only needs the state read again at the top of the loop.
      wake_.Drain();
      continue;
    }
    UniqueFd fd(::accept4(listen_.get(), nullptr, nullptr, SOCK_CLOEXEC));
    if (!fd) continue;
    if (fault == Fault::BlackHole) {
      unanswered.push_back(std::move(fd));
      continue;
    }
    // Requests are handled on this thread, so a slow client holds up every later connection.
    Handle(fd.get());
  }
}

// Reads one request into `head` and `body`; 0, or the status that refuses it
// (-1 when the client went away or stalled).
int UploadEndpoint::ReadRequest(int fd, std::string& head, std::string& body) {
  std::string data;
  char buf[8192];
  std::size_t length = 0;
  for (;;) {
    if (head.empty()) {
      const std::size_t end = data.find("\r\n\r\n");
      if (end != std::string::npos) {
        head = data.substr(0, end + 4);
        data.erase(0, end + 4);
        // A missing Content-Length gives 0 and an empty body. A length over 256 KiB is refused
        // with 413 before any body is read.
        length = std::strtoull(Header(head, "Content-Length").c_str(), nullptr, 10);
        if (length > kMaxBody) return 413;
        // Answers the Expect header so a client waiting for it goes on to send its body.
        if (Header(head, "Expect") == "100-continue" && !SendAll(fd, "HTTP/1.1 100 Continue\r\n\r\n")) return -1;
      } else if (data.size() > kMaxHead) {
        // A head past 16 KiB with no blank line yet gives 400.
        return 400;
      }
    }
    // Bytes past Content-Length are dropped.
    if (!head.empty() && data.size() >= length) {
      body = data.substr(0, length);
      return 0;
    }
    // Each wait allows 5 s of silence. Anything but Ready, or a closed peer below, gives -1 and no
    // reply.
    if (WaitFd(fd, POLLIN, wake_.fd(), DeadlineAfter(kReadTimeout)) != WaitResult::Ready) return -1;
    const ssize_t n = RetryOnSignal([&] { return ::recv(fd, buf, sizeof buf, 0); });
    if (n <= 0) return -1;
    data.append(buf, static_cast<std::size_t>(n));
  }
}

void UploadEndpoint::Handle(int fd) {
  std::string head, body, answer;
  int status = ReadRequest(fd, head, body);
  // Nothing is sent here; the connection closes when Serve's UniqueFd goes out of scope.
  if (status < 0) return;
  if (status == 0) {
    status = 200;
    answer = Route(head, body, status);
  } else {
    // Both 400 and 413 get this text.
    answer = "ERROR: request too large";
  }
  // Only answers that begin with '{' are labelled JSON.
  const bool json = !answer.empty() && answer.front() == '{';
  SendAll(fd, "HTTP/1.0 " + std::to_string(status) + " " + Reason(status) +
                  "\r\nContent-Type: " + (json ? "application/json" : "text/plain; charset=iso-8859-1") +
                  "\r\nContent-Length: " + std::to_string(answer.size()) + "\r\nConnection: close\r\n\r\n" + answer);
}

std::string UploadEndpoint::Route(const std::string& head, const std::string& body, int& status) {
  const std::string requestLine = head.substr(0, head.find("\r\n"));
  const std::size_t sp1 = requestLine.find(' ');
  const std::size_t sp2 = requestLine.find(' ', sp1 + 1);
  const std::string method = requestLine.substr(0, sp1);
  // For "POST /a/_uploadrec.php?x=1 HTTP/1.1" the method is POST and the path is
  // /a/_uploadrec.php. Any path that ends in the script name is accepted.
  std::string path = sp1 == std::string::npos ? std::string() : requestLine.substr(sp1 + 1, sp2 - sp1 - 1);
  path = path.substr(0, path.find('?'));

  const std::string_view script(kScript);
  if (path.size() < script.size() || path.compare(path.size() - script.size(), script.size(), script) != 0) {
    status = 404;
    return "ERROR: no script " + path;
  }
  if (method != "POST") {
    status = 405;
    return "ERROR: " + std::string(kScript) + " takes POST only";
  }
  const auto line = FormField(Header(head, "Content-Type"), body, "BACA");
  // This and the refusals below keep status 200; only the body says ERROR.
  if (!line) return "ERROR: the form has no field BACA";

  std::lock_guard lock(mutex_);
  // The count rises before the refusal checks. With refuseEvery_ 3, the 3rd, 6th and 9th uploads
  // are refused however the earlier ones ended.
  ++uploads_;
  if (refusing_ || fault_ == Fault::Refuse) return "ERROR: server down for maintenance";
  if (fault_ == Fault::Unavailable) {
    status = 503;
    return "{\"error\":\"service unavailable\",\"retry\":5}";
  }
  if (refuseEvery_ > 0 && uploads_ % refuseEvery_ == 0) return "ERROR: server busy, try again later";
  std::string why;
  const auto call = ParseCallLine(*line, why);
  if (!call) return "ERROR: not a call line: " + why;
  // IDs follow stored_, so they run 1, 2, 3 over stored lines only, with no gaps for refused
  // uploads.
  const int64_t id = static_cast<int64_t>(stored_.size()) + 1;
  stored_.push_back({id, *line});
  if (!log_.empty()) {
    // The line is written while mutex_ is held, so the log keeps ID order.
    std::ofstream out(log_, std::ios::app | std::ios::binary);
    out << id << '\t' << *line << '\n';
  }
  return RecordJson(*call, id);
}

}  // namespace kx::demo
