#pragma once
#include <cstdint>
#include <string>

// Process-wide values, set once during start-up and read everywhere: the
// application's name and release, the language of two-language texts.
namespace kx {

std::string ApplicationNameSet(std::string name);
std::string ApplicationNameGet();
std::string AppReleaseSet(std::string release);
std::string AppReleaseGet();
// 2 selects English, any other value Indonesian.
uint16_t LanguageSet(uint16_t code);
uint16_t LanguageGet();
inline bool LanguageIsEnglish() { return LanguageGet() == 2; }

// Application name, ", Release : ", release text.
std::string Ret_Build();

// The release text of this build: "8 Build 2018.05.26".
std::string BuildReleaseText();

}  // namespace kx
