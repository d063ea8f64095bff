#include "HeadlessRun.h"

#include <algorithm>
#include <atomic>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <memory>

#include "Capture.h"
#include "HeadlessView.h"
#include "HiveSettings.h"
#include "KxReg.h"
#include "NotifyQueue.h"
#include "PendingEvents.h"
#include "PendingJournal.h"
#include "Registry.h"
#include "ServiceNotify.h"
#include "SignalWatch.h"
#include "StoppableUploader.h"
#include "basRead.h"
#include "basSent.h"

namespace kx {
namespace {

using Clock = std::chrono::steady_clock;

std::string Describe(const CaptureSettings& s) {
  const std::string link = !s.tcp.empty() ? "TCP " + s.tcp + ":" + std::to_string(TcpPortValue(s.tcpPort))
                                          : "serial " + s.port.value_or("");
  return link + ", upload to " + s.http;
}

// The upload's pending-events hook for the run's lifetime.
struct PendingEventsScope {
  explicit PendingEventsScope(std::function<void()> hook) : previous(SetPendingEventsHook(std::move(hook))) {}
  ~PendingEventsScope() { SetPendingEventsHook(std::move(previous)); }
  std::function<void()> previous;
};

// The registry object for the run's lifetime.
struct Hive {
  Hive() { RegistryObjectSet(std::make_unique<Class_HKCU>()); }
  ~Hive() { RegistryObjectSet(nullptr); }
};

}  // namespace

std::chrono::milliseconds RetryPeriod() {
  if (const char* text = std::getenv("KXPABX_RETRY_MS"); text && *text) {
    char* end = nullptr;
    const long ms = std::strtol(text, &end, 10);
    if (*end == '\0' && ms > 0) return std::chrono::milliseconds(ms);
  }
  return std::chrono::milliseconds(Capture::kRetryPeriodMs);
}

int RunCapture(const HeadlessOptions& options, const std::string& password, const std::string& program) {
  std::atomic<bool> stopping{false};
  Capture* capture = nullptr;
  NotifyQueue queue([&](uint32_t msg, uintptr_t wParam, intptr_t lParam) {
    if (capture) capture->Dispatch(msg, wParam, lParam);
  });
  // Before any other thread starts, so that all of them leave the signals to it.
  SignalWatch signals([&](int) {
    stopping = true;
    queue.Interrupt();
  });
  if (!signals.valid()) {
    std::fprintf(stderr, "%s: cannot watch for SIGTERM and SIGINT: %s\n", program.c_str(), std::strerror(errno));
    return 1;
  }

  Hive hive;
  CaptureSettings settings = CaptureSettings::Load();
  ApplyOptions(options, password, settings);
  HeadlessView view(settings, stdout, stderr);

  auto journal = PendingJournal::Open(PendingJournal::DefaultPath());
  if (!journal) {
    std::fprintf(stderr, "%s: cannot open the journal of pending lines %s\n", program.c_str(),
                 PendingJournal::DefaultPath().c_str());
    return 1;
  }
  basRead read(std::move(journal));
  basSent sent;
  view.SetStoredIdSource([&] { return sent.LastStoredId(); });
  ServiceNotify manager;
  StoppableUploader uploader(sent, stopping, [&] { manager.KeepAlive(); });
  read.SetUploader(&uploader);
  read.SetObserver(&view);

  Capture run(view, read, queue, [&](const std::string& address) { sent.cHttpLokasi = address; });
  capture = &run;
  run.LoadFilter();
  // Link notifications are handled while an upload waits for the server,
  // as the window does: a silent server must not hold up the exchange,
  // whose buffer is small. Each line is journaled as it completes.
  PendingEventsScope events([&] { queue.DispatchPending(); });

  run.ButtonStartStop();
  if (!run.IsStarted()) {
    if (!view.ErrorShown()) std::fprintf(stderr, "%s: capture could not start\n", program.c_str());
    return 1;
  }
  view.Say("started: " + Describe(settings));
  manager.Ready();
  if (read.PendingCount() > 0) read.SendData();  // what the last run left

  const auto period = RetryPeriod();
  auto nextRetry = Clock::now() + period;
  while (!stopping) {
    // From this loop, so that a service stuck anywhere is restarted.
    manager.KeepAlive();
    const auto now = Clock::now();
    if (now >= nextRetry) {
      run.Dispatch(WM_TIMER, Capture::kRetryTimerId, 0);
      nextRetry = Clock::now() + period;
      continue;
    }
    const auto wake = std::min(nextRetry, manager.NextKeepAlive());
    queue.WaitAndDispatch(std::chrono::ceil<std::chrono::milliseconds>(std::max(wake - now, Clock::duration::zero())));
  }

  manager.Stopping();
  run.ButtonStartStop();
  // What the link handed over before it closed is still ours: into the journal.
  queue.DispatchPending();
  view.Say(std::string("stopped by ") + (signals.Received() == SIGINT ? "SIGINT" : "SIGTERM") + ", pending: " +
           std::to_string(read.PendingCount()));
  return 0;
}

}  // namespace kx
