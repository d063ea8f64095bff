/*
 * Loads and saves the capture settings under the hive's "Setting" sub key, and checks them before
 * capture starts. Load treats a stored serial value that its choice list does not offer as not
 * selected, and turns the stored 16-bit TCP port into text. Save writes unselected values as 0 or
 * an empty string and narrows the port to 16 bits. TcpPortValue gives the one port number that
 * Save and Validate both use.
 */
#include "CaptureSettings.h"

#include "ByteText.h"
#include "KxReg.h"
#include "LineParameters.h"

namespace kx {
namespace {

constexpr const char* kSettingKey = "Setting";

// Keeps the stored number only when the list offers it. A BaudRate that no entry of
// BaudRateChoices carries becomes not selected.
std::optional<uint32_t> Offered(LineChoices choices, uint32_t stored) {
  return Offers(choices, stored) ? std::optional<uint32_t>(stored) : std::nullopt;
}

}  // namespace

// Reads the leading digits of the trimmed text and stops at the first other character, so "80x"
// gives 80 and "" gives 0.
uint32_t TcpPortValue(const std::string& text) {
  uint64_t value = 0;
  for (char c : Trim(text)) {
    if (c < '0' || c > '9') break;
    value = value * 10 + static_cast<uint64_t>(c - '0');
    // Saturating here keeps the 64-bit accumulator from overflowing on a long run of digits,
    // because value is at most 0xFFFFFFFF before each multiply.
    if (value > 0xFFFFFFFFu) return 0xFFFFFFFFu;
  }
  return static_cast<uint32_t>(value);
}

uint32_t CaptureSettings::TcpPortNumber() const { return TcpPortValue(tcpPort); }

CaptureSettings CaptureSettings::Load() {
  KxRegCreateKey(kSettingKey);
  CaptureSettings s;
  // An empty stored Port stays nullopt. Save writes nullopt back as "", so the two round-trip.
  if (std::string stored = KxRegGetStringEx(kSettingKey, "Port", ""); !stored.empty()) s.port = stored;
  s.http = KxRegGetStringEx(kSettingKey, "Http", "");
  s.tcp = KxRegGetStringEx(kSettingKey, "TCP", "0.0.0.0");
  s.password = KxRegGetStringEx(kSettingKey, "TCPPassword", "QWKTNZR");
  s.baudRate = Offered(BaudRateChoices(), KxRegGetDwordEx(kSettingKey, "BaudRate", 0));
  s.dataBits = Offered(DataBitsChoices(), KxRegGetWordEx(kSettingKey, "DataBits", 0));
  s.parity = Offered(ParityChoices(), KxRegGetWordEx(kSettingKey, "Parity", 0));
  s.stopBits = Offered(StopBitsChoices(), KxRegGetWordEx(kSettingKey, "StopBits", 0));
  s.tcpPort = std::to_string(KxRegGetWordEx(kSettingKey, "TCPPort", 0));
  return s;
}

void CaptureSettings::Save() const {
  KxRegWriteString(kSettingKey, "Port", port.value_or(""));
  KxRegWriteString(kSettingKey, "TCP", tcp);
  KxRegWriteWord(kSettingKey, "TCPPort", static_cast<uint16_t>(TcpPortNumber()));
  KxRegWriteString(kSettingKey, "TCPPassword", password);
  KxRegWriteString(kSettingKey, "Http", Trim(http));
  KxRegWriteDword(kSettingKey, "BaudRate", baudRate.value_or(0));
  KxRegWriteWord(kSettingKey, "DataBits", static_cast<uint16_t>(dataBits.value_or(0)));
  KxRegWriteWord(kSettingKey, "Parity", static_cast<uint16_t>(parity.value_or(0)));
  KxRegWriteWord(kSettingKey, "StopBits", static_cast<uint16_t>(stopBits.value_or(0)));
}

std::optional<CaptureSettings::Refusal> CaptureSettings::Validate() const {
  using Field = Refusal::Field;
  const uint32_t number = TcpPortNumber();
  if (!port && (tcp == "0.0.0.0" || number == 0)) return Refusal{"No Port or TCP set yet !", Field::Port};
  // An address chooses the TCP link, and on port 0 it could never connect.
  if (!tcp.empty() && number == 0) return Refusal{"No Port or TCP set yet !", Field::TcpPort};
  if (IsBlank(http)) return Refusal{"No HTTP set yet !", Field::Http};
  // The hive keeps 16 bits: 70000 would quietly become port 4464.
  if (!tcp.empty() && number > 0xFFFF) return Refusal{"TCP port must be 1 to 65535 !", Field::None};
  return std::nullopt;
}

}  // namespace kx
