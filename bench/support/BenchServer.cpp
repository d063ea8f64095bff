#include "BenchServer.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>

#include "FdWait.h"
#include "Interrupted.h"
#include "LocalSocket.h"

namespace kx::bench {
namespace {

// Only these two spellings are matched, and any other gives 0. The offset 17 is the length of the
// name with its leading CRLF, and strtoull skips the blanks after the colon.
std::size_t ContentLength(const std::string& head) {
  for (const char* name : {"\r\nContent-Length:", "\r\ncontent-length:"})
    if (auto at = head.find(name); at != std::string::npos) return std::strtoull(head.c_str() + at + 17, nullptr, 10);
  return 0;
}

}  // namespace

const std::string kAnswer =
    R"({"ID":7,"Tanggal":"2024-05-31","Jam":"08:15","Ext":"201","Line":"01","NoTelp":"1234",)"
    R"("Keterangan":"LOCAL","Durasi":"00:01:05","DurasiDetik":65,"Biaya":1500.5})";

LoopbackServer::LoopbackServer() : listener_(ListenLocal(0, port_, 128)) {
  thread_ = std::thread([this] { Run(); });
}

LoopbackServer::~LoopbackServer() {
  // This is set before the shutdown so that Run, woken by the failed accept, leaves its loop
  // rather than waiting again.
  stopping_ = true;
  ::shutdown(listener_.get(), SHUT_RDWR);  // wakes the accept
  thread_.join();
}

std::vector<LoopbackServer::Request> LoopbackServer::TakeRequests() {
  std::lock_guard lock(mutex_);
  return std::move(requests_);
}

std::size_t LoopbackServer::Count() {
  std::lock_guard lock(mutex_);
  return requests_.size();
}

void LoopbackServer::Run() {
  const std::string reply = "HTTP/1.0 200 OK\r\nContent-Type: application/json\r\nContent-Length: " +
                            std::to_string(kAnswer.size()) + "\r\n\r\n" + kAnswer;
  while (!stopping_) {
    UniqueFd conn(RetryOnSignal([&] { return ::accept4(listener_.get(), nullptr, nullptr, SOCK_CLOEXEC); }));
    if (!conn) {
      // An aborted connection only skips to the next accept. Any other failure, such as the
      // listener being shut down, ends the thread.
      if (errno == ECONNABORTED) continue;
      return;
    }
    std::string raw;
    char buf[8192];
    for (;;) {
      std::size_t end = raw.find("\r\n\r\n");
      // The loop stops once the whole body is in: with the blank line at end=100 and
      // Content-Length 50, raw must hold at least 154 bytes. It also stops on EOF or a read error,
      // and whatever arrived is still answered and recorded.
      if (end != std::string::npos && raw.size() >= end + 4 + ContentLength(raw.substr(0, end + 2))) break;
      ssize_t n = RetryOnSignal([&] { return ::recv(conn.get(), buf, sizeof buf, 0); });
      if (n <= 0) break;
      raw.append(buf, static_cast<std::size_t>(n));
    }
    const auto received = Clock::now();
    SendAll(conn.get(), reply);
    std::lock_guard lock(mutex_);
    // With Keep(false) only the time is stored, which leaves Count accurate without holding the
    // bytes.
    requests_.push_back({received, keep_ ? std::move(raw) : std::string()});
  }
}

bool PostRaw(uint16_t port, const std::string& request) {
  UniqueFd fd(::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0));
  sockaddr_in addr{};
  addr.sin_family = AF_INET;
  addr.sin_port = htons(port);
  addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  if (ConnectFd(fd.get(), reinterpret_cast<sockaddr*>(&addr), sizeof addr, -1, kNoDeadline) != 0 ||
      !SendAll(fd.get(), request))
    return false;
  char buf[4096];
  std::size_t got = 0;
  for (;;) {
    ssize_t n = RetryOnSignal([&] { return ::recv(fd.get(), buf, sizeof buf, 0); });
    if (n < 0) return false;
    // The server closes after its reply, so end of stream means success only when some reply bytes
    // came first.
    if (n == 0) return got > 0;
    got += static_cast<std::size_t>(n);
  }
}

std::string FormLine(const std::string& request) {
  const std::string mark = "name=\"BACA\"\r\n\r\n";
  const std::size_t at = request.find(mark);
  if (at == std::string::npos) return {};
  const std::size_t from = at + mark.size();
  // When no CRLF follows, the npos arithmetic makes substr take the rest of the request.
  return request.substr(from, request.find("\r\n", from) - from);
}

BlackHole::BlackHole() : listener_(ListenLocal(0, port_, 128)) {}

std::string CallLine(int n) {
  char line[96];
  // For n=7 this gives "31/05/24 08:07 207 01 0215000007 00:01:07". The minute and the seconds
  // repeat every 60 numbers and the extension every 50, while the number field stays unique.
  std::snprintf(line, sizeof line, "31/05/24 08:%02d %03d 01 0215%06d 00:01:%02d", n % 60, 200 + n % 50, n, n % 60);
  return line;
}

double Seconds(Clock::duration d) { return std::chrono::duration<double>(d).count(); }
double Ms(Clock::duration d) { return std::chrono::duration<double, std::milli>(d).count(); }

}  // namespace kx::bench
