// Draws the main window, as it opens on a first run with a line pending and
// its failure shown, into the PNG file named on the command line.
#include <QByteArray>
#include <QPixmap>
#include <QWidget>
#include <QtGlobal>
#include <cstdio>

#include "Capture.h"
#include "KxApplication.h"
#include "KxReg.h"
#include "Process.h"
#include "TempHome.h"
#include "WinStart.h"
#include "basRead.h"

int main(int argc, char** argv) {
  if (argc < 2) {
    std::fprintf(stderr, "usage: winstart_screenshot out.png\n");
    return 2;
  }
  if (!qEnvironmentVariableIsSet("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", QByteArray("offscreen"));
  kx::KxApplication app(argc, argv);
  kx::test::TempHome home;
  kx::ApplicationNameSet("Kx-PABX");
  kx::AppReleaseSet(kx::BuildReleaseText());
  kx::LanguageSet(1);
  kx::RegistryObjectSet(std::make_unique<kx::Class_HKCU>());
  {
    kx::WinStart w;
    w.Show();
    QApplication::processEvents();
    w.ReadStore().AcceptLine("31/05/24 08:15 201 01 0215551234 00:01:05");
    w.ReadStore().GoTo(1);
    w.ReadStore().FieldPut("LASTERROR", "31/05/2024 08:15:00\r\nNo answer from 127.0.0.1:9");
    w.CaptureControl().ShowErrorInfo();
    w.SetStatusByte("27");
    w.SetStatusText("Read: 31/05/24 08:20 202");
    QApplication::processEvents();
    if (!w.Widget()->grab().save(QString::fromLocal8Bit(argv[1]), "PNG")) return 1;
  }
  kx::RegistryObjectSet(nullptr);
  return 0;
}
