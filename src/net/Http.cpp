/*
 * Runs one HTTP POST at a time through a libcurl easy handle driven by a multi handle, so the
 * caller's thread can run the owner's pending events while the transfer waits. GetDocumentByForm
 * resets the last outcome, opens the session once, and parses the host again only when it or the
 * scheme changed. Impl::Prepare then sets every option afresh, and Impl::Transfer loops over
 * perform and poll until the library reports the request done. Outcome, status, detail and remote
 * address stay in Impl for the getters, while failures come back as the texts of Http.h. Default
 * limits are process-wide under a mutex and are copied into each client when it is built.
 */
#include "Http.h"

#include <curl/curl.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <mutex>
#include <string_view>
#include <utility>

#include "EventsWaiting.h"
#include "HttpAddress.h"
#include "PendingEvents.h"

namespace kx {

namespace {

// Guards gDefaultLimits, which any thread may set or read; each Impl copies it when built, so a
// later change reaches only clients built afterwards.
std::mutex gLimitsMutex;
HttpLimits gDefaultLimits;

// How often the owner's events run while a transfer is under way: often
// enough that a line from the exchange is taken well within 100 ms however
// long the server keeps us waiting.
constexpr auto kEventPeriod = std::chrono::milliseconds(20);

// Whole milliseconds as seconds for an operator's message; %g drops trailing zeros, so 60000 gives
// "60 s" and 1500 gives "1.5 s".
std::string SecondsText(std::chrono::milliseconds ms) {
  char text[32];
  std::snprintf(text, sizeof text, "%g s", static_cast<double>(ms.count()) / 1000.0);
  return text;
}

// Why a transfer failed, in the words that tell an operator most: the
// system's own for a refused or reset connection, ours for a time-out,
// the transfer library's for the rest (name look-up, TLS ...).
std::string TransferReason(CURLcode rc, CURL* h, const char* buffer, const HttpLimits& limits) {
  // The OS error of the last socket call, 0 when none is recorded; only the connect, send and
  // receive cases use it.
  long osErrno = 0;
  curl_easy_getinfo(h, CURLINFO_OS_ERRNO, &osErrno);
  switch (rc) {
    case CURLE_OPERATION_TIMEDOUT: {
      // A request that went out means the connect phase was over, so the total limit was the one
      // hit; otherwise the shorter of the two timers ran out: with 10 s and 60 s the text is "no
      // connection within 10 s".
      long sent = 0;
      curl_easy_getinfo(h, CURLINFO_REQUEST_SIZE, &sent);
      if (sent > 0) return "no answer within " + SecondsText(limits.totalTimeout);
      return "no connection within " + SecondsText(std::min(limits.connectTimeout, limits.totalTimeout));
    }
    case CURLE_COULDNT_CONNECT:
    case CURLE_SEND_ERROR:
    case CURLE_RECV_ERROR:
      // With no OS error recorded these cases fall through to the error buffer's text.
      if (osErrno != 0) return std::strerror(static_cast<int>(osErrno));
      break;
    case CURLE_COULDNT_RESOLVE_HOST:
      // The library's text names the host again.
      return curl_easy_strerror(rc);
    default:
      break;
  }
  // Transfer clears the buffer's first byte, so an empty buffer means the library wrote no detail
  // for this transfer and the generic text for the code is used.
  return buffer[0] ? buffer : curl_easy_strerror(rc);
}

// The function-local static runs the global init once per process, on first use; a failure is
// remembered, so later calls fail at once without retrying.
bool GlobalInit() {
  static const bool ok = curl_global_init(CURL_GLOBAL_DEFAULT) == CURLE_OK;
  return ok;
}

// Deleters that let unique_ptr release the library's handles and header lists with the library's
// own cleanup calls.
struct EasyDeleter {
  void operator()(CURL* h) const { curl_easy_cleanup(h); }
};
struct MultiDeleter {
  void operator()(CURLM* h) const { curl_multi_cleanup(h); }
};
struct ListDeleter {
  void operator()(curl_slist* l) const { curl_slist_free_all(l); }
};
using EasyPtr = std::unique_ptr<CURL, EasyDeleter>;
using MultiPtr = std::unique_ptr<CURLM, MultiDeleter>;
using ListPtr = std::unique_ptr<curl_slist, ListDeleter>;

// The header block as a list of lines; empty lines (the block's end) dropped.
// "Expect:" keeps curl from adding an Expect header of its own.
ListPtr HeaderList(std::string_view block) {
  curl_slist* list = nullptr;
  auto add = [&list](const std::string& line) {
    // On failure curl_slist_append returns null and leaves the old list as it was, so list still
    // holds what was built and is freed through out below.
    if (curl_slist* grown = curl_slist_append(list, line.c_str())) {
      list = grown;
      return true;
    }
    return false;
  };
  bool ok = true;
  // Splits at each CR LF, and a last line without one is still taken whole: "A: 1\r\n\r\nB: 2"
  // yields "A: 1" and "B: 2", the empty line skipped.
  while (ok && !block.empty()) {
    std::size_t end = block.find("\r\n");
    std::string_view line = block.substr(0, end);
    if (!line.empty()) ok = add(std::string(line));
    block.remove_prefix(end == std::string_view::npos ? block.size() : end + 2);
  }
  if (ok) ok = add("Expect:");
  ListPtr out(list);
  // On failure out frees the partial list and the caller gets null, which Prepare treats as a
  // failed preparation.
  return ok ? std::move(out) : nullptr;
}

}  // namespace

void SetDefaultHttpLimits(const HttpLimits& limits) {
  std::lock_guard lock(gLimitsMutex);
  gDefaultLimits = limits;
}

// Returns a copy, so no caller holds a reference into the shared value.
HttpLimits DefaultHttpLimits() {
  std::lock_guard lock(gLimitsMutex);
  return gDefaultLimits;
}

// State behind cHttp: the session handles, the parsed host, the request's header list, answer and
// error buffers, and the outcome the getters read after the request has ended.
struct cHttp::Impl {
  std::string agent;
  // Copied from the process defaults once, when the client is built; SetLimits changes only this
  // copy.
  HttpLimits limits = DefaultHttpLimits();

