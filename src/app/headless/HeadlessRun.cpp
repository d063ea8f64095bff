#include "HeadlessRun.h"

#include <algorithm>
#include <atomic>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <memory>
#include <thread>

#include "Capture.h"
#include "HeadlessView.h"
#include "Http.h"
#include "HomeLock.h"
#include "HiveSettings.h"
#include "ByteText.h"
#include "KxReg.h"
#include "Messages.h"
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

constexpr auto kStopGrace = std::chrono::seconds(2);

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

// Without an operator, a journal that cannot be written is waited for: the
// retry question is answered Yes after a pause and told once a minute, so an
// upload the server took is still struck from the journal once there is room
// again, instead of the program ending and sending it twice after a restart.
// A stop request answers No. Every other message goes on as before.
class WaitingMessages : public Messages {
 public:
  WaitingMessages(std::string program, const std::atomic<bool>& stopping, std::chrono::milliseconds pause,
                  std::function<void()> keepAlive)
      : program_(std::move(program)),
        stopping_(stopping),
        pause_(pause),
        keepAlive_(std::move(keepAlive)),
        previous_(MessagesSet(this)) {}
  ~WaitingMessages() override { MessagesSet(previous_); }
  WaitingMessages(const WaitingMessages&) = delete;
  WaitingMessages& operator=(const WaitingMessages&) = delete;

  void Error(Window* owner, const std::string& caption, const std::string& text) override {
    Inner().Error(owner, caption, text);
  }
  void Info(Window* owner, const std::string& caption, const std::string& text) override {
    Inner().Info(owner, caption, text);
  }
  bool YesNo(Window* owner, const std::string& title, const std::string& text, BoxIcon icon) override {
    if (title != "Open failed" && title != "Write protected") return Inner().YesNo(owner, title, text, icon);
    const auto now = Clock::now();
    if (now >= nextNotice_) {
      nextNotice_ = now + std::chrono::minutes(1);
      std::fprintf(stderr, "%s: %s (waiting, trying again)\n", program_.c_str(), FirstLine(text).c_str());
      std::fflush(stderr);
    }
    // The service manager must not take the wait for a hang.
    for (const auto end = Clock::now() + pause_; !stopping_ && Clock::now() < end;) {
      if (keepAlive_) keepAlive_();
      std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    return !stopping_;
  }
  std::string SaveFile(Window* owner, const std::string& proposedName, const std::string& caption) override {
    return Inner().SaveFile(owner, proposedName, caption);
  }

 private:
  Messages& Inner() const { return previous_ ? *previous_ : HeadlessMessages(); }

  std::string program_;
  const std::atomic<bool>& stopping_;
  std::chrono::milliseconds pause_;
  std::function<void()> keepAlive_;
  Messages* previous_;
  Clock::time_point nextNotice_{};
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
    // A silent server must not hold up the stop; an answer on its way is
    // still read, so that the server does not get that line again.
    AbandonTransfers(kStopGrace);
    queue.Interrupt();
  });
  if (!signals.valid()) {
    std::fprintf(stderr, "%s: cannot watch for SIGTERM and SIGINT: %s\n", program.c_str(), std::strerror(errno));
    return 1;
  }

  // One program per settings directory, and never a journal elsewhere.
  std::string why;
  const std::unique_ptr<HomeLock> home = HomeLock::Take(why);
  if (!home) {
    std::fprintf(stderr, "%s: %s\n", program.c_str(), why.c_str());
    return 1;
  }

  Hive hive;
  CaptureSettings settings = CaptureSettings::Load();
  ApplyOptions(options, password, settings);
  HeadlessView view(settings, stdout, stderr);
  view.SetProgramName(program);

  auto journal = PendingJournal::Open(PendingJournal::DefaultPath());
  if (!journal) {
    std::fprintf(stderr, "%s: cannot open the journal of pending lines %s\n", program.c_str(),
                 reinterpret_cast<const char*>(PendingJournal::DefaultPath().u8string().c_str()));
    return 1;
  }
  basRead read(std::move(journal));
  basSent sent;
  view.SetStoredIdSource([&] { return sent.LastStoredId(); });
  ServiceNotify manager;
  // Once the journal is open, a write to it that fails is waited for.
  WaitingMessages waiting(program, stopping, std::min<std::chrono::milliseconds>(RetryPeriod(), std::chrono::seconds(1)),
                          [&] { manager.KeepAlive(); });
  StoppableUploader uploader(sent, stopping, [&] { manager.KeepAlive(); });
  read.SetUploader(&uploader);
  read.SetObserver(&view);

  Capture run(view, read, queue, [&](const std::string& address) { sent.cHttpLokasi = address; });
  capture = &run;
  run.LoadFilter();
  // Link notifications are handled while an upload waits for the server,
  // as the window does: a silent server must not hold up the exchange,
  // whose buffer is small. Each line is journaled as it completes.
  PendingEventsScope events([&] {
    queue.DispatchPending();
    view.FlushDue();
  });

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
    view.Flush();
    const auto wake = std::min(nextRetry, manager.NextKeepAlive());
    queue.WaitAndDispatch(std::chrono::ceil<std::chrono::milliseconds>(std::max(wake - now, Clock::duration::zero())));
  }

  manager.Stopping();
  run.ButtonStartStop();
  // What the link handed over before it closed is still ours: into the journal.
  queue.DispatchPending();
  if (!run.StoreLinesInHand())
    for (const std::string& line : run.LinesInHand())
      std::fprintf(stderr, "%s: not stored: %s\n", program.c_str(), PrintableLine(line).c_str());
  view.Say(std::string("stopped by ") + (signals.Received() == SIGINT ? "SIGINT" : "SIGTERM") + ", pending: " +
           std::to_string(read.PendingCount()));
  return 0;
}

}  // namespace kx
