/*
 * Builds the POSIX message for a port failure from the errno it stored.
 */
#include <cerrno>
#include <cstring>

#include "Port.h"

namespace kx {

std::string PortErrorText(const Port& port) {
  const int err = port.ErrorNumber();
  // Zero means the failure carried no system number, so only its text is returned.
  if (err == 0) return port.ErrorDesc();
  std::string reason = std::strerror(err);
  if (err == EACCES || err == EPERM) reason += ": add the user to the dialout group";
  if (err == EBUSY) reason += ": another program has the port open";
  return port.ErrorDesc() + "\n" + reason;
}

}  // namespace kx
