// kx-demo: both peers of Kx-PABX on 127.0.0.1, for trying the program out
// without an exchange or a server: an exchange that prints calls over its
// SMDR TCP service and an upload server that turns call lines into records.
#include <signal.h>

#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <exception>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>
#include <vector>

#include "CallFeed.h"
#include "DemoExchange.h"
#include "KxReg.h"
#include "Process.h"
#include "Registry.h"
#include "UploadEndpoint.h"

namespace {

using namespace kx::demo;

constexpr const char* kUsage =
    "Usage: kx-demo [options]\n"
    "Plays a telephone exchange (SMDR over TCP) and an upload server on 127.0.0.1\n"
    "until SIGINT or SIGTERM. SIGUSR1 takes the server down (every upload refused)\n"
    "and up again.\n"
    "\n"
    "  --exchange-port N   port of the exchange's SMDR service (0: any free port; default 0)\n"
    "  --http-port N       port of the upload server (0: any free port; default 0)\n"
    "  --password TEXT     the exchange's SMDR password (default QWKTNZR)\n"
    "  --interval-ms N     pause between two calls (default 1000)\n"
    "  --page-lines N      calls per printed page, each page under a header (default 30)\n"
    "  --burst-every N     a burst of calls after every N single calls (0: none; default 20)\n"
    "  --burst-size N      calls in a burst, at most 32 (default 6)\n"
    "  --calls N           stop printing after N calls (0: never; default 0)\n"
    "  --seed N            seed of the invented calls (default 1)\n"
    "  --refuse-every N    the server refuses every N-th upload (0: never; default 0)\n"
    "  --stored-log FILE   append every stored record there as ID TAB line\n"
    "  --ports-file FILE   write EXCHANGE_PORT=... and HTTP_PORT=... there once listening\n"
    "  --write-settings    point the Kx-PABX settings (in $KXPABX_HOME, else\n"
    "                      ~/.config/kx-pabx) at these two peers, once listening\n"
    "  --help              this text\n";

// Command-line settings with their defaults. pace goes to the call feed as it stands.
struct Options {
  uint16_t exchangePort = 0, httpPort = 0;
  std::string password = "QWKTNZR";
  Pace pace;
  uint32_t seed = 1;
  int refuseEvery = 0;
  std::filesystem::path storedLog, portsFile;
  bool writeSettings = false;
};

// At most nine digits keeps the value under 1,000,000,000, so std::stol cannot overflow. Signs,
// spaces and empty text are rejected.
std::optional<long> Number(const std::string& text, long max) {
  if (text.empty() || text.size() > 9) return std::nullopt;
  for (char c : text)
    if (c < '0' || c > '9') return std::nullopt;
  const long v = std::stol(text);
  return v <= max ? std::optional<long>(v) : std::nullopt;
}

// False (with a message) on a bad command line.
bool Parse(int argc, char** argv, Options& o) {
  // --help and --write-settings take no value. Every other argument takes the next one as its
  // value, even when the option is unknown.
  for (int i = 1; i < argc; ++i) {
    const std::string arg = argv[i];
    if (arg == "--help") {
      std::fputs(kUsage, stdout);
      std::exit(0);
    }
    if (arg == "--write-settings") {
      o.writeSettings = true;
      continue;
    }
    if (i + 1 >= argc) {
      std::fprintf(stderr, "kx-demo: unknown option or missing value: %s\n", arg.c_str());
      return false;
    }
    const std::string value = argv[++i];
    auto number = [&](long max) {
      auto n = Number(value, max);
      if (!n) std::fprintf(stderr, "kx-demo: %s takes a number from 0 to %ld, not '%s'\n", arg.c_str(), max, value.c_str());
      return n;
    };
    // n starts engaged so options that take text pass the final check. A numeric option leaves it
    // empty on a bad number, after its message is printed.
    std::optional<long> n = 0;
    if (arg == "--exchange-port") { if ((n = number(65535))) o.exchangePort = static_cast<uint16_t>(*n); }
    else if (arg == "--http-port") { if ((n = number(65535))) o.httpPort = static_cast<uint16_t>(*n); }
    else if (arg == "--password") o.password = value;
    else if (arg == "--interval-ms") { if ((n = number(3600000))) o.pace.interval = std::chrono::milliseconds(*n); }
    else if (arg == "--page-lines") { if ((n = number(100000))) o.pace.pageLines = static_cast<int>(*n); }
    else if (arg == "--burst-every") { if ((n = number(100000))) o.pace.burstEvery = static_cast<int>(*n); }
    else if (arg == "--burst-size") { if ((n = number(CallGenerator::kExtensions))) o.pace.burstSize = static_cast<int>(*n); }
    else if (arg == "--calls") { if ((n = number(999999999))) o.pace.calls = *n; }
    else if (arg == "--seed") { if ((n = number(999999999))) o.seed = static_cast<uint32_t>(*n); }
    else if (arg == "--refuse-every") { if ((n = number(100000))) o.refuseEvery = static_cast<int>(*n); }
    else if (arg == "--stored-log") o.storedLog = value;
    else if (arg == "--ports-file") o.portsFile = value;
    else {
      std::fprintf(stderr, "kx-demo: unknown option %s (see --help)\n", arg.c_str());
      return false;
    }
    if (!n) return false;
  }
  return true;
}

// Written whole or not at all, so a waiting script never reads half of it.
bool WritePorts(const std::filesystem::path& file, uint16_t exchange, uint16_t http) {
  // The temporary file sits beside the target, so the rename stays within one directory and
  // replaces any old file in one step.
  const auto temp = file.string() + ".tmp";
  {
    std::ofstream out(temp);
    out << "EXCHANGE_PORT=" << exchange << "\nHTTP_PORT=" << http << "\n";
    // A failed write leaves the temporary file behind and gives false.
    if (!out.flush()) return false;
  }
  std::error_code ec;
  std::filesystem::rename(temp, file, ec);
  return !ec;
}

// The exchange and upload settings of Kx-PABX, written as its Start writes them.
bool WriteSettings(uint16_t exchange, uint16_t http, const std::string& password) {
  // Selects the application name and the current-user store before any write.
  kx::ApplicationNameSet("Kx-PABX");
  kx::RegistryObjectSet(std::make_unique<kx::Class_HKCU>());
  // The && chain stops at the first failed write.
  bool ok = kx::KxRegWriteString("Setting", "TCP", "127.0.0.1") == kx::kRegSuccess &&
            kx::KxRegWriteWord("Setting", "TCPPort", exchange) == kx::kRegSuccess &&
            kx::KxRegWriteString("Setting", "TCPPassword", password) == kx::kRegSuccess &&
            kx::KxRegWriteString("Setting", "Http", "127.0.0.1:" + std::to_string(http)) == kx::kRegSuccess;
  // The store is cleared whether or not the writes succeeded.
  kx::RegistryObjectSet(nullptr);
  return ok;
}

}  // namespace

