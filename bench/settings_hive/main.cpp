// Prints the time of one settings read and one settings write. Each call
// opens the hive, runs one transaction and closes it; start-up reads about
// twenty values and Start writes nine.
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <unistd.h>

#include "KxReg.h"
#include "Process.h"

int main() {
  std::string dir = (std::filesystem::temp_directory_path() / "kx-bench-XXXXXX").string();
  if (!::mkdtemp(dir.data())) return 1;
  ::setenv("KXPABX_HOME", dir.c_str(), 1);
  kx::ApplicationNameSet("Kx-PABX");
  kx::RegistryObjectSet(std::make_unique<kx::Class_HKCU>());

  using Clock = std::chrono::steady_clock;
  constexpr int kRounds = 200;
  auto start = Clock::now();
  for (int i = 0; i < kRounds; ++i) kx::KxRegWriteString("Setting", "Port" + std::to_string(i % 20), "COM1");
  const double writeUs = std::chrono::duration<double, std::micro>(Clock::now() - start).count() / kRounds;
  start = Clock::now();
  for (int i = 0; i < kRounds; ++i) kx::KxRegGetStringEx("Setting", "Port" + std::to_string(i % 20), "");
  const double readUs = std::chrono::duration<double, std::micro>(Clock::now() - start).count() / kRounds;

  std::printf("settings write: %.0f us per call\nsettings read:  %.0f us per call\n", writeUs, readUs);
  kx::RegistryObjectSet(nullptr);
  std::filesystem::remove_all(dir);
  return 0;
}