  // The session: opened on the first request and kept.
  MultiPtr multi;
  EasyPtr easy;
  // The connection: where requests go while RemoteHost stays the same.
  std::string remoteHost;
  bool secure = false;
  // Parsed form of remoteHost; it holds a value exactly when connectionOpen is true, until
  // CloseRemote clears both.
  std::optional<HostPort> target;
  std::string remoteAddress;
  bool connectionOpen = false;
  // The request under way.
  bool requestOpen = false;
  ListPtr headers;
  std::string answer;
  bool tooLarge = false;
  // Handed to the library with CURLOPT_ERRORBUFFER, which writes its message here, so it must live
  // as long as the easy handle uses it.
  char errorBuffer[CURL_ERROR_SIZE] = {};

  HttpOutcome outcome = HttpOutcome::None;
  long status = 0;
  std::string detail;

  // Appends each chunk until the total would pass maxAnswerBytes. With a 1,048,576 byte cap,
  // 1,048,000 bytes held and a 1,000 byte chunk, it sets tooLarge and returns 0, which makes the
  // library stop with a write error that GetDocumentByForm reports as too large.
  static size_t Write(char* data, size_t size, size_t count, void* self) {
    auto* impl = static_cast<Impl*>(self);
    size_t n = size * count;
    if (impl->answer.size() + n > impl->limits.maxAnswerBytes) {
      impl->tooLarge = true;
      return 0;  // ends the transfer with a write error
    }
    impl->answer.append(data, n);
    return n;
  }

  // Opens both handles once and keeps them for later requests; if either fails both are dropped,
  // so the pair is present or absent together.
  bool OpenSession() {
    if (multi && easy) return true;
    if (!GlobalInit()) return false;
    multi.reset(curl_multi_init());
    easy.reset(curl_easy_init());
    if (multi && easy) return true;
    easy.reset();
    multi.reset();
    return false;
  }

