// One line up to a test server on 127.0.0.1, and what the store makes of
// each kind of answer.
#include <gtest/gtest.h>

#include <chrono>

#include "ClientTexts.h"
#include "ExchangeStandIn.h"
#include "Http.h"
#include "JSONParser.h"
#include "SentTestSupport.h"
#include "TempHome.h"
#include "TestHttpServer.h"
#include "basSent.h"

namespace kx {
namespace {

using namespace std::chrono_literals;
using Outcome = LineUploader::Outcome;
using test::HttpReply;
using test::TestHttpServer;

// Each test builds a fresh fixture, so the basSent store starts empty. The tests count records
// from 1 and expect LastRec 0 when nothing was stored.
class SentUpload : public ::testing::Test {
 protected:
  // The third limit, 1 << 20 = 1048576 bytes, is the answer size the huge-answer case exceeds. The
  // failure test shortens both time limits to 300 ms for the cases that hang.
  void SetUp() override { SetDefaultHttpLimits({2s, 5s, 1 << 20}); }
  // Back to the defaults, so later tests do not inherit these limits.
  void TearDown() override { SetDefaultHttpLimits({}); }

  // Both helpers read the current record. SendData leaves that on the newly appended record, as
  // the RecNo checks show.
  std::string Text(const char* field) { return sent.FieldGetString(field); }
  double Number(const char* field) { return sent.FieldGetNumber(field); }

