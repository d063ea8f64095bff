/*
 * Copies text to the system clipboard and reads it back, through the Qt application's clipboard
 * and the QtBridge string conversions.
 */
#include "Clipboard.h"

#include <QClipboard>
#include <QGuiApplication>

#include "QtBridge.h"

namespace kx {

void CopyToClipboard(const std::string& text) { QGuiApplication::clipboard()->setText(ToQt(text)); }

std::string ClipboardText() { return FromQt(QGuiApplication::clipboard()->text()); }

}  // namespace kx
