#include <cstdio>

#include "App.h"
#include "DisplayCheck.h"
#include "ErrorHandler.h"
#include "ErrorUi.h"
#include "Headless.h"
#include "KxApplication.h"
#include "Process.h"
#include "ReportProgram.h"
#include "StartSwitch.h"

int main(int argc, char** argv) {
  // First of all: every error record from here on carries them.
  kx::ApplicationNameSet("Kx-PABX");
  kx::AppReleaseSet(kx::BuildReleaseText());
  if (kx::ErrorReportWanted(argc, argv)) {
    // Started by the error handling of a failing run, to show its report.
    QApplication reportOnly(argc, argv);
    return kx::RunErrorReport();
  }
  if (kx::HeadlessWanted(argc, argv)) return kx::RunHeadless(argc, argv);
  // Without a display the toolkit would abort with a crash record.
  if (const std::string message = kx::NoDisplayMessage(argc, argv); !message.empty()) {
    std::fprintf(stderr, "%s\n", message.c_str());
    return 1;
  }
  kx::InstallErrorHandlers();
  kx::KxApplication application(argc, argv);
  kx::InstallErrorUi();
  kx::ErrorReportProgramEnable();
  kx::App app;
  // After the application object took its own arguments (-platform, ...).
  return app.Start(kx::CommandTail(argc, argv));
}
