// Does a silent upload server hold up the exchange? The capture control, the
// TCP link, the journal on disk and the upload run as the program runs them
// (link notifications handled while an upload waits), against an exchange
// on 127.0.0.1, twice: with no upload address (nothing is ever sent) and
// with a server that takes the connection and never answers. Prints, for
// each, how fast a burst of lines is taken and how long paced lines wait
// between the exchange sending them and their landing in the journal.
//
//   capture_stall_bench [burst lines] [paced lines]     (2000 and 50)
#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <string>
#include <thread>
#include <vector>

#include "BenchHome.h"
#include "BenchServer.h"
#include "Capture.h"
#include "ExchangeStandIn.h"
#include "Http.h"
#include "KxReg.h"
#include "LocalSocket.h"
#include "NotifyQueue.h"
#include "PendingEvents.h"
#include "PendingJournal.h"
#include "Process.h"
#include "Registry.h"
#include "basRead.h"
#include "basSent.h"

namespace {

using Clock = std::chrono::steady_clock;
using namespace std::chrono_literals;

using kx::bench::Ms;

// The settings as typed; nothing shown.
class QuietView : public kx::CaptureView {
 public:
  kx::CaptureSettings Settings() const override { return settings; }
  void SetStartStopCaption(const std::string&) override {}
  void SetStatusByte(const std::string&) override {}
  void SetStatusText(const std::string&) override {}
  void EnableSettings(bool) override {}
  void SetFocus(Focus) override {}
  void ErrorBox(const std::string& text) override { std::fprintf(stderr, "error: %s\n", text.c_str()); }
  bool AskYesNo(const std::string&, const std::string&) override { return false; }
  void ShowErrorInfo(const std::string&, bool) override {}
  void EditFilter(std::vector<std::string>&) override {}
  kx::CaptureSettings settings;
};

// When each line reached the queue.
class Arrivals : public kx::PendingLineObserver {
 public:
  void LineQueued(const std::string& line, bool) override {
    taken[line] = Clock::now();
    ++count;
  }
  std::map<std::string, Clock::time_point> taken;
  std::atomic<int> count{0};
};

// A listener that never accepts: connections complete in the kernel and
// requests go into its buffer, but no answer ever comes. Closing it resets them.
struct BlackHole {
  BlackHole() : fd(kx::ListenLocal(0, port, 128)) {}
  std::string Address() const { return "127.0.0.1:" + std::to_string(port); }
  uint16_t port = 0;
  kx::UniqueFd fd;
};

std::string Line(const char* kind, int i) {
  char text[80];
  std::snprintf(text, sizeof text, "31/05/24 %s %06d 201 01 0215551234 00:01:05", kind, i);
  return text;
}

struct Figures {
  double burstRate = 0;
  double medianMs = 0, worstMs = 0;
};

// One run: with `hole`, uploads go to it; without, nothing is uploaded.
bool Run(BlackHole* hole, int burst, int paced, Figures& out) {
  kx::test::ExchangeStandIn exchange;
  QuietView view;
  view.settings = {std::nullopt, {}, {}, {}, {}, "127.0.0.1", std::to_string(exchange.Port()), "",
                   hole ? hole->Address() : "unused.invalid"};
  kx::basRead read(kx::PendingJournal::Open(kx::PendingJournal::DefaultPath()));
  kx::basSent sent;
  Arrivals arrivals;
  read.SetObserver(&arrivals);
  if (hole) read.SetUploader(&sent);
  kx::Capture* capture = nullptr;
  kx::NotifyQueue queue([&](uint32_t m, uintptr_t w, intptr_t l) { capture->Dispatch(m, w, l); });
  kx::Capture run(view, read, queue, [&](const std::string& address) { sent.cHttpLokasi = address; });
  capture = &run;
  const int total = burst + paced;
  // As the window and the service do; once every line is in, the stuck
  // upload is ended so that the pass below returns.
  auto previous = kx::SetPendingEventsHook([&] {
    queue.DispatchPending();
    if (hole && arrivals.count >= total) hole->fd.reset();
  });
  run.ButtonStartStop();
  if (!run.IsStarted() || !exchange.WaitForLogins(1)) return false;

  // The exchange: a burst at once, then one line every 40 ms, each noted
  // when sent.
  std::vector<std::pair<std::string, Clock::time_point>> sentAt;
  Clock::time_point burstStart;
  std::thread feeder([&] {
    std::string text;
    for (int i = 0; i < burst; ++i) text += Line("10:00", i) + "\r\n";
    burstStart = Clock::now();
    exchange.SendRaw(text);
    const auto end = Clock::now() + 120s;
    while (arrivals.count < burst && Clock::now() < end) std::this_thread::sleep_for(5ms);
    for (int i = 0; i < paced; ++i) {
      std::this_thread::sleep_for(40ms);
      sentAt.emplace_back(Line("11:00", i), Clock::now());
      exchange.SendLine(sentAt.back().first);
    }
  });
  const auto end = Clock::now() + 180s;
  while (arrivals.count < total && Clock::now() < end) queue.WaitAndDispatch(20ms);
  feeder.join();
  if (hole) hole->fd.reset();
  run.ButtonStartStop();
  queue.DispatchPending();
  kx::SetPendingEventsHook(previous);

  if (auto last = arrivals.taken.find(Line("10:00", burst - 1)); last != arrivals.taken.end())
    out.burstRate = burst / (Ms(last->second - burstStart) / 1000.0);
  std::vector<double> waits;
  for (const auto& [line, at] : sentAt)
    if (auto found = arrivals.taken.find(line); found != arrivals.taken.end()) waits.push_back(Ms(found->second - at));
  std::sort(waits.begin(), waits.end());
  if (!waits.empty()) {
    out.medianMs = waits[waits.size() / 2];
    out.worstMs = waits.back();
  }
  return arrivals.count >= total && static_cast<int>(waits.size()) == paced;
}

}  // namespace

