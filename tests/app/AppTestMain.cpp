// One application object for the whole test program, on the offscreen
// platform unless the environment names another.
#include <gtest/gtest.h>

#include <QByteArray>
#include <QtGlobal>

#include "KxApplication.h"

int main(int argc, char** argv) {
  if (!qEnvironmentVariableIsSet("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", QByteArray("offscreen"));
  kx::KxApplication app(argc, argv);
  testing::InitGoogleTest(&argc, argv);
  return RUN_ALL_TESTS();
}
