// The HTTP client on WinHTTP, the system's HTTP layer meant for services
// (WinINet is not supported in a service). The blocking calls run on a
// helper thread while the caller's thread lets the pending events run and
// watches the total time; closing the request handle ends a call that
// outlives it.
#include <windows.h>
#include <winhttp.h>

#include <atomic>
#include <cstdio>
#include <condition_variable>
#include <mutex>
#include <string_view>
#include <thread>
#include <utility>

#include "Http.h"
#include "HttpAddress.h"
#include "PendingEvents.h"

namespace kx {

namespace {

std::mutex gLimitsMutex;
HttpLimits gDefaultLimits;

// How often the owner's events run while a transfer is under way: often
// enough that a line from the exchange is taken well within 100 ms however
// long the server keeps us waiting.
constexpr auto kEventPeriod = std::chrono::milliseconds(20);

std::string SecondsText(std::chrono::milliseconds ms) {
  char text[32];
  std::snprintf(text, sizeof text, "%g s", static_cast<double>(ms.count()) / 1000.0);
  return text;
}

std::wstring Wide(std::string_view text) {
  // Host names and request paths are ASCII here (the path is percent-encoded).
  return std::wstring(text.begin(), text.end());
}

// The system's own words for a failure of the HTTP layer or of Winsock.
std::string SystemText(DWORD code) {
  char* text = nullptr;
  const DWORD flags = FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS |
                      (code >= WINHTTP_ERROR_BASE && code <= WINHTTP_ERROR_LAST ? FORMAT_MESSAGE_FROM_HMODULE : 0);
  const DWORD n = FormatMessageA(flags, GetModuleHandleA("winhttp.dll"), code, 0, reinterpret_cast<char*>(&text), 0,
                                 nullptr);
  std::string out = n && text ? std::string(text, n) : std::string();
  LocalFree(text);
  while (!out.empty() && (out.back() == '\n' || out.back() == '\r' || out.back() == ' ' || out.back() == '.'))
    out.pop_back();
  return out.empty() ? "system error " + std::to_string(code) : out;
}

int Millis(std::chrono::milliseconds ms) {
  return static_cast<int>(std::min<long long>(ms.count(), 0x7fffffff));
}

struct Handle {
  HINTERNET h = nullptr;
  Handle() = default;
  ~Handle() { reset(); }
  Handle(const Handle&) = delete;
  Handle& operator=(const Handle&) = delete;
  void reset(HINTERNET next = nullptr) {
    if (h) WinHttpCloseHandle(h);
    h = next;
  }
  explicit operator bool() const { return h != nullptr; }
};

}  // namespace

void SetDefaultHttpLimits(const HttpLimits& limits) {
  std::lock_guard lock(gLimitsMutex);
  gDefaultLimits = limits;
}

HttpLimits DefaultHttpLimits() {
  std::lock_guard lock(gLimitsMutex);
  return gDefaultLimits;
}

struct cHttp::Impl {
  std::string agent;
  HttpLimits limits = DefaultHttpLimits();

  Handle session;
  Handle connection;
  std::string remoteHost;
  bool secure = false;
  std::optional<HostPort> target;
  std::string remoteAddress;
  bool connectionOpen = false;

  HttpOutcome outcome = HttpOutcome::None;
  long status = 0;
  std::string detail;
  std::string answer;

  // What the helper thread found.
  struct Result {
    bool sent = false;        // an answer head came
    bool complete = false;    // the answer was read to its end
    bool tooLarge = false;
    DWORD error = 0;
    DWORD status = 0;
  };

  bool OpenSession() {
    if (session) return true;
    session.reset(WinHttpOpen(Wide(agent).c_str(), WINHTTP_ACCESS_TYPE_DEFAULT_PROXY, WINHTTP_NO_PROXY_NAME,
                              WINHTTP_NO_PROXY_BYPASS, 0));
    return static_cast<bool>(session);
  }

