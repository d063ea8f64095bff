/*
 * Builds the Windows message for a port failure. It asks the system for the text of the error
 * number and adds a hint for a busy or missing port.
 */
#include <windows.h>

#include "Port.h"

namespace kx {

// The port's error numbers are the system's here (GetLastError).
std::string PortErrorText(const Port& port) {
  const int err = port.ErrorNumber();
  if (err == 0) return port.ErrorDesc();
  char text[512] = {};
  // Language 0 lets the system pick the language. n is the number of characters written into the
  // 512-byte buffer.
  DWORD n = ::FormatMessageA(FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS, nullptr,
                             static_cast<DWORD>(err), 0, text, sizeof text, nullptr);
  while (n > 0 && (text[n - 1] == '\r' || text[n - 1] == '\n' || text[n - 1] == ' ' || text[n - 1] == '.')) --n;
  // Trailing CR, LF, spaces and periods are trimmed before this point. A number the system has no
  // text for gives "system error N".
  std::string reason = n > 0 ? std::string(text, n) : "system error " + std::to_string(err);
  // Access denied, a sharing violation and busy are all read as the port being held by another
  // program.
  if (err == ERROR_ACCESS_DENIED || err == ERROR_SHARING_VIOLATION || err == ERROR_BUSY)
    reason += ": another program has the port open";
  if (err == ERROR_FILE_NOT_FOUND || err == ERROR_PATH_NOT_FOUND) reason += ": there is no such port on this computer";
  return port.ErrorDesc() + "\n" + reason;
}

}  // namespace kx
