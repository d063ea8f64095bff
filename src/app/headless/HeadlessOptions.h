#pragma once
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace kx {

// The command line of a run without a display. Each setting given here
// replaces the one from the hive and is saved with the others when capture
// starts, as the window's Start saves them.
struct HeadlessOptions {
  bool headless = false;
  bool help = false;
  bool version = false;
  std::optional<std::string> port;  // empty: no port
  std::optional<uint32_t> baudRate;
  std::optional<uint32_t> dataBits;
  std::optional<uint32_t> parity;    // 0 none, 1 odd, 2 even, 3 mark, 4 space
  std::optional<uint32_t> stopBits;  // 0 one, 2 two
  std::optional<std::string> tcp;    // empty: use the serial port
  std::optional<std::string> tcpPort;
  std::optional<std::string> passwordFile;
  std::optional<std::string> http;
};

// Reads the arguments after the program name. False on a bad command line,
// with `error` naming the option and what it accepts.
bool ParseHeadlessOptions(const std::vector<std::string>& args, HeadlessOptions& options, std::string& error);

// The first line of the password file, without its line end. False with
// `error` when the file cannot be read.
bool ReadPasswordFile(const std::string& path, std::string& password, std::string& error);

// The text of --help of `program` ("kx-pabx" or "kx-pabxd").
std::string HeadlessUsage(const std::string& program);

}  // namespace kx
