// kx-pabxd.exe as a Windows program of its own, between a loopback exchange
// and a loopback upload server.
#include <windows.h>

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "ExchangeStandIn.h"
#include "PendingJournal.h"
#include "SentTestSupport.h"
#include "TempHome.h"
#include "TestHttpServer.h"

namespace kx {
namespace {

using namespace std::chrono_literals;

std::string Slurp(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

// The service as a process of its own, its output in a file of the settings
// folder.
class Service {
 public:
  Service(const std::filesystem::path& folder, const std::wstring& args) : out_(folder / "service.out") {
    SECURITY_ATTRIBUTES inherit{sizeof inherit, nullptr, TRUE};
    const HANDLE out = CreateFileW(out_.c_str(), GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE, &inherit,
                                   CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
    STARTUPINFOW start{};
    start.cb = sizeof start;
    start.dwFlags = STARTF_USESTDHANDLES;
    start.hStdInput = GetStdHandle(STD_INPUT_HANDLE);
    start.hStdOutput = out;
    start.hStdError = out;
    const std::wstring program = std::filesystem::path(KX_PABXD_PROGRAM).wstring();
    std::wstring line = L"\"" + program + L"\" " + args;
    started_ = CreateProcessW(program.c_str(), line.data(), nullptr, nullptr, TRUE, 0,
                              nullptr, nullptr, &start, &child_);
    CloseHandle(out);
  }
  ~Service() {
    if (!started_) return;
    if (WaitForSingleObject(child_.hProcess, 0) == WAIT_TIMEOUT) TerminateProcess(child_.hProcess, 1);
    WaitForSingleObject(child_.hProcess, INFINITE);
    CloseHandle(child_.hThread);
    CloseHandle(child_.hProcess);
  }
  bool Started() const { return started_; }
  std::string Output() const { return Slurp(out_); }
  // Ends it unannounced, as a power cut would. (Wine does not deliver a
  // console's Ctrl+Break to another process, so the orderly stop is not
  // reached from here.)
  void Kill() {
    TerminateProcess(child_.hProcess, 1);
    WaitForSingleObject(child_.hProcess, INFINITE);
  }

 private:
  std::filesystem::path out_;
  PROCESS_INFORMATION child_{};
  bool started_ = false;
};


template <class Pred>
bool WaitFor(Pred pred, std::chrono::milliseconds timeout) {
  const auto end = std::chrono::steady_clock::now() + timeout;
  while (!pred()) {
    if (std::chrono::steady_clock::now() >= end) return false;
    std::this_thread::sleep_for(20ms);
  }
  return true;
}

std::size_t Count(const std::string& text, const std::string& what) {
  std::size_t n = 0;
  for (auto at = text.find(what); at != std::string::npos; at = text.find(what, at + 1)) ++n;
  return n;
}

std::wstring Widen(const std::string& s) { return std::wstring(s.begin(), s.end()); }

TEST(ServiceRun, EveryLineReachesTheServerByteForByte) {
  test::TempHome home;
  test::ExchangeStandIn exchange{"QWKTNZR"};  // the password a fresh registry gives
  test::TestHttpServer server({.body = test::kExampleAnswer});
  Service service(home.path(), L"--tcp 127.0.0.1 --tcp-port " + std::to_wstring(exchange.Port()) + L" --http " +
                                   Widen(server.Address()));
  ASSERT_TRUE(service.Started()) << GetLastError();
  ASSERT_TRUE(exchange.WaitForLogins(1, 20s)) << service.Output();

  // Plain records, 8-bit text, a NUL, a tab and a long line, in one stream
  // cut across packets the way an exchange's buffer lets it go.
  std::vector<std::string> lines = {"31/05/24 08:15 201 01 1234 00:01:05", "31/05/24 08:16 202 02 5678 00:00:07"};
  std::string high;
  for (int b = 0x80; b <= 0xFF; ++b) high += static_cast<char>(b);
  lines.push_back("31/05/24 08:17 203 01 Caf\xE9 " + high);
  const char withNul[] = "31/05/24 08:18 204 01 x\0y\tz 00:00:01";
  lines.push_back(std::string(withNul, sizeof withNul - 1));
  lines.push_back("31/05/24 08:19 205 01 " + std::string(150, '9'));
  std::string stream;
  for (const auto& l : lines) stream += l + "\r\n";
  ASSERT_TRUE(exchange.SendRaw(stream.substr(0, 50)));
  std::this_thread::sleep_for(100ms);
  ASSERT_TRUE(exchange.SendRaw(stream.substr(50)));

  ASSERT_TRUE(server.WaitForRequests(lines.size(), 30s)) << service.Output();
  const auto requests = server.Requests();
  ASSERT_EQ(requests.size(), lines.size());
  for (std::size_t i = 0; i < lines.size(); ++i) {
    SCOPED_TRACE(i);
    EXPECT_EQ(test::RequestLine(requests[i]).rfind("POST /_uploadrec.php ", 0), 0u);
    EXPECT_EQ(test::RequestBody(requests[i]), test::FormBody(lines[i]));
  }
  // Each upload is taken off the journal once the server has answered, so
  // a later run sends none of them again.
  ASSERT_TRUE(WaitFor([&] {
    const std::string out = service.Output();
    return Count(out, "\nuploaded: ") == lines.size() &&
           out.find("\npending: 0", out.rfind("\nuploaded: ")) != std::string::npos;
  }, 10s)) << service.Output();
  service.Kill();
  auto journal = PendingJournal::Open(PendingJournal::DefaultPath());
  ASSERT_TRUE(journal);
  EXPECT_TRUE(journal->Load().empty());
  EXPECT_EQ(server.RequestCount(), lines.size());
}

}  // namespace
}  // namespace kx
