// How fast lines go up: N pending lines through the received-line pass and
// the real upload (form, HTTP client, JSON answer, call record) to a server
// on 127.0.0.1, then the very same request bytes posted by a bare loop of
// plain sockets (connect, write, read to the end). The ratio is what the
// program's own layers cost over the network round trips.
//
//   upload_bench [lines]     (10000 when not given)
#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>

#include <atomic>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "LocalSocket.h"
#include "UniqueFd.h"
#include "FdWait.h"
#include "Interrupted.h"
#include "basRead.h"
#include "basSent.h"

namespace {

using Clock = std::chrono::steady_clock;

const std::string kAnswer =
    R"({"ID":7,"Tanggal":"2024-05-31","Jam":"08:15","Ext":"201","Line":"01","NoTelp":"1234",)"
    R"("Keterangan":"LOCAL","Durasi":"00:01:05","DurasiDetik":65,"Biaya":1500.5})";

double Seconds(Clock::duration d) { return std::chrono::duration<double>(d).count(); }

bool WriteAll(int fd, const std::string& data) {
  std::size_t done = 0;
  while (done < data.size()) {
    ssize_t n = kx::RetryOnSignal([&] { return ::send(fd, data.data() + done, data.size() - done, MSG_NOSIGNAL); });
    if (n <= 0) return false;
    done += static_cast<std::size_t>(n);
  }
  return true;
}

std::size_t ContentLength(const std::string& head) {
  for (const char* name : {"\r\nContent-Length:", "\r\ncontent-length:"})
    if (auto at = head.find(name); at != std::string::npos) return std::strtoull(head.c_str() + at + 17, nullptr, 10);
  return 0;
}

// A bare HTTP/1.0 server: one connection at a time, reads the request to
// the end of its body, keeps its bytes, answers the call record and closes.
class LoopbackServer {
 public:
  LoopbackServer() : listener_(kx::ListenLocal(0, port_, 128)) {
    thread_ = std::thread([this] { Run(); });
  }
  ~LoopbackServer() {
    stopping_ = true;
    ::shutdown(listener_.get(), SHUT_RDWR);  // wakes the accept
    thread_.join();
  }

  std::string Address() const { return "127.0.0.1:" + std::to_string(port_); }
  uint16_t Port() const { return port_; }

  std::vector<std::string> TakeRequests() {
    std::lock_guard lock(mutex_);
    return std::move(requests_);
  }
  std::size_t Count() {
    std::lock_guard lock(mutex_);
    return requests_.size();
  }
  void Keep(bool keep) { keep_ = keep; }

 private:
  void Run() {
    const std::string reply = "HTTP/1.0 200 OK\r\nContent-Type: application/json\r\nContent-Length: " +
                              std::to_string(kAnswer.size()) + "\r\n\r\n" + kAnswer;
    while (!stopping_) {
      kx::UniqueFd conn(kx::RetryOnSignal([&] { return ::accept4(listener_.get(), nullptr, nullptr, SOCK_CLOEXEC); }));
      if (!conn) {
        if (errno == ECONNABORTED) continue;
        return;
      }
      std::string raw;
      char buf[8192];
      for (;;) {
        std::size_t end = raw.find("\r\n\r\n");
        if (end != std::string::npos && raw.size() >= end + 4 + ContentLength(raw.substr(0, end + 2))) break;
        ssize_t n = kx::RetryOnSignal([&] { return ::recv(conn.get(), buf, sizeof buf, 0); });
        if (n <= 0) break;
        raw.append(buf, static_cast<std::size_t>(n));
      }
      WriteAll(conn.get(), reply);
      std::lock_guard lock(mutex_);
      if (keep_) requests_.push_back(std::move(raw));
      else requests_.emplace_back();
    }
  }

  uint16_t port_ = 0;  // before the listener, which sets it
  kx::UniqueFd listener_;
  std::atomic<bool> stopping_{false};
  std::atomic<bool> keep_{true};
  std::mutex mutex_;
  std::vector<std::string> requests_;
  std::thread thread_;
};

// One request the bare way; false when the exchange failed.
bool PostRaw(uint16_t port, const std::string& request) {
  kx::UniqueFd fd(::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0));
  sockaddr_in addr{};
  addr.sin_family = AF_INET;
  addr.sin_port = htons(port);
  addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  if (kx::ConnectFd(fd.get(), reinterpret_cast<sockaddr*>(&addr), sizeof addr, -1, kx::kNoDeadline) != 0 ||
      !WriteAll(fd.get(), request))
    return false;
  char buf[4096];
  std::size_t got = 0;
  for (;;) {
    ssize_t n = kx::RetryOnSignal([&] { return ::recv(fd.get(), buf, sizeof buf, 0); });
    if (n < 0) return false;
    if (n == 0) return got > 0;
    got += static_cast<std::size_t>(n);
  }
}

}  // namespace

int main(int argc, char** argv) {
  const int lines = argc > 1 ? std::atoi(argv[1]) : 10000;
  if (lines <= 0) {
    std::fprintf(stderr, "usage: upload_bench [lines]\n");
    return 2;
  }
  // Loopback only: no proxy may take the requests elsewhere.
  for (const char* name : {"http_proxy", "HTTP_PROXY", "https_proxy", "HTTPS_PROXY", "all_proxy", "ALL_PROXY"})
    ::unsetenv(name);

  LoopbackServer server;
  kx::basRead read;  // in memory: the figure is the upload's, not the disk's
  kx::basSent sent;
  sent.cHttpLokasi = server.Address();
  for (int i = 0; i < lines; ++i) {
    char line[96];
    std::snprintf(line, sizeof line, "31/05/24 08:%02d %03d 01 0215%06d 00:01:%02d", i % 60, 200 + i % 50, i, i % 60);
    read.Append();
    read.FieldPut("BACA", std::string(line));
    read.Commit();
  }
  read.SetUploader(&sent);

  auto start = Clock::now();
  read.SendData();
  const double passSecs = Seconds(Clock::now() - start);
  std::vector<std::string> requests = server.TakeRequests();
  if (read.LastRec() != 0 || static_cast<int>(requests.size()) != lines) {
    std::printf("upload pass: %d of %d lines still pending, %zu requests seen\n", read.LastRec(), lines,
                requests.size());
    return 1;
  }

  server.Keep(false);
  start = Clock::now();
  int failed = 0;
  for (const auto& request : requests) failed += !PostRaw(server.Port(), request);
  const double rawSecs = Seconds(Clock::now() - start);
  if (failed != 0 || server.Count() != requests.size()) {
    std::printf("bare sockets: %d of %zu requests failed\n", failed, requests.size());
    return 1;
  }

  const double passRate = lines / passSecs, rawRate = lines / rawSecs;
  std::printf("upload pass (basRead::SendData -> basSent): %d lines in %.3f s = %.0f lines/s (%.1f us/line)\n", lines,
              passSecs, passRate, 1e6 * passSecs / lines);
  std::printf("bare sockets, same requests:               %d lines in %.3f s = %.0f lines/s (%.1f us/line)\n", lines,
              rawSecs, rawRate, 1e6 * rawSecs / lines);
  std::printf("ratio bare/pass: %.2f; records kept: %d (newest ID %lld)\n", rawRate / passRate, sent.LastRec(),
              static_cast<long long>(sent.LastStoredId()));
  return 0;
}
