// kx-pabxd (and kx-pabx --headless, the same service) as a process of its
// own, against the demo's exchange and upload server on 127.0.0.1: records
// come through, a SIGTERM stops it cleanly, and SIGKILLs lose no line the
// exchange saw it take.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/mount.h>
#include <sys/wait.h>

#include <algorithm>
#include <cstring>
#include <fstream>
#include <thread>
#include <map>
#include <memory>
#include <set>

#include "CallFeed.h"
#include "CallGenerator.h"
#include "CallLine.h"
#include "DemoExchange.h"
#include "KxReg.h"
#include "PendingJournal.h"
#include "Process.h"
#include "Registry.h"
#include "RunningChild.h"
#include "TempHome.h"
#include "UploadEndpoint.h"

namespace kx {
namespace {

using namespace std::chrono_literals;

// The service program, which the units run; the window program's --headless
// runs the same service and is tried beside it where the two could part.
const std::filesystem::path kProgram = KX_PABXD_PROGRAM;
const std::filesystem::path kWindowProgram = KX_PABX_PROGRAM;

bool IsCallLine(const std::string& line) {
  std::string why;
  return demo::ParseCallLine(line, why).has_value();
}

std::vector<std::string> CallLines(const std::vector<std::string>& lines) {
  std::vector<std::string> calls;
  std::copy_if(lines.begin(), lines.end(), std::back_inserter(calls), IsCallLine);
  return calls;
}

// Both peers of the demo in this process, the calls coming fast and the
// server refusing every n-th upload, so that lines wait for the retry.
struct DemoPeers {
  DemoPeers(long calls, int refuseEvery) : endpoint(0, refuseEvery) {
    demo::Pace pace;
    pace.interval = 4ms;
    pace.pageLines = 12;
    pace.burstEvery = 8;
    pace.burstSize = 5;
    pace.calls = calls;
    feed = std::make_unique<demo::CallFeed>(exchange, demo::CallGenerator(7, 2024, 5, 31), pace);
  }
  std::vector<std::string> Options() const {
    return {"--headless", "--tcp", "127.0.0.1", "--tcp-port", std::to_string(exchange.Port()),
            "--http", "127.0.0.1:" + std::to_string(endpoint.Port())};
  }
  std::vector<std::string> StoredLines() const {
    std::vector<std::string> lines;
    for (const auto& r : endpoint.StoredRecords()) lines.push_back(r.line);
    return lines;
  }

  demo::DemoExchange exchange{0, "QWKTNZR"};
  demo::UploadEndpoint endpoint;
  std::unique_ptr<demo::CallFeed> feed;
};

class HeadlessRun : public ::testing::Test {
 protected:
  void SetUp() override {
    ::setenv("KXPABX_RETRY_MS", "200", 1);
    ::setenv("no_proxy", "127.0.0.1", 1);
  }
  void TearDown() override { ::unsetenv("KXPABX_RETRY_MS"); }

  // The lines the journal still holds, read after the program has ended.
  std::vector<std::string> Pending() const {
    std::vector<std::string> lines;
    auto journal = PendingJournal::Open(PendingJournal::DefaultPath());
    if (journal)
      for (const auto& e : journal->Load()) lines.push_back(e.line);
    return lines;
  }

  static size_t Count(const std::vector<std::string>& lines, const std::string& prefix) {
    return static_cast<size_t>(
        std::count_if(lines.begin(), lines.end(), [&](const std::string& l) { return l.rfind(prefix, 0) == 0; }));
  }

