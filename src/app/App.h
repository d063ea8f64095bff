#pragma once
#include <memory>
#include <string>

namespace kx {

class HomeLock;
class SplashScreen;
class WinStart;

// Start-up: the refusal to run from a network file system, the splash, the
// process-wide values and the registry object, the main window, the start
// switch, then the event loop until the main window closes. Needs the
// application object (KxApplication) to exist.
class App {
 public:
  App();
  ~App();
  App(const App&) = delete;
  App& operator=(const App&) = delete;

  // All of start-up and the event loop. `commandTail` is the text after the
  // program path (CommandTail). Returns the exit status: 1 when the program
  // may not run from where it is, or its settings directory cannot be made
  // or is in use by another instance.
  int Start(const std::string& commandTail);

  // False, after telling the operator, when the program's directory is on
  // a network file system.
  bool StartInit();
  // Makes and locks the settings directory; false, after telling the
  // operator, when it cannot be made or another instance holds it.
  bool TakeHome();
  // The splash, the formatting conventions, language, name, release and
  // the registry object.
  void Initialize();
  // Creates and shows the main window; presses Start when the tail asks.
  void OpenMainWindow(const std::string& commandTail);

  WinStart* MainWindow() const { return main_.get(); }
  SplashScreen* Splash() const { return splash_.get(); }

 private:
  std::unique_ptr<HomeLock> home_;
  std::unique_ptr<SplashScreen> splash_;
  std::unique_ptr<WinStart> main_;
};

}  // namespace kx
