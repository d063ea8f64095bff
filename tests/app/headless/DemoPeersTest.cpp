// The demo's peers keep the contract Kx-PABX is built against: the exchange's
// SMDR login and polling, and the upload server's answer to a call line.
#include <gtest/gtest.h>
#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <thread>

#include <fstream>
#include <set>
#include <sstream>

#include "CallGenerator.h"
#include "CallLine.h"
#include "DemoExchange.h"
#include "HttpFormData.h"
#include "LineSocket.h"
#include "TempHome.h"
#include "UploadEndpoint.h"

namespace kx {
namespace {

using namespace std::chrono_literals;

std::string Post(uint16_t port, const std::string& line, const std::string& script = "/_uploadrec.php") {
  cHttpFormData form("Torvex");
  form.DataAdd("BACA", line);
  std::string answer = form.GetDocument("127.0.0.1:" + std::to_string(port), script);
  form.CloseRemote();
  return answer;
}

// The first line the server takes is answered as JSON with the record it stored. The time, the
// duration and the cost are read back as values.
TEST(DemoPeers, ServerAnswersACallLineWithItsRecord) {
  test::TempHome home;
  demo::UploadEndpoint server(0, 0, home.path() / "stored.log");
  const std::string call = "31/05/24 01:05PM 201   01  0812345678901            00:01'05\"      2200";
  // Traced: ID is 1 because this is the first stored record, 01:05PM becomes 13:05, and 00:01'05"
  // gives DurasiDetik 1*60+5 = 65.
  EXPECT_EQ(Post(server.Port(), call),
            "{\"ID\":1,\"Tanggal\":\"2024-05-31\",\"Jam\":\"13:05\",\"Ext\":\"201\",\"Line\":\"01\","
            "\"NoTelp\":\"0812345678901\",\"Keterangan\":\"Seluler\",\"Durasi\":\"00:01'05\\\"\","
            "\"DurasiDetik\":65,\"Biaya\":2200}");
  // Each line here must be refused with its reason. The page header splits into 8 columns and the
  // separator into 1. 29/02/23 is not a date because 2023 is not a leap year. 13:00PM has no
  // 12-hour reading, and 61 minutes is out of range.
  const struct {
    std::string line, answer;
  } refused[] = {
      {demo::PageHeader(), "ERROR: not a call line: expected 7 columns (date, time, extension, line, number, "
                           "duration, cost), found 8"},
      {demo::SeparatorLine(), "ERROR: not a call line: expected 7 columns (date, time, extension, line, number, "
                              "duration, cost), found 1"},
      {"29/02/23 12:00AM 201 01 5551234 00:00'10\" 150", "ERROR: not a call line: no date dd/mm/yy in '29/02/23'"},
      {"29/02/24 13:00PM 201 01 5551234 00:00'10\" 150", "ERROR: not a call line: no time hh:mmAM/PM in '13:00PM'"},
      {"29/02/24 12:00AM 201 01 5551234 00:61'10\" 150",
       "ERROR: not a call line: no duration hh:mm'ss\" in '00:61'10\"'"},
  };
  for (const auto& r : refused) EXPECT_EQ(Post(server.Port(), r.line), r.answer);
  // An unknown script is refused even when the line itself is a good call.
  EXPECT_EQ(Post(server.Port(), call, "/other.php"), "ERROR: no script /other.php");

  // Only the first good post was stored; the refused ones and the wrong script left no record. The
  // log holds the ID, a tab and the line as sent.
  ASSERT_EQ(server.StoredRecords().size(), 1u);
  std::ifstream log(home.path() / "stored.log");
  std::stringstream text;
  text << log.rdbuf();
  EXPECT_EQ(text.str(), "1\t" + call + "\n");
}

// One raw request: whether the connection was taken, and all that came
// back before the server closed it or `wait` passed.
std::pair<bool, std::string> RawPost(uint16_t port, const std::string& line, std::chrono::milliseconds wait) {
  // A hand-built multipart body with boundary XyZ. Content-Length is taken from the finished body,
  // so it matches whatever the line holds.
  const std::string body = "--XyZ\r\nContent-Disposition: form-data; name=\"BACA\"\r\n\r\n" + line + "\r\n--XyZ--\r\n";
  const std::string request = "POST /_uploadrec.php HTTP/1.0\r\nContent-Type: multipart/form-data; boundary=XyZ\r\n"
                              "Content-Length: " + std::to_string(body.size()) + "\r\n\r\n" + body;
  const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  sockaddr_in addr{};
  addr.sin_family = AF_INET;
  addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  addr.sin_port = htons(port);
  // With a 400ms wait this sets tv_usec to 400000. A recv that waits that long with no data fails
  // and ends the read loop.
  timeval tv{0, static_cast<suseconds_t>(wait.count() * 1000)};
  ::setsockopt(fd, SOL_SOCKET, SO_RCVTIMEO, &tv, sizeof tv);
  std::pair<bool, std::string> result{false, {}};
  // The first member tells whether connect succeeded. A refused connection leaves the answer
  // empty.
  if (::connect(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr) == 0) {
    result.first = true;
    ::send(fd, request.data(), request.size(), MSG_NOSIGNAL);
    char buf[4096];
    // Reads until the server closes (recv returns 0) or the receive timeout runs out (recv returns
    // -1).
    for (ssize_t n; (n = ::recv(fd, buf, sizeof buf, 0)) > 0;) result.second.append(buf, static_cast<size_t>(n));
  }
  ::close(fd);
  return result;
}

TEST(DemoPeers, ServerFaultsRefuseAnswer503BlackHoleAndGoDown) {
  using Fault = demo::UploadEndpoint::Fault;
  demo::UploadEndpoint server(0);
  const std::string call = "31/05/24 01:05PM 201   01  0812345678901            00:01'05\"      2200";
  const auto post = [&] { return RawPost(server.Port(), call, 400ms); };

  server.SetFault(Fault::Refuse);
  // Refuse still answers: its body follows the header block and names the maintenance.
  EXPECT_TRUE(post().second.ends_with("\r\n\r\nERROR: server down for maintenance")) << post().second;
  server.SetFault(Fault::Unavailable);
  const auto unavailable = post().second;
  EXPECT_TRUE(unavailable.starts_with("HTTP/1.0 503 Service Unavailable\r\n")) << unavailable;
  EXPECT_TRUE(unavailable.ends_with("\r\n\r\n{\"error\":\"service unavailable\",\"retry\":5}")) << unavailable;
  server.SetFault(Fault::BlackHole);
  // BlackHole takes the connection but sends nothing before the 400ms wait ends.
  EXPECT_EQ(post(), std::make_pair(true, std::string()));
  server.SetFault(Fault::Down);
  bool refused = false;
  // Down may take a moment to close the port, so this tries up to 50 times, 20ms apart, until a
  // connect is refused.
  for (int i = 0; i < 50 && !refused; ++i) {
    refused = !post().first;
    if (!refused) std::this_thread::sleep_for(20ms);
  }
  EXPECT_TRUE(refused) << "the port still takes connections";
  // None of the faulted posts were stored.
  EXPECT_TRUE(server.StoredRecords().empty());

  server.SetFault(Fault::None);
  std::string answer;
  // After the fault is cleared the server may need a moment to answer again, so this retries until
  // some answer arrives.
  for (int i = 0; i < 50 && answer.empty(); ++i) {
    answer = post().second;
    if (answer.empty()) std::this_thread::sleep_for(20ms);
  }
  EXPECT_TRUE(answer.ends_with("\"Biaya\":2200}")) << answer;
  EXPECT_EQ(server.StoredRecords().size(), 1u);
}

TEST(DemoPeers, InventedCallsReadBackAndNeverRepeat) {
  demo::CallGenerator generator(3, 2024, 12, 31);
  std::vector<demo::CallRecord> calls;
  // Rounds 0, 7, … 294 add a burst, which is 43 bursts on top of the 300 single calls.
  for (int round = 0; round < 300; ++round) {
    calls.push_back(generator.Next());
    if (round % 7 == 0)
      for (const auto& c : generator.Burst(demo::CallGenerator::kExtensions)) calls.push_back(c);
  }
  std::set<std::string> lines;
  for (const auto& c : calls) {
    const std::string line = demo::FormatCallLine(c);
    // insert returns false for a line seen before, so any repeated line fails here.
    EXPECT_TRUE(lines.insert(line).second) << "twice: " << line;
    std::string why;
    const auto back = demo::ParseCallLine(line, why);
    ASSERT_TRUE(back) << line << ": " << why;
    // Parsing the formatted line must give back every field the generator chose.
    EXPECT_EQ(std::tie(back->year, back->month, back->day, back->hour, back->minute, back->ext, back->line,
                       back->number, back->durationSeconds, back->cost),
              std::tie(c.year, c.month, c.day, c.hour, c.minute, c.ext, c.line, c.number, c.durationSeconds, c.cost));
  }
  EXPECT_EQ(calls.back().year, 2025);  // the simulated days went past the new year
}

TEST(DemoPeers, ExchangeLogsInThenAnswersEachPollWithOneLine) {
  // The second argument is the password a login must send, as the refused guess and the accepted
  // login below show.
  demo::DemoExchange exchange(0, "QWKTNZR");
  exchange.Offer("first line");
  exchange.Offer("second line");
  {
    LineSocket wrong;
    wrong.SetTimeOut(2s);
    ASSERT_TRUE(wrong.Connect("127.0.0.1", exchange.Port()));
    wrong.SendLine("SMDR\r\nguess\r\n");
    EXPECT_EQ(wrong.GetLine(), "ERROR: login refused\r\n");
  }
  LineSocket client;
  client.SetTimeOut(2s);
  ASSERT_TRUE(client.Connect("127.0.0.1", exchange.Port()));
  // 15 bytes: "SMDR\r\n" is 6 and "QWKTNZR\r\n" is 9.
  ASSERT_EQ(client.SendLine("SMDR\r\nQWKTNZR\r\n"), 15u);
  EXPECT_EQ(client.GetLine(), std::string(demo::DemoExchange::kLoginAnswer) + "\r\n");
  // Each empty line is a poll, answered with one offered line.
  client.SendLine("\r\n");
  EXPECT_EQ(client.GetLine(), "first line\r\n");
  EXPECT_TRUE(exchange.Delivered().empty());  // not until the next poll
  client.SendLine("\r\n");
  EXPECT_EQ(client.GetLine(), "second line\r\n");
  // This third poll confirms the second line. Delivered is checked only once CaughtUp holds or 2s
  // have passed.
  client.SendLine("\r\n");
  const auto deadline = std::chrono::steady_clock::now() + 2s;
  while (!exchange.CaughtUp() && std::chrono::steady_clock::now() < deadline) std::this_thread::sleep_for(1ms);
  EXPECT_EQ(exchange.Delivered(), (std::vector<std::string>{"first line", "second line"}));
  EXPECT_EQ(exchange.RefusedLogins(), 1);
  EXPECT_EQ(exchange.Logins(), 1);

  // A poll that finds nothing is answered when the next line comes.
  exchange.Offer("late line");
  // The third poll found nothing left, so it stays open and is answered as soon as a line is
  // offered.
  EXPECT_EQ(client.GetLine(), "late line\r\n");
}

}  // namespace
}  // namespace kx
