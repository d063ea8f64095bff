#pragma once
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace kx {

// An upload address taken apart: "[http://|https://]host[:port][/dir...]".
struct UploadAddress {
  bool secure = false;  // the address began with "https://" (any case)
  std::string host;     // everything before the first "/", port included
  std::string path;     // the address's directories, then the script path
};

// Drops a leading "http://" or "https://" (any case; no other scheme is
// known, so any other prefix stays part of the host) and splits the rest at
// its first "/": the part from there on goes in front of `path`.
UploadAddress SplitUploadAddress(std::string_view address, std::string_view path);

// A host as the connection needs it.
struct HostPort {
  std::string name;   // "server", "10.0.0.5" or "[::1]"
  uint16_t port = 0;  // 0: the scheme's default, 80 or 443
};

// Reads "name[:port]" or "[v6]:port". Empty when the name is empty or holds
// characters no host name has (blanks, "@", 8-bit bytes ...), or the port
// is not a number from 1 to 65535.
std::optional<HostPort> ParseHostPort(std::string_view host);

// The URL handed to the transfer library. The path goes out byte for byte
// except for the bytes a request line cannot carry (controls, blanks, 8-bit
// bytes, "#" and the like), which are percent-encoded; a path that does not
// start with "/" gets one.
std::string RequestUrl(bool secure, const HostPort& host, std::string_view path);

}  // namespace kx
