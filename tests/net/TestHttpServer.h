#pragma once
#include <chrono>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace kx::test {

// How the test server answers each connection.
struct HttpReply {
  enum class Behaviour {
    Answer,          // status line, headers, body, then close
    NeverAnswer,     // read the request, then stay silent until the client leaves
    CloseMidAnswer,  // announce the whole body (Content-Length), send half, close
    Reset,           // read the request, then reset the connection
  };
  Behaviour behaviour = Behaviour::Answer;
  int status = 200;
  std::string reason = "OK";
  std::vector<std::string> headers{"Content-Type: application/json"};
  std::string body;
  bool contentLength = true;             // send a Content-Length header
  std::chrono::milliseconds delay{0};    // pause between request and answer
  bool holdUntilReleased = false;        // answer only once Release() is called
};

// An HTTP/1.0 server on 127.0.0.1 with a port of its own, for tests: one
// thread, one connection at a time. It records each request's raw bytes
// (request line, headers and a body as long as Content-Length says) and
// answers as its HttpReply says. Bytes that cannot start an HTTP request
// (a TLS handshake, say) get "400 Bad Request" at once. Stops and joins in
// its destructor.
class TestHttpServer {
 public:
  explicit TestHttpServer(HttpReply reply = {});
  ~TestHttpServer();
  TestHttpServer(const TestHttpServer&) = delete;
  TestHttpServer& operator=(const TestHttpServer&) = delete;

  uint16_t Port() const;
  // "127.0.0.1:<port>", usable as an upload address.
  std::string Address() const;

  // Applies to the connections accepted from now on.
  void SetReply(HttpReply reply);
  // Lets answers held by holdUntilReleased go, now and later.
  void Release();

  // Requests received so far, in order; a request counts once its bytes are in.
  std::size_t RequestCount() const;
  std::vector<std::string> Requests() const;
  // Waits until `count` requests are in; false on time-out.
  bool WaitForRequests(std::size_t count, std::chrono::milliseconds timeout) const;

 private:
  struct Impl;
  std::unique_ptr<Impl> impl_;
};

// Clears the proxy variables (http_proxy, https_proxy, all_proxy, no_proxy,
// in both cases) while it lives, so requests to 127.0.0.1 go direct; given a
// proxy, sets http_proxy and https_proxy to it. Restores them afterwards.
class ProxyEnv {
 public:
  explicit ProxyEnv(std::optional<std::string> proxy = std::nullopt);
  ~ProxyEnv();
  ProxyEnv(const ProxyEnv&) = delete;
  ProxyEnv& operator=(const ProxyEnv&) = delete;

 private:
  std::vector<std::pair<std::string, std::optional<std::string>>> saved_;
};

}  // namespace kx::test
