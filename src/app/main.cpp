#include "App.h"
#include "ErrorHandler.h"
#include "ErrorUi.h"
#include "Headless.h"
#include "KxApplication.h"
#include "StartSwitch.h"

int main(int argc, char** argv) {
  if (kx::HeadlessWanted(argc, argv)) return kx::RunHeadless(argc, argv);
  kx::InstallErrorHandlers();
  kx::KxApplication application(argc, argv);
  kx::InstallErrorUi();
  kx::App app;
  // After the application object took its own arguments (-platform, ...).
  return app.Start(kx::CommandTail(argc, argv));
}
