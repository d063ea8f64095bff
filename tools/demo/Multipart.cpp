/*
 * Finds one named field in a multipart/form-data body. Boundary takes the boundary token out of
 * the Content-Type, FormField walks the body from one delimiter to the next, and PartNamed checks
 * each part's Content-Disposition line for the wanted name. The content after the first matching
 * part's blank line is returned, and any broken framing ends the search with no value.
 */
#include "Multipart.h"

#include <algorithm>
#include <cctype>

namespace kx::demo {
namespace {

std::string Lower(std::string_view s) {
  std::string out(s);
  for (char& c : out) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return out;
}

// The match runs on a lowered copy with the same offsets, so the token is cut from the original
// with its case kept. 9 is the length of "boundary=". So boundary="a;b" gives a;b, and
// boundary=abc; x stops at the semicolon and gives abc.
std::optional<std::string> Boundary(std::string_view contentType) {
  const std::string lower = Lower(contentType);
  if (lower.rfind("multipart/form-data", 0) != 0) return std::nullopt;
  const auto at = lower.find("boundary=");
  if (at == std::string::npos) return std::nullopt;
  std::string_view b = contentType.substr(at + 9);
  if (!b.empty() && b.front() == '"') {
    b.remove_prefix(1);
    b = b.substr(0, b.find('"'));
  } else {
    b = b.substr(0, std::min(b.find(';'), b.find(' ')));
  }
  if (b.empty()) return std::nullopt;
  return std::string(b);
}

// True when the part's headers name it `name` (quoted or not).
bool PartNamed(std::string_view headers, std::string_view name) {
  const std::string lower = Lower(headers);
  const auto disposition = lower.find("content-disposition:");
  if (disposition == std::string::npos) return false;
  const std::string quoted = "name=\"" + std::string(name) + "\"";
  const std::string bare = "name=" + std::string(name);
  // The header line is cut from the original text, so the name match below is case-sensitive.
  const std::string_view line = headers.substr(disposition, headers.find("\r\n", disposition) - disposition);
  for (const std::string& want : {quoted, bare}) {
    for (auto at = line.find(want); at != std::string_view::npos; at = line.find(want, at + 1)) {
      // "name=" itself, not the end of "filename="
      const bool starts = at == 0 || line[at - 1] == ' ' || line[at - 1] == ';';
      const auto after = at + want.size();
      // The quoted form ends at its own closing quote. The bare form must end the line or meet ';'
      // or a space, so name=BACAX never matches BACA.
      const bool ends = want == quoted || after == line.size() || line[after] == ';' || line[after] == ' ';
      if (starts && ends) return true;
    }
  }
  return false;
}

}  // namespace

std::optional<std::string> FormField(std::string_view contentType, std::string_view body, std::string_view name) {
  const auto boundary = Boundary(contentType);
  if (!boundary) return std::nullopt;
  const std::string delimiter = "--" + *boundary;
  auto at = body.find(delimiter);
  while (at != std::string_view::npos) {
    auto partStart = at + delimiter.size();
    if (body.substr(partStart, 2) == "--") return std::nullopt;  // the closing delimiter
    if (body.substr(partStart, 2) != "\r\n") return std::nullopt;
    partStart += 2;
    // A part ends just before CRLF plus the next delimiter. For
    // "--X\r\nheaders\r\n\r\nvalue\r\n--X--" the value is "value".
    const auto next = body.find("\r\n" + delimiter, partStart);
    if (next == std::string_view::npos) return std::nullopt;
    const std::string_view part = body.substr(partStart, next - partStart);
    const auto headersEnd = part.find("\r\n\r\n");
    if (headersEnd != std::string_view::npos && PartNamed(part.substr(0, headersEnd + 2), name))
      return std::string(part.substr(headersEnd + 4));
    // Skipping the CRLF puts `at` on the next delimiter, whose trailing "--" or CRLF is checked on
    // the next pass.
    at = next + 2;
  }
  return std::nullopt;
}

}  // namespace kx::demo
