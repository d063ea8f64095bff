/*
 * Byte-wise helpers for 8-bit text: trimming, blank tests, Latin-1 upper case and the first line,
 * with space and tab as the only blanks.
 */
#include "ByteText.h"

namespace kx {
namespace {

bool Blank(char c) { return c == ' ' || c == '\t'; }

}  // namespace

std::string TrimRight(std::string_view text) {
  size_t end = text.size();
  while (end > 0 && Blank(text[end - 1])) --end;
  return std::string(text.substr(0, end));
}

std::string Trim(std::string_view text) {
  size_t begin = 0;
  while (begin < text.size() && Blank(text[begin])) ++begin;
  // Strips the front, then reuses TrimRight: " \ta b\t" becomes "a b".
  return TrimRight(text.substr(begin));
}

bool IsBlank(std::string_view text) {
  for (char c : text)
    if (!Blank(c)) return false;
  // Empty text counts as blank.
  return true;
}

std::string UpperLatin1(std::string_view text) {
  std::string out(text);
  for (char& c : out) {
    auto u = static_cast<unsigned char>(c);
    // 0xF7 is the division sign, 0xFF has no upper case in Latin-1.
    if ((u >= 'a' && u <= 'z') || (u >= 0xE0 && u <= 0xFE && u != 0xF7)) c = static_cast<char>(u - 0x20);
  }
  return out;
}

std::string FirstLine(std::string_view text) {
  return std::string(text.substr(0, text.find_first_of("\r\n")));
}

}  // namespace kx
