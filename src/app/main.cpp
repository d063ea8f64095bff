#include "App.h"
#include "ErrorHandler.h"
#include "ErrorUi.h"
#include "Headless.h"
#include "ErrorPresenter.h"
#include "KxApplication.h"
#include "PortMessageBox.h"
#include "StartSwitch.h"

int main(int argc, char** argv) {
  if (kx::HeadlessWanted(argc, argv)) return kx::RunHeadless(argc, argv);
  kx::InstallErrorHandlers();
  kx::KxApplication application(argc, argv);
  kx::InstallErrorUi();
  // Port classes report through the window's error box.
  kx::SetPortMessageBox([](const std::string& text, const std::string&) { kx::BoxError(text); });
  kx::App app;
  // After the application object took its own arguments (-platform, ...).
  return app.Start(kx::CommandTail(argc, argv));
}