int main(int argc, char** argv) {
  const int burst = argc > 1 ? std::atoi(argv[1]) : 2000;
  const int paced = argc > 2 ? std::atoi(argv[2]) : 50;
  if (burst <= 0 || paced <= 0) {
    std::fprintf(stderr, "usage: capture_stall_bench [burst lines] [paced lines]\n");
    return 2;
  }
  kx::bench::DropProxySettings();
  // A throwaway settings directory for the journal and the settings.
  const std::filesystem::path dir = kx::bench::MakeBenchHome("kx-stall-bench");
  if (dir.empty()) return 1;
  kx::ApplicationNameSet("Kx-PABX");
  kx::RegistryObjectSet(std::make_unique<kx::Class_HKCU>());
  // Long enough that the one upload stays stuck for the whole run.
  kx::SetDefaultHttpLimits({10s, 600s, 1 << 20});

  Figures none, stuck;
  const bool okNone = Run(nullptr, burst, paced, none);
  std::filesystem::remove(kx::PendingJournal::DefaultPath());
  BlackHole hole;
  const bool okStuck = Run(&hole, burst, paced, stuck);
  kx::RegistryObjectSet(nullptr);
  std::filesystem::remove_all(dir);

  std::printf("no upload:           burst of %d lines taken at %.0f lines/s; %d paced lines waited %.1f ms median, "
              "%.1f ms worst%s\n",
              burst, none.burstRate, paced, none.medianMs, none.worstMs, okNone ? "" : " (INCOMPLETE)");
  std::printf("server never answers: burst of %d lines taken at %.0f lines/s; %d paced lines waited %.1f ms median, "
              "%.1f ms worst%s\n",
              burst, stuck.burstRate, paced, stuck.medianMs, stuck.worstMs, okStuck ? "" : " (INCOMPLETE)");
  std::printf("ratio stuck/none: %.2f\n", none.burstRate > 0 ? stuck.burstRate / none.burstRate : 0.0);
  return okNone && okStuck ? 0 : 1;
}