  // The blocking part: send, take the answer head, read the body.
  static void Exchange(HINTERNET request, const std::string& headers, const std::string& body, std::size_t cap,
                       std::string& answer, Result& r) {
    const std::wstring wideHeaders = Wide(headers);
    if (!WinHttpSendRequest(request, wideHeaders.empty() ? WINHTTP_NO_ADDITIONAL_HEADERS : wideHeaders.c_str(),
                            static_cast<DWORD>(-1L), const_cast<char*>(body.data()),
                            static_cast<DWORD>(body.size()), static_cast<DWORD>(body.size()), 0) ||
        !WinHttpReceiveResponse(request, nullptr)) {
      r.error = GetLastError();
      return;
    }
    DWORD size = sizeof r.status;
    if (!WinHttpQueryHeaders(request, WINHTTP_QUERY_STATUS_CODE | WINHTTP_QUERY_FLAG_NUMBER,
                             WINHTTP_HEADER_NAME_BY_INDEX, &r.status, &size, WINHTTP_NO_HEADER_INDEX)) {
      r.error = GetLastError();
      return;
    }
    r.sent = true;
    DWORD announced = 0;
    size = sizeof announced;
    const bool hasLength = WinHttpQueryHeaders(request, WINHTTP_QUERY_CONTENT_LENGTH | WINHTTP_QUERY_FLAG_NUMBER,
                                               WINHTTP_HEADER_NAME_BY_INDEX, &announced, &size,
                                               WINHTTP_NO_HEADER_INDEX);
    if (hasLength && announced > cap) {
      r.tooLarge = true;
      return;
    }
    char buffer[16384];
    for (;;) {
      DWORD got = 0;
      if (!WinHttpReadData(request, buffer, sizeof buffer, &got)) {
        r.error = GetLastError();
        return;
      }
      if (got == 0) break;
      if (answer.size() + got > cap) {
        r.tooLarge = true;
        return;
      }
      answer.append(buffer, got);
    }
    // An answer shorter than announced was cut short by the server.
    r.complete = !hasLength || answer.size() == announced;
  }

