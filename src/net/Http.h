#pragma once
#include <chrono>
#include <cstddef>
#include <memory>
#include <optional>
#include <string>

namespace kx {

// Failure texts returned in place of an answer. The last three are followed
// by the request path.
inline constexpr const char* kHttpSessionError = "HTTP: Session error";
inline constexpr const char* kHttpConnectError = "HTTP: Connect error";
inline constexpr const char* kHttpRequestError =
    "HTTP: Request error (Possible script php error or missing php document)\r\n";
inline constexpr const char* kHttpAnswerTooLarge = "HTTP: Answer too large\r\n";
inline constexpr const char* kHttpAnswerCut = "HTTP: Answer cut short by the server\r\n";

// Bounds of one request, so that a dead or stalled server never holds up
// capture and a runaway answer cannot fill the memory.
struct HttpLimits {
  std::chrono::milliseconds connectTimeout{10'000};  // name look-up, TCP and TLS set-up
  std::chrono::milliseconds totalTimeout{60'000};    // the whole request, answer included
  std::size_t maxAnswerBytes = 1 << 20;              // a longer answer is a failure
};

// The limits every client starts with; tests shorten them.
void SetDefaultHttpLimits(const HttpLimits& limits);
HttpLimits DefaultHttpLimits();

// What became of the last request.
enum class HttpOutcome {
  None,       // no request yet
  Answered,   // an answer was read to its end, whatever its HTTP status
  BadAnswer,  // the server answered, but the answer was cut short or too large
  NoAnswer,   // no HTTP answer: session, connection or request failed, or timed out
};

// A synchronous HTTP client over libcurl: one POST at a time on the caller's
// thread. Failures never raise; they come back as the result text and in
// LastOutcome(). Proxies come from the usual environment variables
// (http_proxy, https_proxy, no_proxy). While a request is under way the
// pending-events hook runs every ~20 ms (PendingEvents.h), and at once when a
// link queues a notification (EventsWaiting.h), so a stuck server never
// keeps the owner's events waiting; what the hook runs must not use this
// same client.
class cHttp {
 public:
  explicit cHttp(std::string agent);
  virtual ~cHttp();
  cHttp(const cHttp&) = delete;
  cHttp& operator=(const cHttp&) = delete;

  // One POST of `body` to `path` on `host` ("name" or "name:port"; port 80,
  // or 443 when `secure`). `headers` is a block of CR LF ended lines; absent,
  // the form is sent as url-encoded. The result is the answer body whatever
  // its status, or a failure text.
  std::string GetDocumentByForm(const std::string& host, const std::string& path,
                                const std::string& body,
                                const std::optional<std::string>& headers = std::nullopt,
                                bool secure = false);

  // Ends the request under way, if any.
  void CloseRequest();
  // Ends the request, the connection and the session: no handle stays open.
  void CloseRemote();

  const std::string& Agent() const;
  // Host of the current connection; empty after CloseRemote.
  const std::string& RemoteHost() const;

  // Of the last request; kept after CloseRequest and CloseRemote.
  HttpOutcome LastOutcome() const;
  // HTTP status of the last answer; 0 when none came.
  long LastStatus() const;
  // Why the last request failed: the system's or the transfer library's own
  // words ("Connection refused", "SSL certificate problem: ..."), or "no
  // answer within 60 s" for a time-out. Empty after an answer.
  const std::string& ErrorDetail() const;
  // "name:port" the last request went to (the scheme's port when none was
  // given); empty when the host could not be used. Kept like LastOutcome.
  const std::string& RemoteAddress() const;

  void SetLimits(const HttpLimits& limits);
  const HttpLimits& Limits() const;

 private:
  struct Impl;
  std::unique_ptr<Impl> impl_;
};

}  // namespace kx
