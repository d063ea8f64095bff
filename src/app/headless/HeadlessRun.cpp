#include "HeadlessRun.h"

#include <atomic>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>

#include "Capture.h"
#include "HeadlessView.h"
#include "HomeLock.h"
#include "HiveSettings.h"
#include "KxReg.h"
#include "NotifyQueue.h"
#include "PendingJournal.h"
#include "Registry.h"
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

int RunCapture(const HeadlessOptions& options, const std::string& password) {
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
    std::fprintf(stderr, "kx-pabx: cannot watch for SIGTERM and SIGINT: %s\n", std::strerror(errno));
    return 1;
  }

  // One program per settings directory, and never a journal elsewhere.
  std::string why;
  const std::unique_ptr<HomeLock> home = HomeLock::Take(why);
  if (!home) {
    std::fprintf(stderr, "kx-pabx: %s\n", why.c_str());
    return 1;
  }

  Hive hive;
  CaptureSettings settings = CaptureSettings::Load();
  ApplyOptions(options, password, settings);
  HeadlessView view(settings, stdout, stderr);

  auto journal = PendingJournal::Open(PendingJournal::DefaultPath());
  if (!journal) {
    std::fprintf(stderr, "kx-pabx: cannot open the journal of pending lines %s\n",
                 PendingJournal::DefaultPath().c_str());
    return 1;
  }
  basRead read(std::move(journal));
  basSent sent;
  view.SetStoredIdSource([&] { return sent.LastStoredId(); });
  StoppableUploader uploader(sent, stopping);
  read.SetUploader(&uploader);
  read.SetObserver(&view);

  Capture run(view, read, queue, [&](const std::string& address) { sent.cHttpLokasi = address; });
  capture = &run;
  run.LoadFilter();
  // No pending-events hook: link notifications wait in the queue while an
  // upload runs, and the link waits for them. A hand-off is thus never
  // taken into memory halfway through a line, where a crash would lose it
  // after the exchange has counted it as delivered; the exchange buffers.

  run.ButtonStartStop();
  if (!run.IsStarted()) {
    if (!view.ErrorShown()) std::fputs("kx-pabx: capture could not start\n", stderr);
    return 1;
  }
  view.Say("started: " + Describe(settings));
  if (read.PendingCount() > 0) read.SendData();  // what the last run left

  const auto period = RetryPeriod();
  auto nextRetry = Clock::now() + period;
  while (!stopping) {
    const auto now = Clock::now();
    if (now >= nextRetry) {
      run.Dispatch(WM_TIMER, Capture::kRetryTimerId, 0);
      nextRetry = Clock::now() + period;
      continue;
    }
    queue.WaitAndDispatch(std::chrono::ceil<std::chrono::milliseconds>(nextRetry - now));
  }

  run.ButtonStartStop();
  // What the link handed over before it closed is still ours: into the journal.
  queue.DispatchPending();
  if (!run.StoreLinesInHand())
    for (const std::string& line : run.LinesInHand())
      std::fprintf(stderr, "kx-pabx: not stored: %s\n", PrintableLine(line).c_str());
  view.Say(std::string("stopped by ") + (signals.Received() == SIGINT ? "SIGINT" : "SIGTERM") + ", pending: " +
           std::to_string(read.PendingCount()));
  return 0;
}

}  // namespace kx
