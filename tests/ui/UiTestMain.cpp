// One application object for the whole test program, on the offscreen
// platform unless the environment names another.
#include <gtest/gtest.h>

#include <QByteArray>
#include <QtGlobal>

#include "Boxes.h"
#include "EventLoop.h"

int main(int argc, char** argv) {
  if (!qEnvironmentVariableIsSet("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", QByteArray("offscreen"));
  kx::UiApplication app(argc, argv);
  kx::InstallToolkitMessages();  // the real boxes, unless a test scripts them
  testing::InitGoogleTest(&argc, argv);
  return RUN_ALL_TESTS();
}