int main(int argc, char** argv) {
  Options o;
  if (!Parse(argc, argv, o)) return 2;

  // The threads inherit the mask; the signals are taken below with sigwait.
  sigset_t stop;
  sigemptyset(&stop);
  sigaddset(&stop, SIGINT);
  sigaddset(&stop, SIGTERM);
  sigaddset(&stop, SIGUSR1);
  // This must run before the exchange, server and feed start their threads. Otherwise one of them
  // could take SIGINT with its default action and end the process without cleanup.
  pthread_sigmask(SIG_BLOCK, &stop, nullptr);

  std::time_t now = std::time(nullptr);
  std::tm today{};
  // Today's local date goes to the call generator. tm_year counts from 1900 and tm_mon from 0,
  // hence the corrections below.
  localtime_r(&now, &today);
  try {
    DemoExchange exchange(o.exchangePort, o.password);
    UploadEndpoint server(o.httpPort, o.refuseEvery, o.storedLog);
    CallFeed feed(exchange, CallGenerator(o.seed, today.tm_year + 1900, today.tm_mon + 1, today.tm_mday), o.pace);
    std::printf("kx-demo: exchange (SMDR over TCP) on 127.0.0.1:%u, password %s\n", exchange.Port(),
                o.password.c_str());
    std::printf("kx-demo: upload server on http://127.0.0.1:%u/_uploadrec.php\n", server.Port());
    std::fflush(stdout);
    // The file is written only after both peers are constructed, so a script waiting for it finds
    // them listening, with the bound ports even when port 0 was asked for.
    if (!o.portsFile.empty() && !WritePorts(o.portsFile, exchange.Port(), server.Port())) {
      std::fprintf(stderr, "kx-demo: cannot write %s\n", o.portsFile.c_str());
      return 1;
    }
    if (o.writeSettings && !WriteSettings(exchange.Port(), server.Port(), o.password)) {
      std::fprintf(stderr, "kx-demo: cannot write the Kx-PABX settings\n");
      return 1;
    }
    bool down = false;
    // SIGUSR1 toggles refusal and keeps waiting. SIGINT, SIGTERM or a failed sigwait ends the
    // loop.
    for (int signo = 0; sigwait(&stop, &signo) == 0 && signo == SIGUSR1;) {
      down = !down;
      server.SetRefusing(down);
      std::printf(down ? "kx-demo: upload server down, refusing every upload\n" : "kx-demo: upload server up again\n");
      std::fflush(stdout);
    }
    // When the try block ends, the feed, the server and the exchange are destroyed in that order,
    // which stops their threads.
    std::printf("kx-demo: %ld calls printed, %zu records stored\n", feed.Calls(), server.StoredRecords().size());
  } catch (const std::exception& e) {
    // Failures from building the peers, such as a port already taken, exit with 1. A bad command
    // line exits with 2.
    std::fprintf(stderr, "kx-demo: %s\n", e.what());
    return 1;
  }
  return 0;
}
