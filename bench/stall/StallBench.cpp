// How long the window stops answering while an upload hangs: the main
// window on the offscreen platform, capturing from a loopback exchange, the
// upload server silent (it takes connections and never answers). A 10 ms
// timer in the window notes the gaps between its ticks; the figure is the
// longest gap while upload passes run, and how long the passes took.
//
//   stall_bench [lines] [request time-out ms]   (3 lines, 2000 ms)
#include <unistd.h>

#include <QApplication>
#include <QByteArray>
#include <QEventLoop>
#include <QTimer>
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <memory>

#include "BenchHome.h"
#include "BenchServer.h"
#include "DemoExchange.h"
#include "EventLoop.h"
#include "Http.h"
#include "KxApplication.h"
#include "KxReg.h"
#include "PendingEvents.h"
#include "Process.h"
#include "Registry.h"
#include "WinStart.h"
#include "basRead.h"

namespace {

using namespace std::chrono_literals;
using kx::bench::Clock;

using kx::bench::Ms;

}  // namespace

int main(int argc, char** argv) {
  if (!qEnvironmentVariableIsSet("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", QByteArray("offscreen"));
  kx::KxApplication app(argc, argv);
  const int lines = argc > 1 ? std::atoi(argv[1]) : 3;
  const int timeoutMs = argc > 2 ? std::atoi(argv[2]) : 2000;
  if (lines <= 0 || timeoutMs <= 0) {
    std::fprintf(stderr, "usage: stall_bench [lines] [request time-out ms]\n");
    return 2;
  }
  kx::bench::DropProxySettings();
  const std::filesystem::path home = kx::bench::MakeBenchHome("kx-stall");
  if (home.empty()) return 1;

  int status = 1;
  {
    kx::ApplicationNameSet("Kx-PABX");
    kx::AppReleaseSet(kx::BuildReleaseText());
    kx::LanguageSet(1);
    kx::RegistryObjectSet(std::make_unique<kx::Class_HKCU>());
    kx::demo::DemoExchange exchange(0, "BENCH");
    kx::bench::BlackHole silent;
    kx::KxRegWriteString("Setting", "Port", "");
    kx::KxRegWriteString("Setting", "TCP", "127.0.0.1");
    kx::KxRegWriteWord("Setting", "TCPPort", exchange.Port());
    kx::KxRegWriteString("Setting", "TCPPassword", "BENCH");
    kx::KxRegWriteString("Setting", "Http", silent.Address());
    kx::HttpLimits limits = kx::DefaultHttpLimits();
    limits.totalTimeout = std::chrono::milliseconds(timeoutMs);
    kx::SetDefaultHttpLimits(limits);
    // As the application object does: uploads let the window's events run.
    kx::SetPendingEventsHook([] { kx::ProcessPendingEvents(); });

    auto window = std::make_unique<kx::WinStart>();
    window->Show();
    window->ButtonStartStop();
    if (!window->IsStarted()) {
      std::fprintf(stderr, "the window did not start capture\n");
      return 1;
    }
    for (int i = 0; i < lines; ++i) exchange.Offer(kx::bench::CallLine(i));

    // Ticks while the lines arrive and the passes run; the measure ends once
    // every line is in and no pass has run for a while.
    QEventLoop loop;
    QTimer tick(nullptr);
    Clock::time_point last = Clock::now(), passBegan{}, passEnded{};
    double longest = 0;
    int ticks = 0;
    bool sawPass = false;
    QObject::connect(&tick, &QTimer::timeout, [&] {
      const auto now = Clock::now();
      const kx::basRead& read = window->ReadStore();
      if (read.lOnProcess() || sawPass) longest = std::max(longest, Ms(now - last));
      last = now;
      ++ticks;
      if (read.lOnProcess() && !sawPass) {
        sawPass = true;
        passBegan = now;
      }
      if (sawPass && !read.lOnProcess() && read.PendingCount() >= lines) {
        if (passEnded == Clock::time_point{}) passEnded = now;
        if (now - passEnded > 200ms) loop.quit();
      }
    });
    QTimer::singleShot(std::chrono::milliseconds(timeoutMs * (lines + 2) + 20000), &loop, &QEventLoop::quit);
    tick.start(10);
    loop.exec();
    tick.stop();
    const int pending = window->ReadStore().PendingCount();
    window->ButtonStartStop();
    window.reset();
    kx::RegistryObjectSet(nullptr);
    if (!sawPass || passEnded == Clock::time_point{}) {
      std::fprintf(stderr, "no upload pass was seen to begin and end (logins %d, lines sent %zu, pending %d)\n",
                   exchange.Logins(), exchange.Sent().size(), pending);
    } else {
      std::printf("main window, upload server silent, request time-out %d ms, %d lines:\n", timeoutMs, lines);
      std::printf("passes ran %.0f ms; longest gap between 10 ms ticks %.1f ms (%d ticks)\n",
                  Ms(passEnded - passBegan), longest, ticks);
      status = 0;
    }
  }
  std::filesystem::remove_all(home);
  return status;
}