  test::TempHome home;
};

// Reads the settings sub key of the hive the program left behind.
std::string SavedSetting(const std::string& name) {
  ApplicationNameSet("Kx-PABX");
  RegistryObjectSet(std::make_unique<Class_HKCU>());
  std::string value = KxRegGetStringEx("Setting", name, "<none>");
  if (name == "TCPPort") value = std::to_string(KxRegGetWordEx("Setting", name, 0));
  RegistryObjectSet(nullptr);
  return value;
}

TEST_F(HeadlessRun, IncompleteSettingsStopTheStartWithTheWindowsMessage) {
  const std::string bauds = "110, 300, 600, 1200, 2400, 4800, 9600, 14400, 19200, 38400, 56000, 128000 or 256000";
  // The window program needs --headless in front; each names itself.
  for (const auto& program : {kProgram, kWindowProgram}) {
    const std::string name = program.filename().string();
    const struct {
      std::vector<std::string> args;
      int exit;
      std::string err;
    } cases[] = {
        {{}, 1, "No Port or TCP set yet !\n"},
        {{"--port", "COM2", "--tcp", "0.0.0.0"}, 1, "No Port or TCP set yet !\n"},
        {{"--port", "COM2", "--tcp", "", "--http", "  "}, 1, "No HTTP set yet !\n"},
        {{"--tcp", "127.0.0.1", "--tcp-port", "5100", "--http", "  "}, 1, "No HTTP set yet !\n"},
        {{"--tcp", "127.0.0.1", "--http", "server"}, 1, "No Port or TCP set yet !\n"},
        {{"--baud", "57600", "--http", "server"}, 2,
         name + ": --baud: '57600' is not accepted; use " + bauds + "\nTry '" + name + " --help'.\n"},
        {{"--password-file", "/nonexistent/password"}, 2,
         name + ": --password-file: cannot read '/nonexistent/password': No such file or directory\n"},
    };
    for (const auto& c : cases) {
      test::TempHome fresh;
      std::vector<std::string> args = c.args;
      if (program == kWindowProgram) args.insert(args.begin(), "--headless");
      test::RunningChild child(program, args);
      ASSERT_TRUE(child.Started());
      const int status = child.Wait();
      const std::string what = name + " " + (args.empty() ? "" : args.back());
      EXPECT_EQ(test::DescribeStatus(status), "exit " + std::to_string(c.exit)) << what;
      EXPECT_EQ(child.Err(), c.err) << what;
      EXPECT_EQ(SavedSetting("Http"), "<none>") << "nothing is saved: " << what;
    }
  }
}

TEST_F(HeadlessRun, WindowProgramWithoutADisplaySaysSoInsteadOfCrashing) {
  std::vector<std::pair<std::string, std::string>> saved;
  for (const char* name : {"DISPLAY", "WAYLAND_DISPLAY", "QT_QPA_PLATFORM"}) {
    if (const char* value = std::getenv(name)) saved.emplace_back(name, value);
    ::unsetenv(name);
  }
  test::RunningChild child(kWindowProgram, {});
  const int status = child.Wait();
  for (const auto& [name, value] : saved) ::setenv(name.c_str(), value.c_str(), 1);
  EXPECT_EQ(test::DescribeStatus(status), "exit 1");
  EXPECT_EQ(child.Err(),
            "kx-pabx: no display (DISPLAY or WAYLAND_DISPLAY is not set); use kx-pabx --headless or kx-pabxd for "
            "the service\n");
}

TEST_F(HeadlessRun, SerialPortThatCannotOpenIsReportedAfterTheSettingsAreSaved) {
  test::RunningChild child(kProgram, {"--headless", "--tcp", "", "--port", "/nonexistent/ttyS9", "--baud", "19200",
                                      "--http", " records.example.com "});
  EXPECT_EQ(test::DescribeStatus(child.Wait()), "exit 1");
  EXPECT_EQ(child.Err(), "CreateFile failed in Open.\nNo such file or directory\n");
  EXPECT_EQ(SavedSetting("Port"), "/nonexistent/ttyS9");
  EXPECT_EQ(SavedSetting("TCP"), "");
  EXPECT_EQ(SavedSetting("Http"), "records.example.com");
}

class HeadlessRunBoth : public HeadlessRun, public ::testing::WithParamInterface<std::filesystem::path> {};

TEST_P(HeadlessRunBoth, RecordsComeThroughAndSigtermStopsCleanly) {
  DemoPeers peers(0, 5);
  test::RunningChild child(GetParam(), peers.Options());
  ASSERT_TRUE(child.Started());
  ASSERT_TRUE(child.WaitForOutput([](const auto& lines) {
    return Count(lines, "uploaded: ") >= 15 && Count(lines, "rejected: ") >= 2 && Count(lines, "upload failed: ") >= 1;
  })) << child.Err();
  child.Signal(SIGTERM);
  ASSERT_EQ(test::DescribeStatus(child.Wait()), "exit 0") << child.Err();

  const auto out = child.OutLines();
  EXPECT_EQ(out.front(), "started: TCP 127.0.0.1:" + std::to_string(peers.exchange.Port()) + ", upload to 127.0.0.1:" +
                             std::to_string(peers.endpoint.Port()));
  EXPECT_EQ(out[1], "link: connected");
  EXPECT_EQ(out[2], std::string("login answer: ") + demo::DemoExchange::kLoginAnswer);
  EXPECT_EQ(out.back().rfind("stopped by SIGTERM, pending: ", 0), 0u) << out.back();

  // Each upload is told with the ID the server gave its record.
  const auto stored = peers.endpoint.StoredRecords();
  for (const auto& told : child.LinesStartingWith("uploaded: ID ")) {
    const auto colon = told.find(": ");
    const size_t id = std::stoul(told.substr(0, colon));
    ASSERT_TRUE(id >= 1 && id <= stored.size()) << told;
    EXPECT_EQ(stored[id - 1].line, told.substr(colon + 2));
  }
  // A refusal is told with the server's words.
  for (const auto& told : child.LinesStartingWith("upload failed: "))
    EXPECT_EQ(told.rfind("ERROR: server busy, try again later: ", 0), 0u) << told;
  // Only page headers and their rules were rejected.
  for (const auto& line : child.LinesStartingWith("rejected: "))
    EXPECT_TRUE(line.find("Date") != std::string::npos || line.find("-------------") != std::string::npos) << line;

  // Nothing the server took is still pending; nothing taken from the link is lost.
  const auto pending = Pending();
  std::set<std::string> storedSet;
  for (const auto& r : stored) storedSet.insert(r.line);
  for (const auto& line : pending) EXPECT_FALSE(storedSet.count(line)) << "stored and still pending: " << line;
  std::set<std::string> kept = storedSet;
  kept.insert(pending.begin(), pending.end());
  for (const auto& line : child.LinesStartingWith("accepted: ")) EXPECT_TRUE(kept.count(line)) << line;
  for (const auto& line : CallLines(peers.exchange.Delivered())) EXPECT_TRUE(kept.count(line)) << line;

  // The options were saved as Start saves the settings.
  EXPECT_EQ(SavedSetting("TCP"), "127.0.0.1");
  EXPECT_EQ(SavedSetting("TCPPort"), std::to_string(peers.exchange.Port()));
  EXPECT_EQ(SavedSetting("Http"), "127.0.0.1:" + std::to_string(peers.endpoint.Port()));
}

INSTANTIATE_TEST_SUITE_P(Programs, HeadlessRunBoth, ::testing::Values(kProgram, kWindowProgram),
                         [](const auto& info) { return info.param.filename() == "kx-pabxd" ? "Service" : "Window"; });

// Two programs on one directory would both upload every pending line.
TEST_F(HeadlessRun, ASecondProgramOnTheSameDirectoryIsRefused) {
  DemoPeers peers(0, 0);
  test::RunningChild first(kProgram, peers.Options());
  ASSERT_TRUE(first.WaitForOutput([](const auto& lines) { return Count(lines, "link: connected") == 1; }))
      << first.Err();
  test::RunningChild second(kProgram, peers.Options());
  EXPECT_EQ(test::DescribeStatus(second.Wait()), "exit 1");
  EXPECT_EQ(second.Err(), kProgram.filename().string() + ": the settings directory " + home.path().string() +
                              " is in use by another Kx-PABX (process " + std::to_string(first.Pid()) + ")\n");
  EXPECT_TRUE(second.OutLines().empty());
  EXPECT_EQ(peers.exchange.Logins(), 1);
}

// A directory that cannot be made is named with the reason; nothing is
// made anywhere else instead.
TEST_F(HeadlessRun, ASettingsDirectoryThatCannotBeMadeIsRefused) {
  const std::filesystem::path blocker = home.path() / "a file";
  std::ofstream(blocker) << "not a directory";
  const std::filesystem::path dir = blocker / "kx-pabx";
  ::setenv("KXPABX_HOME", dir.c_str(), 1);
  const std::filesystem::path here = std::filesystem::current_path();
  std::filesystem::current_path(home.path());
  test::RunningChild child(kProgram, {"--headless", "--tcp", "127.0.0.1", "--tcp-port", "9", "--http", "server"});
  const int status = child.Wait();
  std::filesystem::current_path(here);
  ::setenv("KXPABX_HOME", home.path().c_str(), 1);
  EXPECT_EQ(test::DescribeStatus(status), "exit 1");
  EXPECT_EQ(child.Err(),
            kProgram.filename().string() + ": cannot make the settings directory " + dir.string() + ": Not a directory\n");
  EXPECT_FALSE(std::filesystem::exists(home.path() / "pending.db"));
  EXPECT_FALSE(std::filesystem::exists(home.path() / "hive.db"));
}

// The highest "pending: n" told so far.
int MostPending(const std::vector<std::string>& lines) {
  int most = 0;
  for (const auto& l : lines)
    if (l.rfind("pending: ", 0) == 0) most = std::max(most, std::stoi(l.substr(9)));
  return most;
}

// A full disk under the journal: the line already taken is kept in hand, the
// exchange is asked for no more, and once there is room again every line
// reaches the server exactly once, in order.
TEST_F(HeadlessRun, AFullDiskHoldsTheExchangeUntilThereIsRoomAgain) {
  const std::filesystem::path dir = home.path() / "small";
  std::filesystem::create_directory(dir);
  if (::mount("tmpfs", dir.c_str(), "tmpfs", 0, "size=1m,mode=0700") != 0)
    GTEST_SKIP() << "no small file system can be mounted here: " << std::strerror(errno);
  struct Unmount {
    std::filesystem::path dir;
    ~Unmount() { ::umount2(dir.c_str(), MNT_DETACH); }
  } unmount{dir};
  ::setenv("KXPABX_HOME", dir.c_str(), 1);
  struct Restore {
    std::filesystem::path home;
    ~Restore() { ::setenv("KXPABX_HOME", home.c_str(), 1); }
  } restore{home.path()};

  demo::DemoExchange exchange{0, "QWKTNZR"};
  demo::UploadEndpoint endpoint{0};
  const auto stored = [&] {
    std::vector<std::string> lines;
    for (const auto& r : endpoint.StoredRecords()) lines.push_back(r.line);
    return lines;
  };
  test::RunningChild child(kProgram, {"--headless", "--tcp", "127.0.0.1", "--tcp-port", std::to_string(exchange.Port()),
                                      "--http", "127.0.0.1:" + std::to_string(endpoint.Port())});
  ASSERT_TRUE(child.WaitForOutput([](const auto& lines) { return Count(lines, "login answer: ") == 1; }))
      << child.Err();

  // Fills what is left of the file system.
  const std::filesystem::path filler = dir / "filler";
  const auto fill = [&] {
    std::FILE* f = std::fopen(filler.c_str(), "w");
    ASSERT_NE(f, nullptr);
    const std::string block(4096, 'x');
    while (std::fwrite(block.data(), 1, block.size(), f) == block.size() && std::fflush(f) == 0) {
    }
    std::fclose(f);
  };
  const auto waitForError = [&](const std::string& text) {
    for (const auto deadline = std::chrono::steady_clock::now() + 20s;
         child.Err().find(text) == std::string::npos && std::chrono::steady_clock::now() < deadline;)
      std::this_thread::sleep_for(20ms);
    return child.Err().find(text) != std::string::npos;
  };
  fill();
  demo::CallGenerator generator(5, 2024, 6, 1);
  std::vector<std::string> calls;
  for (int i = 0; i < 3; ++i) {
    calls.push_back(demo::FormatCallLine(generator.Next()));
    exchange.Offer(calls.back());
  }
  ASSERT_TRUE(waitForError(kProgram.filename().string() + ": cannot store lines in " + dir.string() +
                           "/pending.db: No space left on device"))
      << child.Err();
  // A few retry ticks go by: still running, still one line taken.
  std::this_thread::sleep_for(600ms);
  EXPECT_EQ(exchange.Sent(), std::vector<std::string>{calls[0]});
  EXPECT_TRUE(exchange.Delivered().empty());
  EXPECT_EQ(exchange.Buffered(), 2u);
  EXPECT_TRUE(stored().empty());

  std::filesystem::remove(filler);
  ASSERT_TRUE(child.WaitForOutput([&](const auto&) { return stored().size() == 3; })) << child.Err();
  EXPECT_NE(child.Err().find("the journal takes lines again"), std::string::npos) << child.Err();

  // Lines wait in the journal, the disk fills, then the server takes them:
  // each one it took is struck once there is room, never sent twice.
  endpoint.SetRefusing(true);
  for (int i = 0; i < 2; ++i) {
    calls.push_back(demo::FormatCallLine(generator.Next()));
    exchange.Offer(calls.back());
  }
  ASSERT_TRUE(child.WaitForOutput([](const auto& lines) { return MostPending(lines) == 2; })) << child.Err();
  fill();
  endpoint.SetRefusing(false);
  ASSERT_TRUE(waitForError("(waiting, trying again)")) << child.Err();
  std::filesystem::remove(filler);
  ASSERT_TRUE(child.WaitForOutput([&](const auto& lines) { return stored().size() == 5 && lines.back() == "pending: 0"; }))
      << child.Err();
  child.Signal(SIGTERM);
  ASSERT_EQ(test::DescribeStatus(child.Wait()), "exit 0") << child.Err();
  EXPECT_EQ(stored(), calls);
}

TEST_F(HeadlessRun, SigkillLosesNoLineTheExchangeSawTaken) {
  DemoPeers peers(150, 0);
  std::vector<std::string> acceptedBeforeKills;
  const auto kill = [&](test::RunningChild& child) {
    child.Signal(SIGKILL);
    ASSERT_EQ(test::DescribeStatus(child.Wait()), "killed by signal 9");
    const auto accepted = child.LinesStartingWith("accepted: ");
    acceptedBeforeKills.insert(acceptedBeforeKills.end(), accepted.begin(), accepted.end());
  };
  {
    // Killed while the server is down and lines wait in the journal.
    test::RunningChild child(kProgram, peers.Options());
    ASSERT_TRUE(child.WaitForOutput([](const auto& lines) { return Count(lines, "uploaded: ") >= 10; })) << child.Err();
    peers.endpoint.SetRefusing(true);
    ASSERT_TRUE(child.WaitForOutput([](const auto& lines) { return MostPending(lines) >= 5; })) << child.Err();
    kill(child);
  }
  peers.endpoint.SetRefusing(false);
  {
    // Again, on the settings the first run saved; killed while it sends the backlog.
    test::RunningChild child(kProgram, {"--headless"});
    ASSERT_TRUE(child.WaitForOutput([](const auto& lines) { return Count(lines, "uploaded: ") >= 1; })) << child.Err();
    kill(child);
  }
  const size_t storedBeforeLastRun = peers.endpoint.StoredRecords().size();
  // On a slow machine the killed runs may have taken the whole feed already.
  const bool feedLeft = !peers.feed->Finished();

  test::RunningChild child(kProgram, {"--headless"});
  // Done when the exchange has nothing more and the program has dealt with
  // all it got, the backlog of the runs before included.
  ASSERT_TRUE(child.WaitForOutput([&](const auto& lines) {
    // The count must be newer than the last line taken: a line accepted after
    // the last count still waits for its pass.
    const auto last = std::find_if(lines.rbegin(), lines.rend(), [](const std::string& l) {
      return l.rfind("pending: ", 0) == 0 || l.rfind("accepted: ", 0) == 0;
    });
    return peers.feed->Finished() && peers.exchange.CaughtUp() && last != lines.rend() && *last == "pending: 0";
  })) << child.Err();
  child.Signal(SIGTERM);
  ASSERT_EQ(test::DescribeStatus(child.Wait()), "exit 0") << child.Err();
  if (feedLeft) EXPECT_GT(peers.endpoint.StoredRecords().size(), storedBeforeLastRun);
  EXPECT_TRUE(Pending().empty());

  std::map<std::string, int> stored;
  for (const auto& line : peers.StoredLines()) ++stored[line];
  // The one duplicate a kill can make: the server had taken the line, the
  // program had not yet struck it from its journal.
  int twice = 0;
  for (const auto& [line, count] : stored) {
    EXPECT_LE(count, 2) << line;
    twice += count > 1;
  }
  EXPECT_LE(twice, 1);

  const auto sentCalls = CallLines(peers.exchange.Sent());
  const auto deliveredCalls = CallLines(peers.exchange.Delivered());
  const std::set<std::string> deliveredSet(deliveredCalls.begin(), deliveredCalls.end());
  EXPECT_EQ(sentCalls.size(), 150u);
  for (const auto& line : acceptedBeforeKills) EXPECT_TRUE(stored.count(line)) << "lost: " << line;
  for (const auto& line : deliveredCalls) EXPECT_TRUE(stored.count(line)) << "lost: " << line;
  for (const auto& [line, count] : stored) EXPECT_TRUE(std::count(sentCalls.begin(), sentCalls.end(), line)) << line;
  // Gone can be only a line the exchange wrote into a connection that died
  // before the program asked for the next one: one per kill at most.
  int missing = 0;
  for (const auto& line : sentCalls)
    if (!stored.count(line)) {
      ++missing;
      EXPECT_FALSE(deliveredSet.count(line)) << line;
    }
  EXPECT_LE(missing, 2);
}

}  // namespace
}  // namespace kx