  std::string Request(const std::string& path, const std::string& body, const std::string& headers) {
    const std::string url = RequestUrl(secure, *target, path);
    // The request target is the URL from the path on.
    std::string_view object = url;
    object.remove_prefix(std::min(object.size(), object.find("://") + 3));
    object.remove_prefix(std::min(object.size(), object.find('/')));

    Handle request;
    request.reset(WinHttpOpenRequest(connection.h, L"POST", Wide(object).c_str(), L"HTTP/1.0", WINHTTP_NO_REFERER,
                                     WINHTTP_DEFAULT_ACCEPT_TYPES,
                                     WINHTTP_FLAG_ESCAPE_DISABLE | (secure ? WINHTTP_FLAG_SECURE : 0)));
    if (!request) {
      detail = "the request could not be prepared: " + SystemText(GetLastError());
      return kHttpRequestError + path;
    }
    DWORD features = WINHTTP_DISABLE_KEEP_ALIVE | WINHTTP_DISABLE_REDIRECTS | WINHTTP_DISABLE_COOKIES;
    WinHttpSetOption(request.h, WINHTTP_OPTION_DISABLE_FEATURE, &features, sizeof features);
    const int connectMs = Millis(limits.connectTimeout), totalMs = Millis(limits.totalTimeout);
    WinHttpSetTimeouts(request.h, connectMs, connectMs, totalMs, totalMs);
    // The wait for the answer's head has a bound of its own (90 s unless set).
    DWORD headMs = static_cast<DWORD>(totalMs);
    WinHttpSetOption(request.h, WINHTTP_OPTION_RECEIVE_RESPONSE_TIMEOUT, &headMs, sizeof headMs);

    answer.clear();
    Result result;
    std::mutex doneMutex;
    std::condition_variable doneChanged;
    bool done = false;
    const std::size_t cap = limits.maxAnswerBytes;
    std::thread helper([&, h = request.h] {
      Exchange(h, headers, body, cap, answer, result);
      std::lock_guard lock(doneMutex);
      done = true;
      doneChanged.notify_all();
    });
    const auto deadline = std::chrono::steady_clock::now() + limits.totalTimeout;
    bool timedOut = false;
    {
      std::unique_lock lock(doneMutex);
      while (!done) {
        if (doneChanged.wait_for(lock, kEventPeriod, [&] { return done; })) break;
        if (std::chrono::steady_clock::now() >= deadline) {
          timedOut = true;
          break;
        }
        lock.unlock();
        RunPendingEventsHook();
        lock.lock();
      }
    }
    // Closing the handle ends a call still under way.
    if (timedOut) request.reset();
    helper.join();
    request.reset();

    status = static_cast<long>(result.status);
    if (!timedOut && result.sent && result.complete && !result.tooLarge) {
      outcome = HttpOutcome::Answered;
      return std::move(answer);
    }
    if (result.tooLarge) {
      outcome = HttpOutcome::BadAnswer;
      detail = "the answer is longer than " + std::to_string(cap) + " bytes";
      return kHttpAnswerTooLarge + path;
    }
    if (result.sent && !timedOut) {
      outcome = HttpOutcome::BadAnswer;
      detail = result.error ? SystemText(result.error) : "the answer is shorter than announced";
      return kHttpAnswerCut + path;
    }
    detail = timedOut || result.error == ERROR_WINHTTP_TIMEOUT ? "no answer within " + SecondsText(limits.totalTimeout)
                                                                : SystemText(result.error);
    return kHttpRequestError + path;
  }
};

cHttp::cHttp(std::string agent) : impl_(std::make_unique<Impl>()) { impl_->agent = std::move(agent); }

cHttp::~cHttp() { CloseRemote(); }

std::string cHttp::GetDocumentByForm(const std::string& host, const std::string& path, const std::string& body,
                                     const std::optional<std::string>& headers, bool secure) {
  Impl& d = *impl_;
  CloseRequest();
  d.outcome = HttpOutcome::NoAnswer;
  d.status = 0;
  d.detail.clear();
  d.remoteAddress.clear();

  if (!d.OpenSession()) {
    d.detail = "the HTTP layer could not start: " + SystemText(GetLastError());
    return kHttpSessionError;
  }
  if (!d.connectionOpen || d.remoteHost != host || d.secure != secure) {
    d.connection.reset();
    d.remoteHost = host;
    d.secure = secure;
    d.target = ParseHostPort(host);
    if (d.target) {
      std::string name = d.target->name;
      if (name.size() > 2 && name.front() == '[') name = name.substr(1, name.size() - 2);
      const INTERNET_PORT port = d.target->port ? d.target->port
                                                : (secure ? INTERNET_DEFAULT_HTTPS_PORT : INTERNET_DEFAULT_HTTP_PORT);
      d.connection.reset(WinHttpConnect(d.session.h, Wide(name).c_str(), port, 0));
    }
    d.connectionOpen = static_cast<bool>(d.connection);
  }
  if (d.connectionOpen)
    d.remoteAddress = d.target->name + ":" + std::to_string(d.target->port ? d.target->port : secure ? 443 : 80);
  RunPendingEventsHook();
  if (!d.connectionOpen) {
    d.detail = "no usable host name and port in \"" + host + "\"";
    return kHttpConnectError;
  }
  // The header block as the request carries it: CR LF ended lines, without
  // the empty line that ends a block.
  std::string block = headers.value_or("Content-Type: application/x-www-form-urlencoded\r\n");
  while (block.size() >= 4 && block.compare(block.size() - 4, 4, "\r\n\r\n") == 0) block.resize(block.size() - 2);
  // The agent and the length are given here so they go out in the same
  // place as from the Linux client; the system then adds only the host.
  block = "User-Agent: " + d.agent + "\r\n" + block + "Content-Length: " + std::to_string(body.size()) + "\r\n";
  RunPendingEventsHook();
  std::string result = d.Request(path, body, block);
  CloseRequest();
  return result;
}

void cHttp::CloseRequest() {
  impl_->answer.clear();
  impl_->answer.shrink_to_fit();
}

void cHttp::CloseRemote() {
  CloseRequest();
  Impl& d = *impl_;
  d.connection.reset();
  d.session.reset();
  d.connectionOpen = false;
  d.target.reset();
  d.remoteHost.clear();
}

const std::string& cHttp::Agent() const { return impl_->agent; }
const std::string& cHttp::RemoteHost() const { return impl_->remoteHost; }
HttpOutcome cHttp::LastOutcome() const { return impl_->outcome; }
long cHttp::LastStatus() const { return impl_->status; }
const std::string& cHttp::ErrorDetail() const { return impl_->detail; }
const std::string& cHttp::RemoteAddress() const { return impl_->remoteAddress; }
void cHttp::SetLimits(const HttpLimits& limits) { impl_->limits = limits; }
const HttpLimits& cHttp::Limits() const { return impl_->limits; }

}  // namespace kx