  test::TempHome home;
  test::ProxyEnv direct;
  basSent sent;
};

// One client serves the lines of a pass: failures in between (the
// connection reset, an error status) leave nothing behind for the next
// line, and each request carries its own line only.
TEST_F(SentUpload, LinesOfOnePassEachGoAloneThroughFailuresInBetween) {
  // A minimal object is enough for a record; each Accepted step below appends one.
  const std::string record = R"({"ID":5,"Jam":"08:15"})";
  TestHttpServer server({.body = record});
  sent.cHttpLokasi = server.Address();
  // The reply the server gives before each line, and the outcome Upload must return for it.
  const struct {
    HttpReply reply;
    Outcome outcome;
  } steps[] = {
      {{.body = record}, Outcome::Accepted},
      {{.behaviour = HttpReply::Behaviour::Reset, .body = {}}, Outcome::NoAnswer},
      {{.body = record}, Outcome::Accepted},
      {{.status = 503, .reason = "Service Unavailable", .body = record}, Outcome::Refused},
      {{.body = record}, Outcome::Accepted},
  };
  for (std::size_t i = 0; i < std::size(steps); ++i) {
    server.SetReply(steps[i].reply);
    // The minute digit follows the step (08:10 to 08:14), so each request body can only match its
    // own line.
    const std::string line = "31/05/24 08:1" + std::to_string(i) + " 201 01 1234 00:01:05";
    std::string report;
    EXPECT_EQ(sent.Upload(line, report), steps[i].outcome) << i << report;
    // Every step, the reset and the 503 included, reaches the server exactly once.
    ASSERT_EQ(server.RequestCount(), i + 1);
    EXPECT_EQ(test::RequestBody(server.Requests()[i]), test::FormBody(line)) << i;
  }
  // Three records after the pass, one per Accepted step (0, 2 and 4). The reset and the 503 leave
  // none.
  sent.PassEnded();
  EXPECT_EQ(sent.LastRec(), 3);
}

// The address may have surrounding blanks, an upper-case scheme and a path. The line loses its
// leading and trailing blanks and tabs, but bytes such as 0xC9, 0xFF, 0x80, 0x01 and quotes reach
// the body unchanged.
TEST_F(SentUpload, PostsTheLineWithoutSurroundingBlanksAndBytesUnchanged) {
  TestHttpServer server({.body = "{}"});
  struct Case {
    std::string address, line, path, posted;
  } cases[] = {
      {server.Address(), "   31/05/24 08:15 201 01 1234 00:01:05  ", "/_uploadrec.php",
       "31/05/24 08:15 201 01 1234 00:01:05"},
      {" HTTP://" + server.Address() + "/app/cdr ", "\t 31/05/24 CAF\xC9 \xFF\x80\x01 \"x\" 201",
       "/app/cdr/_uploadrec.php", "31/05/24 CAF\xC9 \xFF\x80\x01 \"x\" 201"},
  };
  for (std::size_t i = 0; i < std::size(cases); ++i) {
    const Case& c = cases[i];
    sent.cHttpLokasi = c.address;
    // Preset so the check below proves Upload empties the report on success.
    std::string report = "left over";
    EXPECT_EQ(sent.Upload(c.line, report), Outcome::Accepted) << c.address;
    EXPECT_EQ(report, "");
    ASSERT_EQ(server.RequestCount(), i + 1);
    const std::string request = server.Requests()[i];
    // The path is the address's path plus "/_uploadrec.php": a bare host gives "/_uploadrec.php",
    // and "/app/cdr" gives "/app/cdr/_uploadrec.php".
    EXPECT_EQ(test::RequestLine(request), "POST " + c.path + " HTTP/1.0");
    EXPECT_NE(request.find("\r\nUser-Agent: Torvex\r\n"), std::string::npos);
    // The boundary in the header must be the one FormBody puts around the line.
    EXPECT_NE(request.find("\r\nContent-Type: multipart/form-data; boundary=" + test::kBoundary + "\r\n"),
              std::string::npos);
    EXPECT_EQ(test::RequestBody(request), test::FormBody(c.posted));
  }
}

// An empty or all-blank line, or an empty or all-blank address, makes no request and no record.
// Upload answers Skipped with an empty report.
TEST_F(SentUpload, BlankLineOrAddressSendsNothing) {
  TestHttpServer server({.body = "{}"});
  struct Case {
    std::string address, line;
  } cases[] = {
      {server.Address(), ""}, {server.Address(), " \t "}, {"", "31/05/24 08:15 201"}, {"  ", "31/05/24 08:15 201"}};
  for (const auto& c : cases) {
    sent.cHttpLokasi = c.address;
    std::string report = "left over";
    EXPECT_EQ(sent.Upload(c.line, report), Outcome::Skipped) << "[" << c.address << "] [" << c.line << "]";
    EXPECT_EQ(report, "");
    // SendData gives false for the same inputs.
    EXPECT_FALSE(sent.SendData(c.line));
  }
  EXPECT_EQ(server.RequestCount(), 0u);
  EXPECT_EQ(sent.LastRec(), 0);
}

// Answer keys map onto fields: Ext to EXTENSION, NoTelp to NO_TELP, DurasiDetik to DURASI_DTK. The
// text "2024-05-31" becomes a Date.
TEST_F(SentUpload, TheAnswerObjectBecomesTheCallRecord) {
  TestHttpServer server({.body = test::kExampleAnswer});
  sent.cHttpLokasi = server.Address();
  ASSERT_TRUE(sent.SendData("31/05/24 08:15 201 01 1234 00:01:05"));
  ASSERT_EQ(sent.LastRec(), 1);
  EXPECT_EQ(sent.RecNo(), 1);
  EXPECT_EQ(Number("ID"), 7);
  EXPECT_EQ(sent.FieldGetDate("TANGGAL"), (Date{2024, 5, 31}));
  EXPECT_EQ(Text("JAM"), "08:15");
  EXPECT_EQ(Text("EXTENSION"), "201");
  EXPECT_EQ(Text("LINE"), "01");
  EXPECT_EQ(Text("NO_TELP"), "1234");
  EXPECT_EQ(Text("KETERANGAN"), "LOCAL");
  EXPECT_EQ(Text("DURASI"), "00:01:05");
  EXPECT_EQ(Number("DURASI_DTK"), 65);
  EXPECT_EQ(Number("BIAYA"), 1500.5);
  // The ID of the record just stored.
  EXPECT_EQ(sent.LastStoredId(), 7);

  // Keys as the server spells them; other spellings are someone else's;
  // texts are cut to their fields and keep their bytes.
  server.SetReply({.body = R"({"id":1,"ID":12,"tanggal":"2020-01-01","Tanggal":"20240601 ","Keterangan":)"
                           R"("Caf\u00e9 \u00ff 123456789012345678901234567890","Biaya":"-2.25","BIAYA":9})"});
  ASSERT_TRUE(sent.SendData("01/06/24 09:00 202 02 5678 00:00:10"));
  ASSERT_EQ(sent.LastRec(), 2);
  EXPECT_EQ(sent.RecNo(), 2);
  EXPECT_EQ(Number("ID"), 12);
  // A date without dashes and with a trailing blank leaves an empty Date.
  EXPECT_EQ(sent.FieldGetDate("TANGGAL"), Date{});  // "20240601 " is no date
  EXPECT_EQ(Text("KETERANGAN"), "Caf\xE9 \xFF 12345678901234567890123");
  EXPECT_EQ(Number("BIAYA"), -2.25);

  // Any object is a record, even an empty one.
  server.SetReply({.body = " { } "});
  // Blanks around the braces are allowed. An object with no keys still appends a record, with
  // every field at its empty or zero value.
  ASSERT_TRUE(sent.SendData("01/06/24 09:01 203 03 9999 00:00:01"));
  ASSERT_EQ(sent.LastRec(), 3);
  EXPECT_EQ(Number("ID"), 0);
  EXPECT_EQ(sent.FieldGetDate("TANGGAL"), Date{});
  for (const char* field : {"JAM", "EXTENSION", "LINE", "NO_TELP", "KETERANGAN", "DURASI"})
    EXPECT_EQ(Text(field), "") << field;
  EXPECT_EQ(Number("DURASI_DTK"), 0);
  EXPECT_EQ(Number("BIAYA"), 0);
  EXPECT_EQ(sent.LastStoredId(), 0);
}

// AppendAnswer fills kCapacity records without any server. One more upload then drops the oldest
// record instead of growing the store.
TEST_F(SentUpload, TheNewestThreeHundredRecordsAreKept) {
  for (int id = 1; id <= basSent::kCapacity; ++id) {
    JSONParser answer;
    ASSERT_TRUE(answer.LoadFromString("{\"ID\":" + std::to_string(id) + "}"));
    sent.AppendAnswer(*answer.RootJson()->ValAsObject());
  }
  ASSERT_EQ(sent.LastRec(), 300);
  TestHttpServer server({.body = test::kExampleAnswer});
  sent.cHttpLokasi = server.Address();
  ASSERT_TRUE(sent.SendData("31/05/24 08:15 201 01 1234 00:01:05"));
  EXPECT_EQ(sent.LastRec(), 300);
  EXPECT_EQ(sent.RecNo(), 300);
  EXPECT_EQ(Number("ID"), 7);
  // The record with ID 1 was dropped and the rest moved down one: record 1 now holds ID 2, record
  // 299 holds ID 300, and record 300 holds the new ID 7.
  EXPECT_EQ(std::get<double>(sent.ValueAt(1, sent.FieldIndex("ID"))), 2);
  EXPECT_EQ(std::get<double>(sent.ValueAt(299, sent.FieldIndex("ID"))), 300);
}

// Every way an upload can fail: no record, the line's report, and whether
// the rest of the pass is worth trying. The report begins with what went
// wrong on the way (the transport's reason or the HTTP status, with the
// address), then the parser's message and the answer or failure text.
TEST_F(SentUpload, EveryFailureLeavesAReportAndNoRecord) {
  // The answer text quoted when no usable answer arrived; its second line is the path posted to.
  const std::string requestError =
      "HTTP: Request error (Possible script php error or missing php document)\r\n/_uploadrec.php";
  const std::string page = "<html><body><h1>500 Internal Server Error</h1></body></html>";
  const std::string refusal = "ERROR: Format baris tidak dikenal";
  const std::string array = R"([{"ID":7,"Tanggal":"2024-05-31"}])";
  // 2 << 20 = 2097152 characters, twice the 1048576-byte answer limit.
  const std::string huge = "{\"Keterangan\":\"" + std::string(2 << 20, 'x') + "\"}";
  const std::string down = R"({"error":"database down"})";
  const std::string closed = "127.0.0.1:" + std::to_string(test::ClosedPort());
  test::StalledListener stalled;
  const std::string hanging = "127.0.0.1:" + std::to_string(stalled.Port());
  // Replaced by the real address before comparing.
  const std::string here = "<server>";  // stands for the test server's address
  struct Case {
    const char* name;
    HttpReply reply;  // served when the address is the test server
    std::string address;
    Outcome outcome;
    std::string answer;    // what the report quotes
    std::string reason;    // empty: the parser's own message; "-": none (the answer parses)
    std::string headline;  // empty: none
  } cases[] = {
      {"refused connection", {}, closed, Outcome::NoAnswer, requestError, "", "Connection refused: " + closed},
      {"name does not resolve", {}, "kx-upload.invalid", Outcome::NoAnswer, requestError, "",
       "Couldn't resolve host name: kx-upload.invalid:80"},
      {"never answers", test::SilentReply(), "", Outcome::NoAnswer, requestError, "",
       "no answer within 0.3 s: " + here},
      {"connection never completes", {}, hanging, Outcome::NoAnswer, requestError, "",
       "no connection within 0.3 s: " + hanging},
      {"resets the connection", {.behaviour = HttpReply::Behaviour::Reset, .body = {}}, "", Outcome::NoAnswer, requestError, "",
       "Connection reset by peer: " + here},
      {"closes mid-answer",
       {.behaviour = HttpReply::Behaviour::CloseMidAnswer, .body = test::kExampleAnswer},
       "", Outcome::Refused, "HTTP: Answer cut short by the server\r\n/_uploadrec.php", "",
       "transfer closed with 79 bytes remaining to read: " + here},
      {"HTML error page",
       {.status = 500, .reason = "Internal Server Error", .headers = {"Content-Type: text/html"}, .body = page},
       "", Outcome::Refused, page, "", "HTTP status 500: " + here},
      {"error status with a JSON object",
       {.status = 503, .reason = "Service Unavailable", .body = down},
       "", Outcome::Refused, down, "-", "HTTP status 503: " + here},
      {"redirect with a call record", {.status = 301, .reason = "Moved", .body = test::kExampleAnswer},
       "", Outcome::Refused, test::kExampleAnswer, "-", "HTTP status 301: " + here},
      {"empty answer", {.body = ""}, "", Outcome::Refused, "", "", ""},
      {"ERROR: answer", {.body = refusal}, "", Outcome::Refused, refusal, refusal, ""},
      {"array answer", {.body = array}, "", Outcome::Refused, array, basSent::kNotAnObject, ""},
      {"huge answer", {.body = huge}, "", Outcome::Refused, "HTTP: Answer too large\r\n/_uploadrec.php", "",
       "the answer is longer than 1048576 bytes: " + here},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    TestHttpServer server(c.reply);
    // Only the silent reply and the stalled listener wait. Both time limits drop to 300 ms, which
    // the "within 0.3 s" headlines quote.
    const bool hangs = c.reply.behaviour == HttpReply::Behaviour::NeverAnswer || c.address == hanging;
    SetDefaultHttpLimits({hangs ? 300ms : 2s, hangs ? 300ms : 5s, 1 << 20});
    // An empty address means the test server. Any other address never reaches it, so its request
    // count stays 0.
    sent.cHttpLokasi = c.address.empty() ? server.Address() : c.address;
    const std::time_t before = std::time(nullptr);
    std::string report;
    EXPECT_EQ(sent.Upload("31/05/24 08:15 201 01 1234 00:01:05", report), c.outcome);
    std::string reason = c.reason;
    // No reason given: it must be the message JSONParser gives when the answer does not parse,
    // starting with "JSONParser:".
    if (reason.empty()) {
      JSONParser parser;
      EXPECT_FALSE(parser.LoadFromString(c.answer));
      reason = parser.cErrMsg;
      EXPECT_EQ(reason.rfind("JSONParser:", 0), 0u) << reason;
    }
    // "-" means the answer parsed, so there is no parser line at all.
    if (reason == "-") reason.clear();
    std::string headline = c.headline;
    // 8 is the length of "<server>".
    if (auto at = headline.find("<server>"); at != std::string::npos) headline.replace(at, 8, server.Address());
    if (!headline.empty() && !test::ExactClientTexts()) {
      // The client's own text may differ; the address it ends with may not.
      const auto start = report.find("\r\n") + 2;
      const std::string line = report.substr(start, report.find("\r\n", start) - start);
      const std::string where = headline.substr(headline.rfind(": "));
      if (line.size() > where.size() && line.ends_with(where)) headline = line;
    }
    // The expected reason is the headline, then CR LF and the parser line, whichever of the two
    // exist.
    if (!headline.empty()) reason = reason.empty() ? headline : headline + "\r\n" + reason;
    EXPECT_TRUE(test::IsFailureReport(report, before, reason, c.answer));
    EXPECT_EQ(sent.LastRec(), 0);
    EXPECT_EQ(server.RequestCount(), c.address.empty() ? 1u : 0u);
  }
}

}  // namespace
}  // namespace kx
