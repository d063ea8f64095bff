#include "HiveSettings.h"

#include <algorithm>
#include <array>
#include <iterator>

#include "KxReg.h"

namespace kx {
namespace {

constexpr const char* kSettingKey = "Setting";

template <class List>
std::optional<uint32_t> InList(uint32_t value, const List& list) {
  return std::find(std::begin(list), std::end(list), value) != std::end(list) ? std::optional<uint32_t>(value)
                                                                              : std::nullopt;
}

}  // namespace

CaptureSettings LoadCaptureSettings() {
  KxRegCreateKey(kSettingKey);
  CaptureSettings s;
  // Without a display there is no list to fall back on: no stored port, no port.
  if (std::string port = KxRegGetString(kSettingKey, "Port"); !port.empty()) s.port = port;
  s.http = KxRegGetString(kSettingKey, "Http");
  s.tcp = KxRegGetStringEx(kSettingKey, "TCP", "0.0.0.0");
  s.password = KxRegGetStringEx(kSettingKey, "TCPPassword", "QWKTNZR");
  s.baudRate = InList(KxRegGetDwordEx(kSettingKey, "BaudRate", 0), kBaudRates);
  s.dataBits = InList(KxRegGetWordEx(kSettingKey, "DataBits", 0), std::array<uint32_t, 2>{7, 8});
  s.parity = InList(KxRegGetWordEx(kSettingKey, "Parity", 0), std::array<uint32_t, 5>{1, 2, 3, 4, 0});
  s.stopBits = InList(KxRegGetWordEx(kSettingKey, "StopBits", 0), std::array<uint32_t, 2>{0, 2});
  s.tcpPort = std::to_string(KxRegGetWordEx(kSettingKey, "TCPPort", 0));
  return s;
}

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
