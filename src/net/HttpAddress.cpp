/*
 * Takes an upload address apart, checks its host part and builds the URL handed to the transfer
 * library. SplitUploadAddress only cuts text; ParseHostPort decides whether the host is usable and
 * gives nothing otherwise; RequestUrl joins a parsed host with a path, percent-encoding the bytes
 * a request line cannot carry.
 */
#include "HttpAddress.h"

#include <charconv>

namespace kx {

namespace {

// Only the text is lower-cased, so prefix must be given in lower case.
bool StartsWithNoCase(std::string_view text, std::string_view prefix) {
  if (text.size() < prefix.size()) return false;
  for (std::size_t i = 0; i < prefix.size(); ++i) {
    char c = text[i];
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    if (c != prefix[i]) return false;
  }
  return true;
}

// Letters, digits, '-', '.' and '_'; any other byte, such as '@' or a blank, makes the host
// unusable.
bool IsHostNameChar(char c) {
  return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '-' ||
         c == '.' || c == '_';
}

// Hex digits, ':' and '.', checked only between the brackets of an IPv6 host.
bool IsV6Char(char c) {
  return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F') || c == ':' ||
         c == '.';
}

// Bytes a request line cannot carry as they are.
bool NeedsEscape(unsigned char c) {
  // Every control byte, the space, DEL and each byte with the high bit set need escaping; of the
  // printable rest only the listed characters do.
  if (c <= 0x20 || c >= 0x7F) return true;
  switch (c) {
    case '"': case '#': case '<': case '>': case '\\': case '^': case '`': case '{': case '|': case '}':
      return true;
    default:
      return false;
  }
}

}  // namespace

UploadAddress SplitUploadAddress(std::string_view address, std::string_view path) {
  UploadAddress out;
  if (StartsWithNoCase(address, "http://")) {
    address.remove_prefix(7);
  } else if (StartsWithNoCase(address, "https://")) {
    address.remove_prefix(8);
    out.secure = true;
  }
  std::size_t slash = address.find('/');
  // With no "/" substr takes the whole rest, so the address is all host and path is just the given
  // path.
  out.host = std::string(address.substr(0, slash));
  if (slash != std::string_view::npos) out.path = std::string(address.substr(slash));
  out.path += path;
  return out;
}

std::optional<HostPort> ParseHostPort(std::string_view host) {
  HostPort out;
  std::string_view name = host;
  std::string_view port;
  bool hasPort = false;
  if (!host.empty() && host.front() == '[') {
    std::size_t close = host.find(']');
    // A missing ']' or an empty "[]" rejects the host; the brackets stay part of name, as the URL
    // needs them.
    if (close == std::string_view::npos || close < 2) return std::nullopt;
    for (char c : host.substr(1, close - 1))
      if (!IsV6Char(c)) return std::nullopt;
    name = host.substr(0, close + 1);
    std::string_view rest = host.substr(close + 1);
    if (!rest.empty()) {
      if (rest.front() != ':') return std::nullopt;
      port = rest.substr(1);
      hasPort = true;
    }
  } else {
    // The first ':' splits name from port, so "a:1:2" leaves port "1:2", which the number check
    // below rejects.
    std::size_t colon = host.find(':');
    if (colon != std::string_view::npos) {
      name = host.substr(0, colon);
      port = host.substr(colon + 1);
      hasPort = true;
    }
    if (name.empty()) return std::nullopt;
    for (char c : name)
      if (!IsHostNameChar(c)) return std::nullopt;
  }
  if (hasPort) {
    unsigned value = 0;
    // The end check rejects trailing text, so "srv:" and "srv:80x" both fail, as do 0 and 70000.
    auto [end, ec] = std::from_chars(port.data(), port.data() + port.size(), value);
    if (port.empty() || ec != std::errc() || end != port.data() + port.size() || value < 1 ||
        value > 65535)
      return std::nullopt;
    out.port = static_cast<uint16_t>(value);
  }
  out.name = std::string(name);
  return out;
}

std::string RequestUrl(bool secure, const HostPort& host, std::string_view path) {
  static const char hex[] = "0123456789ABCDEF";
  std::string url = secure ? "https://" : "http://";
  url += host.name;
  // A port of 0 is left out, so the scheme's default applies.
  if (host.port != 0) url += ":" + std::to_string(host.port);
  // "up.php" becomes "/up.php", and an empty path gives "/".
  if (path.empty() || path.front() != '/') url += '/';
  for (char ch : path) {
    auto c = static_cast<unsigned char>(ch);
    if (NeedsEscape(c)) {
      url += '%';
      // Each escaped byte becomes '%' and two upper-case hex digits: a space, 0x20, becomes "%20".
      url += hex[c >> 4];
      url += hex[c & 0x0F];
    } else {
      url += ch;
    }
  }
  return url;
}

}  // namespace kx
