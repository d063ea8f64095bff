/*
 * Parses the headless command line into HeadlessOptions. Flags take no value. Each value option is
 * looked up in a table of setters; a setter checks and normalises its value and writes one member,
 * or fills `error` with what is accepted. The choice options match the window's choice lists by
 * text in any letter case. The same lists, sorted by value, produce both the error texts and the
 * --help lines, so both follow the lists. The file also reads the password file's first line and
 * builds the usage text, which differs between the window program and the service program.
 */
#include "HeadlessOptions.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <fstream>
#include <functional>
#include <map>

#include "ByteText.h"
#include "LineParameters.h"
#include "UsageTexts.h"

namespace kx {
namespace {

// Only ASCII letters change; other bytes pass through.
std::string Lower(std::string text) {
  for (char& c : text)
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  return text;
}

// The length cap keeps the later std::stoi from overflowing: 3 digits for an address part, 5 for a
// port.
bool Digits(const std::string& text, std::size_t maxLength) {
  if (text.empty() || text.size() > maxLength) return false;
  for (char c : text)
    if (c < '0' || c > '9') return false;
  return true;
}

// Refused("--tcp-port", "0", "a number from 1 to 65535") gives "--tcp-port: '0' is not accepted;
// use a number from 1 to 65535".
std::string Refused(const std::string& option, const std::string& value, const std::string& accepted) {
  return option + ": '" + value + "' is not accepted; use " + accepted;
}

// The window's choices in the order of their values, in lower case:
// "none, odd, even, mark or space".
std::vector<LineChoice> ByValue(LineChoices choices) {
  // The stable sort keeps the list's own order among equal values.
  std::vector<LineChoice> sorted(choices.begin(), choices.end());
  std::stable_sort(sorted.begin(), sorted.end(), [](const LineChoice& a, const LineChoice& b) { return a.value < b.value; });
  return sorted;
}

std::string ChoiceList(LineChoices choices) {
  const std::vector<LineChoice> sorted = ByValue(choices);
  std::string list;
  for (std::size_t i = 0; i < sorted.size(); ++i) {
    // " or " goes before the last item and ", " before the others, so three items A, B, C read "a,
    // b or c", and a single item has no separator.
    if (i > 0) list += i + 1 == sorted.size() ? " or " : ", ";
    list += Lower(sorted[i].text);
  }
  return list;
}

// A setter for an option that takes one of the window's choices, by its text
// in any letter case.
auto ChoiceOption(LineChoices (*choices)(), std::optional<uint32_t> HeadlessOptions::*member) {
  // The choice's value is stored, not its text. The list is fetched again each time the setter
  // runs.
  return [choices, member](HeadlessOptions& o, const std::string& opt, const std::string& v, std::string& error) {
    for (const LineChoice& choice : choices())
      if (Lower(v) == Lower(choice.text)) {
        o.*member = choice.value;
        return true;
      }
    error = Refused(opt, v, ChoiceList(choices()));
    return false;
  };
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
      {"--baud", ChoiceOption(BaudRateChoices, &HeadlessOptions::baudRate)},
      {"--data-bits", ChoiceOption(DataBitsChoices, &HeadlessOptions::dataBits)},
      {"--parity", ChoiceOption(ParityChoices, &HeadlessOptions::parity)},
      {"--stop-bits", ChoiceOption(StopBitsChoices, &HeadlessOptions::stopBits)},
      {"--tcp", [](HeadlessOptions& o, const std::string& opt, const std::string& v, std::string& error) {
         // An empty value selects the serial port. This differs from leaving --tcp out, which
         // keeps tcp unset.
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
         // "00080" passes and is stored as "80"; "0" and "65536" are refused.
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
      // An unknown name beginning with "--" is reported as an option; anything else is reported as
      // a stray argument.
      error = name.rfind("--", 0) == 0 ? "unknown option '" + name + "'" : "unexpected argument '" + arg + "'";
      return false;
    }
    std::string value;
    // A value after '=' may be empty, so "--tcp=" selects the serial port. Otherwise the next
    // argument is taken and skipped by ++i. A later repeat of an option overwrites the earlier
    // one.
    if (eq != std::string::npos) {
      value = arg.substr(eq + 1);
    } else if (i + 1 < args.size()) {
      value = args[++i];
    } else {
      error = name + " needs a value";
      return false;
    }
    // The setter fills `error` itself when it refuses.
    if (!option->second(o, name, value, error)) return false;
  }
  return true;
}

bool ReadPasswordFile(const std::string& path, std::string& password, std::string& error) {
  std::ifstream in(path, std::ios::binary);
  std::string text;
  if (in) std::getline(in, text);
  // An empty file sets eof with fail and gives an empty password, not an error. A file that cannot
  // be opened skips getline and fails here without eof.
  if (!in && !in.eof()) {
    const int err = errno;
    // errno can be 0 after a stream failure, so EIO stands in to give a readable reason.
    error = "--password-file: cannot read '" + path + "': " + std::strerror(err != 0 ? err : EIO);
    return false;
  }
  password = FirstLine(text);
  return true;
}

std::string HeadlessUsage(const std::string& program) {
  // The service program has no window to choose: it always runs headless.
  const bool service = program != "kx-pabx";
  std::string text = service ? "Usage: " + program + " [settings]\n"
                             : "Usage: kx-pabx [/START]\n"
                               "       kx-pabx --headless [settings]\n";
  text +=
      "Collects the call records (SMDR) of a telephone exchange over a serial port or\n"
      "TCP and uploads every line to an HTTP server.\n"
      "\n";
  const UsageTexts& texts = PlatformUsageTexts();
  text += service ? texts.serviceRuns : texts.headlessOption;
  text +=
      "  --help                this text\n"
      "  --version             the program's name and release\n"
      "\n";
  text += service ? texts.serviceSettings : texts.headlessSettings;
  text +=
      "  --port NAME           serial port: COM1 to COM20 or a device such as /dev/ttyUSB0\n"
      "  --baud RATE           " + ChoiceList(BaudRateChoices()) + "\n"
      "  --data-bits N         " + ChoiceList(DataBitsChoices()) + "\n"
      "  --parity NAME         " + ChoiceList(ParityChoices()) + "\n"
      "  --stop-bits N         " + ChoiceList(StopBitsChoices()) + "\n"
      "  --tcp ADDRESS         the exchange's IPv4 address; '' uses the serial port\n"
      "  --tcp-port N          the exchange's SMDR port, 1 to 65535\n"
      "  --password-file FILE  the exchange's SMDR password is the first line of FILE\n"
      "  --http ADDRESS        upload server: host[:port][/directory]\n"
      "\n";
  text += texts.exitStatus;
  return text;
}

}  // namespace kx
