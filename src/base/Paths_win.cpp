#include "Paths.h"

#include <windows.h>

#include <cstdlib>
#include <string>

namespace kx {
namespace {

std::filesystem::path FromEnvironment(const wchar_t* name) {
  const wchar_t* value = _wgetenv(name);
  return value && *value ? std::filesystem::path(value) : std::filesystem::path();
}

}  // namespace

// KXPABX_HOME, else %LOCALAPPDATA%\Kx-PABX (the settings themselves are in
// the registry; this directory holds the journal and the logs).
std::filesystem::path KxHome() {
  namespace fs = std::filesystem;
  fs::path dir = FromEnvironment(L"KXPABX_HOME");
  if (dir.empty()) {
    fs::path base = FromEnvironment(L"LOCALAPPDATA");
    if (base.empty() || !base.is_absolute()) base = FromEnvironment(L"APPDATA");
    if (base.empty() || !base.is_absolute()) base = fs::temp_directory_path();
    dir = base / "Kx-PABX";
  }
  std::error_code ec;
  if (!fs::is_directory(dir, ec)) {
    fs::create_directories(dir, ec);
    if (ec) return {};
  }
  return dir;
}

std::filesystem::path ProgramDir() {
  std::wstring name(MAX_PATH, L'\0');
  for (;;) {
    const DWORD n = GetModuleFileNameW(nullptr, name.data(), static_cast<DWORD>(name.size()));
    if (n == 0) return std::filesystem::current_path();
    if (n < name.size()) {
      name.resize(n);
      return std::filesystem::path(name).parent_path();
    }
    name.resize(name.size() * 2);
  }
}

}  // namespace kx
