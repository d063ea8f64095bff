// Proxies from the environment (http_proxy, https_proxy), as libcurl takes
// them; on Windows the system's proxy settings apply instead.
#include <gtest/gtest.h>

#include "HttpFormData.h"
#include "TestHttpServer.h"

namespace kx {
namespace {

using namespace std::chrono_literals;
using test::TestHttpServer;

const std::string kBoundary = "--BGJIRJ--QQDJJBME--IKEBMW--GURCWL-HEJPHHZA--";
const std::string kScript = "/_uploadrec.php";

// Line is the request line up to the first CRLF; Body is everything after the blank line ending
// the headers.
std::string Line(const std::string& request) { return request.substr(0, request.find("\r\n")); }
std::string Body(const std::string& request) { return request.substr(request.find("\r\n\r\n") + 4); }

std::string FormBody(const std::string& value) {
  return "--" + kBoundary + "\r\n" + "Content-Disposition: form-data; name=\"BACA\"\r\n" + "\r\n" + value +
         "\r\n" + "--" + kBoundary + "--\r\n";
}

class HttpProxy : public ::testing::Test {
 protected:
  void SetUp() override { SetDefaultHttpLimits({2s, 5s, 1 << 20}); }
  void TearDown() override { SetDefaultHttpLimits({}); }

  test::ProxyEnv direct_;
};

// A proxy from the environment sees the whole target, which shows how each
// address form is taken apart without any name being looked up.
TEST_F(HttpProxy, AddressFormsReachTheRightHostPortAndPathThroughTheProxy) {
  // The test server plays the proxy; it records each request and answers with "{}".
  TestHttpServer proxy({.body = "{}"});
  // While viaProxy lives, requests go to the proxy, which sees the full target.
  test::ProxyEnv viaProxy("http://" + proxy.Address());
  struct Case {
    std::string address, requestLine;
  } cases[] = {
      {"kx.invalid", "POST http://kx.invalid/_uploadrec.php HTTP/1.0"},
      {"http://kx.invalid", "POST http://kx.invalid/_uploadrec.php HTTP/1.0"},
      {"HTTP://kx.invalid/dir", "POST http://kx.invalid/dir/_uploadrec.php HTTP/1.0"},
      {"hTtP://kx.invalid/a/b", "POST http://kx.invalid/a/b/_uploadrec.php HTTP/1.0"},
      {"kx.invalid:8080/app", "POST http://kx.invalid:8080/app/_uploadrec.php HTTP/1.0"},
      {"[::1]:8080", "POST http://[::1]:8080/_uploadrec.php HTTP/1.0"},
      {"kx.invalid/my dir/../x", "POST http://kx.invalid/my%20dir/../x/_uploadrec.php HTTP/1.0"},
      {"HTTPS://kx.invalid/dir", "CONNECT kx.invalid:443 HTTP/1.1"},
      {"https://kx.invalid:8443", "CONNECT kx.invalid:8443 HTTP/1.1"},
  };
  for (const auto& c : cases) {
    std::size_t before = proxy.RequestCount();
    cHttpFormData http("Torvex");
    http.DataAdd("BACA", "line");
    // The answer text is ignored; the request is read back from the proxy.
    http.GetDocument(c.address, kScript);
    ASSERT_EQ(proxy.RequestCount(), before + 1) << c.address;
    const std::string request = proxy.Requests().back();
    EXPECT_EQ(Line(request), c.requestLine) << c.address;
    // Only the POST cases get their answer through the proxy; after a CONNECT no upload answer
    // arrives, so the outcome is NoAnswer.
    if (c.requestLine.starts_with("POST")) {
      EXPECT_EQ(http.LastOutcome(), HttpOutcome::Answered) << c.address;
      EXPECT_EQ(Body(request), FormBody("line")) << c.address;
    } else {
      EXPECT_EQ(http.LastOutcome(), HttpOutcome::NoAnswer) << c.address;
    }
  }
}

}  // namespace
}  // namespace kx
