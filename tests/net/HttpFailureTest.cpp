/*
 * Tests each way an upload through cHttpFormData can fail: unusable addresses, refused or
 * unresolvable hosts, a silent server, answers cut short or too large, an error status page, and
 * HTTPS to a plain server. Post resets the form, adds one line and calls GetDocument; tests then
 * check the returned text together with LastOutcome, LastStatus and ErrorDetail. SetUp installs
 * default limits of two time limits and a 1 << 20 byte answer cap, TearDown puts back an empty
 * limit set, and direct_ is a ProxyEnv built with no proxy.
 */
#include <gtest/gtest.h>

#include "HttpFormData.h"
#include "RefusingPort.h"
#include "TestHttpServer.h"

namespace kx {
namespace {

using namespace std::chrono_literals;
using test::HttpReply;
using test::RefusingPort;
using test::TestHttpServer;

const std::string kScript = "/_uploadrec.php";
// Failure texts end with CRLF and the path that was requested.
const std::string kRequestError =
    "HTTP: Request error (Possible script php error or missing php document)\r\n/_uploadrec.php";

class HttpFailure : public ::testing::Test {
 protected:
  void SetUp() override { SetDefaultHttpLimits({2s, 5s, 1 << 20}); }
  void TearDown() override { SetDefaultHttpLimits({}); }

  // Posts one line and returns the result text.
  std::string Post(const std::string& address) {
    http_.DataReset();
    http_.DataAdd("BACA", "12/05/24 10:31 201 0215551234");
    return http_.GetDocument(address, kScript);
  }

  test::ProxyEnv direct_;
  cHttpFormData http_{"Torvex"};
};

TEST_F(HttpFailure, UnusableHostGivesConnectError) {
  // Empty, path-only and scheme-only addresses, ports that are zero, out of range, missing or not
  // digits, other schemes, user info, a space, a non-ASCII byte and an unclosed bracket all give
  // "HTTP: Connect error" with NoAnswer.
  for (const char* address : {"", "/dir", "http://", "kx.invalid:0", "kx.invalid:65536", "kx.invalid:",
                              "kx.invalid:8o", "ftp://kx.invalid/x", "user@kx.invalid", "kx invalid",
                              "k\xE9.invalid", "[::1"}) {
    EXPECT_EQ(Post(address), "HTTP: Connect error") << address;
    EXPECT_EQ(http_.LastOutcome(), HttpOutcome::NoAnswer) << address;
  }
}

TEST_F(HttpFailure, NoServerGivesRequestError) {
  RefusingPort refused;
  struct Case {
    std::string address, path;
  } cases[] = {
      {refused.Address(), kScript},
      {"kx-upload.invalid/dir", "/dir" + kScript},  // the name does not resolve
  };
  for (const auto& c : cases) {
    EXPECT_EQ(Post(c.address),
              "HTTP: Request error (Possible script php error or missing php document)\r\n" + c.path)
        << c.address;
    EXPECT_EQ(http_.LastOutcome(), HttpOutcome::NoAnswer) << c.address;
    // Status 0 means no HTTP status line arrived; ErrorDetail still says why.
    EXPECT_EQ(http_.LastStatus(), 0) << c.address;
    EXPECT_FALSE(http_.ErrorDetail().empty()) << c.address;
  }
}

TEST_F(HttpFailure, SilentServerTimesOut) {
  HttpReply silent;
  silent.behaviour = HttpReply::Behaviour::NeverAnswer;
  TestHttpServer server(silent);
  // The shorter second limit makes the silent server fail well inside the 5 s bound checked below.
  http_.SetLimits({1s, 300ms, 1 << 20});
  auto start = std::chrono::steady_clock::now();
  EXPECT_EQ(Post(server.Address()), kRequestError);
  EXPECT_LT(std::chrono::steady_clock::now() - start, 5s);
  EXPECT_EQ(http_.LastOutcome(), HttpOutcome::NoAnswer);
  EXPECT_EQ(server.RequestCount(), 1u);
}

TEST_F(HttpFailure, AnswerCutShortIsAFailureNotATruncatedAnswer) {
  // The server sends status 200, then closes partway through 1000 body bytes: BadAnswer, not the
  // bytes received so far.
  TestHttpServer server({.behaviour = HttpReply::Behaviour::CloseMidAnswer, .body = std::string(1000, 'j')});
  EXPECT_EQ(Post(server.Address()), "HTTP: Answer cut short by the server\r\n" + kScript);
  EXPECT_EQ(http_.LastOutcome(), HttpOutcome::BadAnswer);
  EXPECT_EQ(http_.LastStatus(), 200);
}

TEST_F(HttpFailure, ErrorStatusPageIsReturnedAsTheAnswer) {
  const std::string page = "<html><body><h1>500 Internal Server Error</h1></body></html>";
  TestHttpServer server(
      {.status = 500, .reason = "Internal Server Error", .headers = {"Content-Type: text/html"}, .body = page});
  // A 500 page comes back as the answer itself with Answered; only LastStatus tells it apart.
  EXPECT_EQ(Post(server.Address()), page);
  EXPECT_EQ(http_.LastOutcome(), HttpOutcome::Answered);
  EXPECT_EQ(http_.LastStatus(), 500);
}

TEST_F(HttpFailure, AnswerOverTheCapIsAFailure) {
  struct Case {
    std::size_t cap, size;
    bool contentLength, fits;
  } cases[] = {
      {1 << 20, 3 << 20, true, false},
      {1 << 20, 3 << 20, false, false},
      {1000, 1000, false, true},
      {1000, 1001, false, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << c.size << " bytes, cap " << c.cap << ", length " << c.contentLength);
    TestHttpServer server({.body = std::string(c.size, 'x'), .contentLength = c.contentLength});
    http_.SetLimits({2s, 5s, c.cap});
    std::string result = Post(server.Address());
    if (c.fits) {
      EXPECT_EQ(result, std::string(c.size, 'x'));
      EXPECT_EQ(http_.LastOutcome(), HttpOutcome::Answered);
    } else {
      EXPECT_EQ(result, "HTTP: Answer too large\r\n" + kScript);
      EXPECT_EQ(http_.LastOutcome(), HttpOutcome::BadAnswer);
    }
  }
}

TEST_F(HttpFailure, HttpsToAPlainServerFailsInsteadOfPostingInTheClear) {
  TestHttpServer server({.body = "{}"});
  EXPECT_EQ(Post("HTTPS://" + server.Address()), kRequestError);
  EXPECT_EQ(http_.LastOutcome(), HttpOutcome::NoAnswer);
  ASSERT_EQ(server.RequestCount(), 1u);
  const std::string seen = server.Requests()[0];
  // 0x16 starts a TLS handshake record; the absence of the field name and of POST shows the form
  // was never sent in plain text.
  EXPECT_EQ(seen[0], '\x16');  // a TLS handshake record
  EXPECT_EQ(seen.find("BACA"), std::string::npos);
  EXPECT_EQ(seen.find("POST"), std::string::npos);
}

}  // namespace
}  // namespace kx
