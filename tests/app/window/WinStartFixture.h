/*
 * Gives each window test a fresh main window: SetUp sets the program's name, release, language and
 * registry object, Open builds and shows the window, and TearDown drops the window before the
 * registry object.
 */
#pragma once
#include <gtest/gtest.h>

#include <QTest>
#include <chrono>
#include <functional>
#include <memory>

#include "KxReg.h"
#include "Process.h"
#include "Registry.h"
#include "TempHome.h"
#include "WinStart.h"

namespace kx::test {

// A main window over a throwaway hive, as start-up leaves the process.
class WinStartFixture : public ::testing::Test {
 protected:
  void SetUp() override {
    ApplicationNameSet("Kx-PABX");
    AppReleaseSet(BuildReleaseText());
    LanguageSet(1);
    RegistryObjectSet(std::make_unique<Class_HKCU>());
  }
  void TearDown() override {
    window.reset();
    RegistryObjectSet(nullptr);
  }

  WinStart& Open() {
    window = std::make_unique<WinStart>();
    window->Show();
    return *window;
  }

  // Polls through QTest, which runs events between checks, for five seconds unless told otherwise.
  static bool WaitFor(const std::function<bool()>& done, std::chrono::milliseconds deadline = std::chrono::seconds(5)) {
    return QTest::qWaitFor(done, static_cast<int>(deadline.count()));
  }

  TempHome home;
  std::unique_ptr<WinStart> window;
};

}  // namespace kx::test
