#pragma once

namespace kx {

// Sends Qt's fatal messages (qFatal and Qt's own fatal errors) into the
// global error handler; other messages go on to the handler that was in
// place before.
void InstallQtFatalHandler();

}  // namespace kx