  bool Prepare(const std::string& path, const std::string& body, std::string_view headerBlock) {
    CURL* h = easy.get();
    // Every option is set again for each request, so nothing from the previous one carries over;
    // the header list must stay alive until EndRequest because the library reads it during the
    // transfer.
    curl_easy_reset(h);
    headers = HeaderList(headerBlock);
    // target holds a value here, since GetDocumentByForm returns before Prepare when the host
    // could not be parsed.
    std::string url = RequestUrl(secure, *target, path);
    // The same cap also goes to the library as its maximum file size, so the library's own size
    // check can end a long answer too.
    auto cap = static_cast<curl_off_t>(limits.maxAnswerBytes);
    bool ok = headers &&
              curl_easy_setopt(h, CURLOPT_URL, url.c_str()) == CURLE_OK &&
              curl_easy_setopt(h, CURLOPT_PROTOCOLS_STR, "http,https") == CURLE_OK &&
              curl_easy_setopt(h, CURLOPT_HTTP_VERSION, CURL_HTTP_VERSION_1_0) == CURLE_OK &&
              curl_easy_setopt(h, CURLOPT_PATH_AS_IS, 1L) == CURLE_OK &&
              curl_easy_setopt(h, CURLOPT_POST, 1L) == CURLE_OK &&
              curl_easy_setopt(h, CURLOPT_POSTFIELDSIZE_LARGE, static_cast<curl_off_t>(body.size())) == CURLE_OK &&
              curl_easy_setopt(h, CURLOPT_POSTFIELDS, body.data()) == CURLE_OK &&
              curl_easy_setopt(h, CURLOPT_USERAGENT, agent.c_str()) == CURLE_OK &&
              curl_easy_setopt(h, CURLOPT_HTTPHEADER, headers.get()) == CURLE_OK &&
              curl_easy_setopt(h, CURLOPT_SSL_VERIFYPEER, 1L) == CURLE_OK &&
              curl_easy_setopt(h, CURLOPT_SSL_VERIFYHOST, 2L) == CURLE_OK &&
              curl_easy_setopt(h, CURLOPT_NOSIGNAL, 1L) == CURLE_OK &&
              curl_easy_setopt(h, CURLOPT_CONNECTTIMEOUT_MS, static_cast<long>(limits.connectTimeout.count())) == CURLE_OK &&
              curl_easy_setopt(h, CURLOPT_TIMEOUT_MS, static_cast<long>(limits.totalTimeout.count())) == CURLE_OK &&
              curl_easy_setopt(h, CURLOPT_MAXFILESIZE_LARGE, cap) == CURLE_OK &&
              curl_easy_setopt(h, CURLOPT_WRITEFUNCTION, &Impl::Write) == CURLE_OK &&
              curl_easy_setopt(h, CURLOPT_WRITEDATA, this) == CURLE_OK &&
              curl_easy_setopt(h, CURLOPT_ERRORBUFFER, errorBuffer) == CURLE_OK;
    // GetDocumentByForm keeps this text instead of asking TransferReason.
    if (!ok) detail = "the request could not be prepared";
    return ok;
  }

  // Runs the transfer to its end, letting the owner's events run meanwhile.
  CURLcode Transfer() {
    using Clock = std::chrono::steady_clock;
    // Cleared first so the answer, the size flag and the error text all belong to this request
    // alone.
    answer.clear();
    tooLarge = false;
    errorBuffer[0] = '\0';
    // A failed add leaves requestOpen false, so EndRequest does not remove a handle that was never
    // added.
    if (curl_multi_add_handle(multi.get(), easy.get()) != CURLM_OK) return CURLE_FAILED_INIT;
    requestOpen = true;
    CURLcode result = CURLE_FAILED_INIT;
    auto nextEvents = Clock::now() + kEventPeriod;
    for (;;) {
      int running = 0;
      if (curl_multi_perform(multi.get(), &running) != CURLM_OK) break;
      int queued = 0;
      // Only a CURLMSG_DONE message carries the transfer's final code; without one the result
      // stays CURLE_FAILED_INIT.
      if (CURLMsg* msg = curl_multi_info_read(multi.get(), &queued); msg && msg->msg == CURLMSG_DONE) {
        result = msg->data.result;
        break;
      }
      if (running == 0) break;
      // Never sleeps past the next turn of the events, and a link's
      // notification ends the sleep at once: a burst from the exchange
      // goes on at its own pace.
      const auto wait = std::chrono::ceil<std::chrono::milliseconds>(nextEvents - Clock::now());
      // A negative descriptor means there is nothing to watch, and the poll then waits on the
      // transfer alone.
      curl_waitfd waiting{EventsWaitingFd(), CURL_WAIT_POLLIN, 0};
      const unsigned extra = waiting.fd >= 0 ? 1 : 0;
      // The time-out is what is left until the next events turn, at least 0: with a 20 ms period
      // and 7 ms spent it waits at most 13 ms.
      if (curl_multi_poll(multi.get(), extra ? &waiting : nullptr, extra,
                          static_cast<int>(std::max<long long>(wait.count(), 0)), nullptr) != CURLM_OK)
        break;
      const bool woken = extra && (waiting.revents & CURL_WAIT_POLLIN);
      if (woken) ClearEventsWaiting();  // before the events, which may raise it again
      // Events run when woken or when the period has passed, and the next turn is timed from when
      // they finish.
      if (woken || Clock::now() >= nextEvents) {
        RunPendingEventsHook();
        nextEvents = Clock::now() + kEventPeriod;
      }
    }
    return result;
  }

