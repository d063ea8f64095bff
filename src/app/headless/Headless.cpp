/*
 * Decides from the arguments whether a headless run is wanted, and runs it. It installs error
 * handlers and parses the options. --help is answered before, and --version after, the application
 * name, release and language are set. It reads the password file when one is given, then hands
 * over to RunCapture. The exit status is 2 for a bad command line or an unreadable password file,
 * 0 for help or version, and otherwise RunCapture's.
 */
#include "Headless.h"

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "ErrorHandler.h"
#include "HeadlessOptions.h"
#include "HeadlessRun.h"
#include "Process.h"
#include "SignalWatch.h"

namespace kx {

// Only an exact argument matches, so "--help=x" does not count here.
bool HeadlessWanted(int argc, char** argv) {
  for (int i = 1; i < argc; ++i)
    if (std::strcmp(argv[i], "--headless") == 0 || std::strcmp(argv[i], "--help") == 0 ||
        std::strcmp(argv[i], "--version") == 0)
      return true;
  return false;
}

int RunHeadless(int argc, char** argv, const std::string& program) {
  InstallErrorHandlers();
  // One event per line, also into a pipe or the journal.
  std::setvbuf(stdout, nullptr, _IOLBF, 0);

  HeadlessOptions options;
  std::string error;
  // argv + 1 leaves out the program name.
  if (!ParseHeadlessOptions(std::vector<std::string>(argv + 1, argv + argc), options, error)) {
    std::fprintf(stderr, "%s: %s\nTry '%s --help'.\n", program.c_str(), error.c_str(), program.c_str());
    return 2;
  }
  // The usage text needs only `program`, so help returns before any application state is set.
  if (options.help) {
    std::fputs(HeadlessUsage(program).c_str(), stdout);
    return 0;
  }
  ApplicationNameSet("Kx-PABX");
  AppReleaseSet(BuildReleaseText());
  LanguageSet(1);
  ErrorValuesRefresh();
  if (options.version) {
    std::puts(Ret_Build().c_str());
    return 0;
  }
  std::string password;
  // Without --password-file, the password stays empty.
  if (options.passwordFile && !ReadPasswordFile(*options.passwordFile, password, error)) {
    std::fprintf(stderr, "%s: %s\n", program.c_str(), error.c_str());
    return 2;
  }
  IgnoreBrokenPipe();
  return RunCapture(options, password, program);
}

}  // namespace kx
