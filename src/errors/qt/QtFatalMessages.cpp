/*
 * Turns Qt fatal messages into an ErrorRecord for MyErrorHandler and forwards every message, fatal
 * or not, to the handler installed before.
 */
#include "QtFatalMessages.h"

#include "ErrorRecord.h"

#include <QtGlobal>
#include <QString>

namespace kx {
namespace {

QtMessageHandler gPrevious = nullptr;

void OnQtMessage(QtMsgType type, const QMessageLogContext& context, const QString& message) {
  if (type == QtFatalMsg) {
    ErrorRecord e;
    e.GenCode = kGenCodeQtFatal;
    e.SubSystem = "Qt";
    e.Description = message.toStdString();
    if (context.file) e.FileName = context.file;
    if (context.function) e.Operation = context.function;
    MyErrorHandler(e);
  }
  if (gPrevious) gPrevious(type, context, message);
}

}  // namespace

void InstallQtFatalHandler() {
  QtMessageHandler previous = qInstallMessageHandler(OnQtMessage);
  // A second call gets OnQtMessage back; keeping it out of gPrevious stops OnQtMessage from
  // calling itself.
  if (previous != OnQtMessage) gPrevious = previous;
}

}  // namespace kx
