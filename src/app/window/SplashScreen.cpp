/*
 * Builds the start-up splash: the program name in large type above the release text, white on dark
 * blue, both centred. Show raises it and arms a one-shot timer, and the timer's tick destroys the
 * window.
 */
#include "SplashScreen.h"

#include "EventLoop.h"
#include "Process.h"

namespace kx {

namespace {
const Color kBackground{0, 51, 102};
const Color kText{255, 255, 255};
}  // namespace

SplashScreen::SplashScreen(Window* owner) : DialogWindow(owner, kTemplateSize, Style::Popup) {
  // Start-up sets the process-wide name only after the splash is up.
  oDCName = std::make_unique<Label>(*this, 100, Rect{0, 0, 380, 110}, "Kx-PABX", Align::Center);
  oDCName->SetFont(Font{"Microsoft Sans Serif", 36, true});
  // The two labels stack 110 and 62 high, together filling the template height of 172 exactly.
  oDCRelease = std::make_unique<Label>(*this, 101, Rect{0, 110, 380, 62}, "Release : " + BuildReleaseText(),
                                       Align::Center);
  oDCRelease->SetFont(Font{"Microsoft Sans Serif", 12, true});
  for (Label* label : {oDCName.get(), oDCRelease.get()}) {
    label->SetBackground(kBackground);
    label->SetTextColor(kText);
  }
}

SplashScreen::~SplashScreen() = default;

void SplashScreen::Show() {
  DialogWindow::Show();
  CenterOnScreen();
  SetTopmost();
  StartOneShotTimer(1);
  // Pending events run here so the splash is painted before Show returns to the caller.
  ProcessPendingEvents();
}

void SplashScreen::Timer() { Destroy(); }

}  // namespace kx
