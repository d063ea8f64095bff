/*
 * Lays each option given on the command line over the loaded settings and leaves the others as
 * saved. An empty port clears it, and the password is taken only when a password file was given.
 */
#include "HiveSettings.h"

namespace kx {

void ApplyOptions(const HeadlessOptions& o, const std::string& password, CaptureSettings& s) {
  if (o.port) s.port = o.port->empty() ? std::nullopt : std::optional<std::string>(*o.port);
  if (o.baudRate) s.baudRate = o.baudRate;
  if (o.dataBits) s.dataBits = o.dataBits;
  if (o.parity) s.parity = o.parity;
  if (o.stopBits) s.stopBits = o.stopBits;
  if (o.tcp) s.tcp = *o.tcp;
  if (o.tcpPort) s.tcpPort = *o.tcpPort;
  if (o.passwordFile) s.password = password;
  if (o.http) s.http = *o.http;
}

}  // namespace kx
