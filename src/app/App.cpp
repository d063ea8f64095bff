#include "App.h"

#include <clocale>

#include "Boxes.h"
#include "ErrorHandler.h"
#include "EventLoop.h"
#include "HomeLock.h"
#include "KxReg.h"
#include "PendingEvents.h"
#include "Paths.h"
#include "Process.h"
#include "ProgramLocation.h"
#include "SplashScreen.h"
#include "StartSwitch.h"
#include "WinStart.h"

namespace kx {

App::App() = default;

App::~App() {
  main_.reset();
  splash_.reset();
}

int App::Start(const std::string& commandTail) {
  if (!StartInit() || !TakeHome()) return 1;
  Initialize();
  OpenMainWindow(commandTail);
  return RunEventLoop();
}

bool App::StartInit() {
  const LocationVerdict verdict = CheckProgramLocation(ProgramDir());
  if (!verdict.message.empty()) ErrorBox(nullptr, verdict.message);
  return verdict.allowed;
}

bool App::TakeHome() {
  std::string why;
  home_ = HomeLock::Take(why);
  if (!home_) ErrorBox(nullptr, "Kx-PABX: " + why);
  return home_ != nullptr;
}

void App::Initialize() {
  splash_ = std::make_unique<SplashScreen>();
  splash_->Show();
  // The application object took the environment's locale; numbers in
  // answers and settings are read and written in the C form, and shown
  // through the one formatting routine (fmt) everywhere.
  std::setlocale(LC_NUMERIC, "C");
  LanguageSet(1);
  ApplicationNameSet("Kx-PABX");
  AppReleaseSet(BuildReleaseText());
  ErrorValuesRefresh();
  RegistryObjectSet(std::make_unique<Class_HKCU>());
  // Uploads let the window run its pending events while they wait.
  SetPendingEventsHook([] { ProcessPendingEvents(); });
}

void App::OpenMainWindow(const std::string& commandTail) {
  main_ = std::make_unique<WinStart>();
  main_->Show();
  if (StartSwitchGiven(commandTail)) main_->ButtonStartStop();
}

}  // namespace kx
