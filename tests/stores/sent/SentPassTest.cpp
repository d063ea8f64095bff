// The upload pass of the received lines through the real upload.
#include <gtest/gtest.h>

#include <chrono>

#include "ExchangeStandIn.h"
#include "Http.h"
#include "SentTestSupport.h"
#include "TempHome.h"
#include "TestHttpServer.h"
#include "basRead.h"
#include "basSent.h"

namespace kx {
namespace {

using namespace std::chrono_literals;
using test::HttpReply;
using test::TestHttpServer;

std::vector<std::string> Reports(const basRead& read) {
  std::vector<std::string> out;
  for (int r = 1; r <= read.LastRec(); ++r)
    out.push_back(std::get<std::string>(read.ValueAt(r, read.FieldIndex("LASTERROR"))));
  return out;
}

class SentPass : public ::testing::Test {
 protected:
  void SetUp() override {
    SetDefaultHttpLimits({2s, 300ms, 1 << 20});
    for (int i = 1; i <= 5; ++i) read.AcceptLine("31/05/24 08:1" + std::to_string(i) + " 201 01 1234 00:01:05");
    read.SetUploader(&sent);
  }
  void TearDown() override { SetDefaultHttpLimits({}); }

  test::TempHome home;
  test::ProxyEnv direct;
  basRead read;  // no uploader yet: the lines stay pending
  basSent sent;
};

// A server that gives no answer costs one attempt per pass, not one per
// line; the lines not tried keep their reports, and the next pass tries again.
TEST_F(SentPass, NoAnswerEndsThePassAfterOneAttempt) {
  TestHttpServer silent(test::SilentReply());
  struct Case {
    const char* name;
    std::string address;
    bool counted;  // the server sees the attempts
  } cases[] = {{"server down", "127.0.0.1:" + std::to_string(test::ClosedPort()), false},
               {"server silent", silent.Address(), true}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    sent.cHttpLokasi = c.address;
    const std::size_t seen = silent.RequestCount();
    for (int pass = 1; pass <= 2; ++pass) {
      read.SendData();
      EXPECT_FALSE(read.lOnProcess());
      ASSERT_EQ(read.LastRec(), 5);
      std::vector<std::string> reports = Reports(read);
      EXPECT_NE(reports[0], "");
      EXPECT_EQ(reports[1], "");  // never tried
      EXPECT_EQ(reports[4], "");
      if (c.counted) {
        EXPECT_EQ(silent.RequestCount(), seen + pass);
      }
    }
    read.GoTo(1);
    read.FieldPut("LASTERROR", "");
    read.Commit();
  }
}

// Refusals do not stop the pass: every line is tried and keeps its report.
TEST_F(SentPass, RefusedLinesStayAndAcceptedOnesGo) {
  TestHttpServer server({.body = "ERROR: not a call"});
  sent.cHttpLokasi = server.Address();
  read.SendData();
  EXPECT_EQ(server.RequestCount(), 5u);
  ASSERT_EQ(read.LastRec(), 5);
  for (const auto& report : Reports(read)) EXPECT_EQ(report.substr(19), "\r\nERROR: not a call\r\nERROR: not a call");

  server.SetReply({.body = test::kExampleAnswer});
  read.SendData();
  EXPECT_EQ(read.LastRec(), 0);
  EXPECT_EQ(sent.LastRec(), 5);
  ASSERT_EQ(server.RequestCount(), 10u);
  EXPECT_EQ(test::RequestBody(server.Requests()[9]), test::FormBody("31/05/24 08:15 201 01 1234 00:01:05"));
}

}  // namespace
}  // namespace kx