  // Takes the easy handle out of the multi handle so the next request can add it again, and frees
  // the finished request's header list.
  void EndRequest() {
    if (requestOpen) curl_multi_remove_handle(multi.get(), easy.get());
    requestOpen = false;
    headers.reset();
  }
};

cHttp::cHttp(std::string agent) : impl_(std::make_unique<Impl>()) { impl_->agent = std::move(agent); }

// Closing everything here means no library handle outlives the client.
cHttp::~cHttp() { CloseRemote(); }

std::string cHttp::GetDocumentByForm(const std::string& host, const std::string& path,
                                     const std::string& body,
                                     const std::optional<std::string>& headers, bool secure) {
  Impl& d = *impl_;
  // Any request left under way is ended first, and the outcome starts as NoAnswer, so every early
  // return below reports no answer.
  CloseRequest();
  d.outcome = HttpOutcome::NoAnswer;
  d.status = 0;
  d.detail.clear();
  d.remoteAddress.clear();

  if (!d.OpenSession()) {
    d.detail = "the transfer library could not start";
    return kHttpSessionError;
  }
  // With the same host and scheme and a usable target, the parsed target is reused as it is.
  if (!d.connectionOpen || d.remoteHost != host || d.secure != secure) {
    d.remoteHost = host;
    d.secure = secure;
    d.target = ParseHostPort(host);
    d.connectionOpen = d.target.has_value();
  }
  if (d.connectionOpen)
    d.remoteAddress = d.target->name + ":" + std::to_string(d.target->port ? d.target->port : secure ? 443 : 80);
  RunPendingEventsHook();
  if (!d.connectionOpen) {
    d.detail = "no usable host name and port in \"" + host + "\"";
    return kHttpConnectError;
  }
  // Without caller headers the body goes out as a url-encoded form.
  bool prepared = d.Prepare(path, body, headers.value_or("Content-Type: application/x-www-form-urlencoded\r\n"));
  RunPendingEventsHook();
  CURLcode rc = prepared ? d.Transfer() : CURLE_FAILED_INIT;

  long status = 0;
  // Status stays 0 when no answer line arrived, which the classification below relies on.
  if (prepared) curl_easy_getinfo(d.easy.get(), CURLINFO_RESPONSE_CODE, &status);
  d.status = status;
  // The reason is worked out for every failure unless Prepare already wrote its own; after an
  // answer it is cleared again.
  if (d.detail.empty()) d.detail = TransferReason(rc, d.easy.get(), d.errorBuffer, d.limits);
  std::string result;
  // CURLE_OK is an answer whatever the HTTP status; the write callback's cap or the library's size
  // check means too large; a status seen without a time-out means the server cut the body short;
  // everything else, time-outs included, stays NoAnswer.
  if (rc == CURLE_OK) {
    d.outcome = HttpOutcome::Answered;
    d.detail.clear();
    // The answer is moved out, so CloseRequest below finds the buffer empty.
    result = std::move(d.answer);
  } else if (d.tooLarge || rc == CURLE_FILESIZE_EXCEEDED) {
    d.outcome = HttpOutcome::BadAnswer;
    d.detail = "the answer is longer than " + std::to_string(d.limits.maxAnswerBytes) + " bytes";
    result = kHttpAnswerTooLarge + path;
  } else if (status > 0 && rc != CURLE_OPERATION_TIMEDOUT) {
    d.outcome = HttpOutcome::BadAnswer;
    result = kHttpAnswerCut + path;
  } else {
    result = kHttpRequestError + path;
  }
  // Ending the request here frees the easy handle again before the result goes back.
  CloseRequest();
  return result;
}

// shrink_to_fit gives back the memory of a large answer instead of keeping it until the next
// request.
void cHttp::CloseRequest() {
  impl_->EndRequest();
  impl_->answer.clear();
  impl_->answer.shrink_to_fit();
}

// Dropping the handles also drops any connection the library kept, so the next request opens a new
// session; outcome, status, detail and remote address are left as they were.
void cHttp::CloseRemote() {
  CloseRequest();
  Impl& d = *impl_;
  d.easy.reset();
  d.multi.reset();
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
