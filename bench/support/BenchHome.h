#pragma once
#include <filesystem>

namespace kx::bench {

// Loopback only: no proxy from the environment may take the requests elsewhere.
void DropProxySettings();

// A throwaway settings directory below `base` (TMPDIR or /tmp when empty),
// made the program's own through KXPABX_HOME; empty, with the reason on
// standard error, when it cannot be made.
std::filesystem::path MakeBenchHome(const char* name, std::filesystem::path base = {});

}  // namespace kx::bench
