// Tests that need a real X server: stacking of windows, which the offscreen
// platform does not keep. Starts its own Xvfb on a free display and runs
// the application object on the xcb platform against it.
#include <gtest/gtest.h>

#include <QByteArray>
#include <QtGlobal>

#include <csignal>
#include <cstdio>
#include <cstring>
#include <string>
#include <sys/wait.h>
#include <unistd.h>

#include "KxApplication.h"

namespace {

pid_t gServer = -1;

// The display number Xvfb reports once it accepts clients; -1 on failure.
int StartXvfb() {
  int fds[2];
  if (::pipe(fds) != 0) return -1;
  gServer = ::fork();
  if (gServer == 0) {
    ::close(fds[0]);
    const std::string fd = std::to_string(fds[1]);
    ::execlp("Xvfb", "Xvfb", "-displayfd", fd.c_str(), "-screen", "0", "1024x768x24", "-nolisten", "tcp",
             static_cast<char*>(nullptr));
    ::_exit(127);
  }
  ::close(fds[1]);
  std::string number;
  char c;
  while (::read(fds[0], &c, 1) == 1 && c != '\n') number += c;
  ::close(fds[0]);
  return number.empty() ? -1 : std::stoi(number);
}

void StopXvfb() {
  if (gServer <= 0) return;
  ::kill(gServer, SIGTERM);
  ::waitpid(gServer, nullptr, 0);
}

}  // namespace

int main(int argc, char** argv) {
  testing::InitGoogleTest(&argc, argv);
  if (testing::GTEST_FLAG(list_tests)) return RUN_ALL_TESTS();
  const int display = StartXvfb();
  if (display < 0) {
    std::fprintf(stderr, "cannot start Xvfb (scripts/install-deps.sh installs it)\n");
    StopXvfb();
    return 1;
  }
  qputenv("DISPLAY", QByteArray(":") + QByteArray::number(display));
  qputenv("QT_QPA_PLATFORM", "xcb");
  int status = 0;
  {
    kx::KxApplication app(argc, argv);
    status = RUN_ALL_TESTS();
  }
  StopXvfb();
  return status;
}
