#pragma once
#include <cstdint>
#include <optional>
#include <string>

namespace kx {

// The capture settings: what the operator chose in the window (or on the
// command line of a headless run), and their one home in the hive, the sub
// key "Setting". A new setting is added here and in the view that shows it.
struct CaptureSettings {
  std::optional<std::string> port;  // value of the port list; none when nothing is selected
  std::optional<uint32_t> baudRate;
  std::optional<uint32_t> dataBits;
  std::optional<uint32_t> parity;
  std::optional<uint32_t> stopBits;
  std::string tcp;       // the address field's text, empty when blank
  std::string tcpPort;   // digits as typed
  std::string password;  // as typed
  std::string http;      // as typed

  // The saved settings. A fresh hive gives no port, address "0.0.0.0", TCP
  // port 0, the exchange's factory password, parity none and one stop bit.
  // A stored number that its list does not offer counts as not selected.
  static CaptureSettings Load();
  // Saves every setting; Start does so before it opens a link.
  void Save() const;

  // Why capture cannot start with these settings, and the field to correct.
  struct Refusal {
    enum class Field { None, Port, TcpPort, Http };
    std::string text;
    Field field = Field::None;
  };
  std::optional<Refusal> Validate() const;

  uint32_t TcpPortNumber() const;
};

// The TCP port field's number: 0 when empty; numbers over 65535 stay as
// typed so that validation can refuse them.
uint32_t TcpPortValue(const std::string& text);

}  // namespace kx
