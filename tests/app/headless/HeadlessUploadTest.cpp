// kx-pabx --headless against upload servers that fail: the exchange is
// never held up by them, and the output says why each upload failed.
#include <gtest/gtest.h>
#include <signal.h>

#include <algorithm>

#include "ExchangeStandIn.h"
#include "PendingJournal.h"
#include "RunningChild.h"
#include "TempHome.h"
#include "TestHttpServer.h"

namespace kx {
namespace {

using namespace std::chrono_literals;
using test::HttpReply;

const std::filesystem::path kProgram = KX_PABX_PROGRAM;
const std::filesystem::path kService = KX_PABXD_PROGRAM;

class HeadlessUpload : public ::testing::Test {
 protected:
  void SetUp() override { ::setenv("KXPABX_RETRY_MS", "200", 1); }
  void TearDown() override { ::unsetenv("KXPABX_RETRY_MS"); }

  test::RunningChild Start(const std::string& http, const std::filesystem::path& program = kProgram) {
    return test::RunningChild(program, {"--headless", "--tcp", exchange.kAddress, "--tcp-port",
                                         std::to_string(exchange.Port()), "--http", http});
  }
  static bool Has(const std::vector<std::string>& lines, const std::string& line) {
    return std::find(lines.begin(), lines.end(), line) != lines.end();
  }
  static std::vector<std::string> Journal() {
    std::vector<std::string> lines;
    if (auto journal = PendingJournal::Open(PendingJournal::DefaultPath()))
      for (const auto& e : journal->Load()) lines.push_back(e.line);
    return lines;
  }
  static std::string Line(int n) { return "31/05/24 10:0" + std::to_string(n) + " 201 01 0215551234 00:01:05"; }

  test::TempHome home;
  test::ProxyEnv direct;
  test::ExchangeStandIn exchange{"QWKTNZR"};  // the password a fresh hive gives
};

// The server takes the connection and never answers (its time-out is a
// minute): the lines behind the stuck one are still taken and journaled,
// by the window program's headless mode and by the service alike.
TEST_F(HeadlessUpload, SilentServerDoesNotHoldUpTheExchange) {
  int logins = 0;
  for (const auto& program : {kProgram, kService}) {
    SCOPED_TRACE(program.filename().string());
    test::TempHome fresh;
    test::TestHttpServer silent({.behaviour = HttpReply::Behaviour::NeverAnswer, .body = {}});
    auto child = Start(silent.Address(), program);
    ASSERT_TRUE(exchange.WaitForLogins(++logins)) << child.Err();
    ASSERT_TRUE(exchange.SendLine(Line(0)));
    ASSERT_TRUE(silent.WaitForRequests(1, 10s)) << child.Err();
    for (int n = 1; n <= 4; ++n) {
      ASSERT_TRUE(exchange.SendLine(Line(n)));
      ASSERT_TRUE(child.WaitForOutput([&](const auto& lines) { return Has(lines, "accepted: " + Line(n)); }, 5s))
          << "line " << n << " not taken while the upload waits";
    }
    EXPECT_EQ(silent.RequestCount(), 1u);
    child.Signal(SIGKILL);
    child.Wait();
    EXPECT_EQ(Journal(), (std::vector<std::string>{Line(0), Line(1), Line(2), Line(3), Line(4)}));
    exchange.Drop();
  }
}

// Each failure is told with its reason and the server's address, and the
// line stays pending.
TEST_F(HeadlessUpload, FailuresTellTheReasonAndTheAddress) {
  test::TestHttpServer server;
  const std::string closed = "127.0.0.1:" + std::to_string(test::ClosedPort());
  const struct {
    const char* name;
    std::string http;
    HttpReply reply;
    std::string told;
  } cases[] = {
      {"refused", closed, {}, "Connection refused: " + closed},
      {"reset", server.Address(), {.behaviour = HttpReply::Behaviour::Reset, .body = {}},
       "Connection reset by peer: " + server.Address()},
      {"503 with a JSON object", server.Address(),
       {.status = 503, .reason = "Service Unavailable", .body = R"({"error":"database down"})"},
       "HTTP status 503: " + server.Address()},
  };
  int logins = 0;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    test::TempHome fresh;
    server.SetReply(c.reply);
    auto child = Start(c.http);
    ASSERT_TRUE(exchange.WaitForLogins(++logins)) << child.Err();
    ASSERT_TRUE(exchange.SendLine(Line(1)));
    const std::string expected = "upload failed: " + c.told + ": " + Line(1);
    ASSERT_TRUE(child.WaitForOutput([&](const auto& lines) { return Has(lines, expected); }, 10s))
        << child.Err() << [&] {
             std::string out;
             for (const auto& l : child.OutLines()) out += l + "\n";
             return out;
           }();
    child.Signal(SIGTERM);
    EXPECT_EQ(test::DescribeStatus(child.Wait()), "exit 0");
    EXPECT_EQ(Journal(), std::vector<std::string>{Line(1)});
    EXPECT_FALSE(Has(child.OutLines(), "uploaded: ID 0: " + Line(1)));
    exchange.Drop();
  }
}

}  // namespace
}  // namespace kx
