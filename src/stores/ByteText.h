#pragma once
#include <string>
#include <string_view>

// Helpers for the 8-bit text of the exchange and of the reject list. Bytes
// are never replaced; blanks are space and tab.
namespace kx {

std::string TrimRight(std::string_view text);
std::string Trim(std::string_view text);
bool IsBlank(std::string_view text);
// Upper case as Latin-1 knows it: a-z and the accented small letters.
std::string UpperLatin1(std::string_view text);
// The text up to its first CR or LF.
std::string FirstLine(std::string_view text);

}  // namespace kx
