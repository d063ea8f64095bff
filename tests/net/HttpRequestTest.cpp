/*
 * Checks the exact bytes an upload puts on the wire and how the answer and the client's remote
 * host are handled. ExpectedRequest builds the whole HTTP/1.0 request with headers in a fixed
 * order and FormBody one BACA part plus the closing boundary, so each request can be compared byte
 * for byte. Further tests cover moving between servers, URL-encoded forms through cHttp and the
 * pending-events hook running while an answer is held back.
 */
#include <gtest/gtest.h>

#include "HttpFormData.h"
#include "PendingEvents.h"
#include "TestHttpServer.h"

namespace kx {
namespace {

using namespace std::chrono_literals;
using test::HttpReply;
using test::TestHttpServer;

const std::string kBoundary = "--BGJIRJ--QQDJJBME--IKEBMW--GURCWL-HEJPHHZA--";
const std::string kScript = "/_uploadrec.php";

std::string Line(const std::string& request) { return request.substr(0, request.find("\r\n")); }
std::string Body(const std::string& request) { return request.substr(request.find("\r\n\r\n") + 4); }

// The whole upload request as it must reach the server.
std::string ExpectedRequest(uint16_t port, const std::string& path, const std::string& body) {
  return "POST " + path + " HTTP/1.0\r\n" +
         "Host: 127.0.0.1:" + std::to_string(port) + "\r\n" +
         "User-Agent: Torvex\r\n"
         "Content-Type: multipart/form-data; boundary=" + kBoundary + "\r\n" +
         "Accept: */*\r\n" +
         "Content-Length: " + std::to_string(body.size()) + "\r\n" +
         "\r\n" + body;
}

std::string FormBody(const std::string& value) {
  return "--" + kBoundary + "\r\n" + "Content-Disposition: form-data; name=\"BACA\"\r\n" + "\r\n" + value +
         "\r\n" + "--" + kBoundary + "--\r\n";
}

class HttpRequest : public ::testing::Test {
 protected:
  void SetUp() override { SetDefaultHttpLimits({2s, 5s, 1 << 20}); }
  void TearDown() override { SetDefaultHttpLimits({}); }

  test::ProxyEnv direct_;
};

TEST_F(HttpRequest, PostsTheFormByteForByteAndReturnsTheAnswer) {
  const std::string answer = "{\"ID\":7,\"Keterangan\":\"Caf\xE9\"}";
  TestHttpServer server({.body = answer});
  cHttpFormData http("Torvex");
  http.DataReset();
  // Outer blanks are trimmed while the inner runs of spaces are kept, as the expected body below
  // shows.
  http.DataAdd("BACA", "  12/05/24 10:31  201  01 0215551234   00:02:15 ");
  EXPECT_EQ(http.GetDocument(server.Address(), kScript), answer);
  EXPECT_EQ(http.LastOutcome(), HttpOutcome::Answered);
  EXPECT_EQ(http.LastStatus(), 200);
  EXPECT_EQ(http.RemoteHost(), server.Address());
  // CloseRemote forgets the host; RemoteHost is then empty.
  http.CloseRemote();
  EXPECT_EQ(http.RemoteHost(), "");

  ASSERT_EQ(server.RequestCount(), 1u);
  EXPECT_EQ(server.Requests()[0],
            ExpectedRequest(server.Port(), kScript, FormBody("12/05/24 10:31  201  01 0215551234   00:02:15")));
}

TEST_F(HttpRequest, EightBitValueAndEmptyFormGoOutUnchanged) {
  TestHttpServer server({.body = "{}"});
  std::string bytes;
  // All 256 byte values, NUL, CR and LF included, must reach the server unchanged; the " x" and "y
  // " ends show only the outer blanks go.
  for (int c = 0; c < 256; ++c) bytes += static_cast<char>(c);
  cHttpFormData http("Torvex");
  http.DataAdd("BACA", " x" + bytes + "y ");
  EXPECT_EQ(http.GetDocument(server.Address(), kScript), "{}");
  http.DataReset();
  EXPECT_EQ(http.GetDocument(server.Address(), kScript), "{}");

  ASSERT_EQ(server.RequestCount(), 2u);
  EXPECT_EQ(server.Requests()[0], ExpectedRequest(server.Port(), kScript, FormBody("x" + bytes + "y")));
  // An empty form still sends a body of only the closing boundary line.
  EXPECT_EQ(Body(server.Requests()[1]), "--" + kBoundary + "--\r\n");
}

TEST_F(HttpRequest, FormStaysCollectedAndTheClientMovesBetweenHosts) {
  TestHttpServer first({.body = "{\"n\":1}"});
  TestHttpServer second({.body = "{\"n\":2}"});
  cHttpFormData http("Torvex");
  http.DataAdd("BACA", "same line");
  EXPECT_EQ(http.GetDocument(first.Address(), kScript), "{\"n\":1}");
  EXPECT_EQ(http.GetDocument("http://" + second.Address() + "/dir", kScript), "{\"n\":2}");
  EXPECT_EQ(http.RemoteHost(), second.Address());
  http.CloseRemote();
  EXPECT_EQ(http.GetDocument(first.Address(), kScript), "{\"n\":1}");

  ASSERT_EQ(first.RequestCount(), 2u);
  ASSERT_EQ(second.RequestCount(), 1u);
  EXPECT_EQ(Line(second.Requests()[0]), "POST /dir/_uploadrec.php HTTP/1.0");
  EXPECT_EQ(Body(second.Requests()[0]), FormBody("same line"));
  // The form is not cleared by sending: a later post to the first server carries identical bytes.
  EXPECT_EQ(first.Requests()[1], first.Requests()[0]);
}

TEST_F(HttpRequest, WithoutHeaderBlockTheFormIsSentUrlEncoded) {
  TestHttpServer server({.body = "ok"});
  cHttp http("Torvex");
  // Without a multipart header block, the given string is the body and is sent as
  // application/x-www-form-urlencoded.
  EXPECT_EQ(http.GetDocumentByForm(server.Address(), "/x.php", "a=1&b=2"), "ok");
  ASSERT_EQ(server.RequestCount(), 1u);
  const std::string request = server.Requests()[0];
  EXPECT_NE(request.find("\r\nContent-Type: application/x-www-form-urlencoded\r\n"), std::string::npos);
  EXPECT_EQ(Body(request), "a=1&b=2");
}

TEST_F(HttpRequest, PendingEventsRunThroughoutASlowAnswer) {
  TestHttpServer server({.body = "{\"slow\":true}", .holdUntilReleased = true});
  int beforeRequest = 0, duringAnswer = 0;
  // The hook runs repeatedly while GetDocument waits; it counts calls before the request arrives
  // and releases the held answer on the third call after it, so the answer can only come if the
  // hook keeps running. The previous hook is put back before any check.
  auto previous = SetPendingEventsHook([&] {
    if (server.RequestCount() == 0) {
      ++beforeRequest;
    } else if (++duringAnswer == 3) {
      server.Release();  // the answer comes only because the hook kept running
    }
  });
  cHttpFormData http("Torvex");
  http.DataAdd("BACA", "line");
  std::string answer = http.GetDocument(server.Address(), kScript);
  SetPendingEventsHook(previous);
  EXPECT_EQ(answer, "{\"slow\":true}");
  EXPECT_GE(beforeRequest, 2);
  EXPECT_GE(duringAnswer, 3);
}

}  // namespace
}  // namespace kx
