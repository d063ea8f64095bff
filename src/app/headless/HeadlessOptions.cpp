#include "HeadlessOptions.h"

#include <cerrno>
#include <cstring>
#include <fstream>
#include <functional>
#include <map>

#include "ByteText.h"

namespace kx {
namespace {

std::string Lower(std::string text) {
  for (char& c : text)
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  return text;
}

bool Digits(const std::string& text, std::size_t maxLength) {
  if (text.empty() || text.size() > maxLength) return false;
  for (char c : text)
    if (c < '0' || c > '9') return false;
  return true;
}

std::string Refused(const std::string& option, const std::string& value, const std::string& accepted) {
  return option + ": '" + value + "' is not accepted; use " + accepted;
}

std::string BaudList() {
  std::string list;
  for (std::size_t i = 0; i < std::size(kBaudRates); ++i) {
    if (i > 0) list += i + 1 == std::size(kBaudRates) ? " or " : ", ";
    list += std::to_string(kBaudRates[i]);
  }
  return list;
}

// Four numbers 0 to 255 joined by dots, as the address field shows them.
std::optional<std::string> Ipv4Text(const std::string& text) {
  std::string out;
  std::size_t at = 0;
  for (int part = 0; part < 4; ++part) {
    const std::size_t dot = part < 3 ? text.find('.', at) : text.size();
    if (dot == std::string::npos) return std::nullopt;
    const std::string number = text.substr(at, dot - at);
    if (!Digits(number, 3) || std::stoi(number) > 255) return std::nullopt;
    if (part > 0) out += '.';
    out += std::to_string(std::stoi(number));
    at = dot + 1;
  }
  return out;
}

using Setter = std::function<bool(HeadlessOptions&, const std::string& option, const std::string& value,
                                  std::string& error)>;

const std::map<std::string, Setter>& ValueOptions() {
  static const std::map<std::string, Setter> options = {
      {"--port", [](HeadlessOptions& o, const std::string&, const std::string& v, std::string&) {
         o.port = v;
         return true;
       }},
      {"--baud", [](HeadlessOptions& o, const std::string& opt, const std::string& v, std::string& error) {
         for (uint32_t rate : kBaudRates)
           if (v == std::to_string(rate)) {
             o.baudRate = rate;
             return true;
           }
         error = Refused(opt, v, BaudList());
         return false;
       }},
      {"--data-bits", [](HeadlessOptions& o, const std::string& opt, const std::string& v, std::string& error) {
         if (v == "7" || v == "8") {
           o.dataBits = static_cast<uint32_t>(v[0] - '0');
           return true;
         }
         error = Refused(opt, v, "7 or 8");
         return false;
       }},
      {"--parity", [](HeadlessOptions& o, const std::string& opt, const std::string& v, std::string& error) {
         static const char* names[] = {"none", "odd", "even", "mark", "space"};
         for (uint32_t code = 0; code < std::size(names); ++code)
           if (Lower(v) == names[code]) {
             o.parity = code;
             return true;
           }
         error = Refused(opt, v, "none, odd, even, mark or space");
         return false;
       }},
      {"--stop-bits", [](HeadlessOptions& o, const std::string& opt, const std::string& v, std::string& error) {
         if (v == "1" || v == "2") {
           o.stopBits = v == "1" ? 0u : 2u;
           return true;
         }
         error = Refused(opt, v, "1 or 2");
         return false;
       }},
      {"--tcp", [](HeadlessOptions& o, const std::string& opt, const std::string& v, std::string& error) {
         if (v.empty()) {
           o.tcp = "";
           return true;
         }
         if (auto text = Ipv4Text(v)) {
           o.tcp = *text;
           return true;
         }
         error = Refused(opt, v, "an IPv4 address (four numbers 0 to 255 joined by dots), or '' for the serial port");
         return false;
       }},
      {"--tcp-port", [](HeadlessOptions& o, const std::string& opt, const std::string& v, std::string& error) {
         if (Digits(v, 5) && std::stoi(v) >= 1 && std::stoi(v) <= 65535) {
           o.tcpPort = std::to_string(std::stoi(v));
           return true;
         }
         error = Refused(opt, v, "a number from 1 to 65535");
         return false;
       }},
      {"--password-file", [](HeadlessOptions& o, const std::string& opt, const std::string& v, std::string& error) {
         if (v.empty()) {
           error = Refused(opt, v, "the path of a file whose first line is the password");
           return false;
         }
         o.passwordFile = v;
         return true;
       }},
      {"--http", [](HeadlessOptions& o, const std::string&, const std::string& v, std::string&) {
         o.http = v;
         return true;
       }},
  };
  return options;
}

}  // namespace

bool ParseHeadlessOptions(const std::vector<std::string>& args, HeadlessOptions& o, std::string& error) {
  const std::map<std::string, bool HeadlessOptions::*> flags = {
      {"--headless", &HeadlessOptions::headless}, {"--help", &HeadlessOptions::help}, {"--version", &HeadlessOptions::version}};
  for (std::size_t i = 0; i < args.size(); ++i) {
    const std::string& arg = args[i];
    // The window's switch means nothing more here: a headless run always starts.
    if (Lower(Trim(arg)) == "/start") continue;
    const std::size_t eq = arg.find('=');
    const std::string name = arg.substr(0, eq);
    if (auto flag = flags.find(name); flag != flags.end()) {
      if (eq != std::string::npos) {
        error = name + " takes no value";
        return false;
      }
      o.*(flag->second) = true;
      continue;
    }
    auto option = ValueOptions().find(name);
    if (option == ValueOptions().end()) {
      error = name.rfind("--", 0) == 0 ? "unknown option '" + name + "'" : "unexpected argument '" + arg + "'";
      return false;
    }
    std::string value;
    if (eq != std::string::npos) {
      value = arg.substr(eq + 1);
    } else if (i + 1 < args.size()) {
      value = args[++i];
    } else {
      error = name + " needs a value";
      return false;
    }
    if (!option->second(o, name, value, error)) return false;
  }
  return true;
}

bool ReadPasswordFile(const std::string& path, std::string& password, std::string& error) {
  std::ifstream in(path, std::ios::binary);
  std::string text;
  if (in) std::getline(in, text);
  if (!in && !in.eof()) {
    const int err = errno;
    error = "--password-file: cannot read '" + path + "': " + std::strerror(err != 0 ? err : EIO);
    return false;
  }
  password = FirstLine(text);
  return true;
}

std::string HeadlessUsage() {
  return "Usage: kx-pabx [/START]\n"
         "       kx-pabx --headless [settings]\n"
         "Collects the call records (SMDR) of a telephone exchange over a serial port or\n"
         "TCP and uploads every line to an HTTP server.\n"
         "\n"
         "  --headless            capture without a display until SIGTERM or SIGINT, one\n"
         "                        line per event on standard output\n"
         "  --help                this text\n"
         "  --version             the program's name and release\n"
         "\n"
         "Settings of a headless run; each replaces the saved one and is saved when\n"
         "capture starts (in $KXPABX_HOME, else ~/.config/kx-pabx):\n"
         "  --port NAME           serial port: COM1 to COM20 or a device such as /dev/ttyUSB0\n"
         "  --baud RATE           " + BaudList() + "\n"
         "  --data-bits N         7 or 8\n"
         "  --parity NAME         none, odd, even, mark or space\n"
         "  --stop-bits N         1 or 2\n"
         "  --tcp ADDRESS         the exchange's IPv4 address; '' uses the serial port\n"
         "  --tcp-port N          the exchange's SMDR port, 1 to 65535\n"
         "  --password-file FILE  the exchange's SMDR password is the first line of FILE\n"
         "  --http ADDRESS        upload server: host[:port][/directory]\n"
         "\n"
         "Exit status: 0 after SIGTERM or SIGINT, 1 when capture cannot start, 2 for a\n"
         "bad command line.\n";
}

}  // namespace kx
