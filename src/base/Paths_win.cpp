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
std::filesystem::path KxHomePath() {
  namespace fs = std::filesystem;
  if (fs::path dir = FromEnvironment(L"KXPABX_HOME"); !dir.empty()) return dir;
  fs::path base = FromEnvironment(L"LOCALAPPDATA");
  if (base.empty() || !base.is_absolute()) base = FromEnvironment(L"APPDATA");
  if (base.empty() || !base.is_absolute()) base = fs::temp_directory_path();
  return base / "Kx-PABX";
}

// The folder inherits the access list of the per-user folder it is made in.
bool MakeKxHome(std::error_code& error) {
  namespace fs = std::filesystem;
  const fs::path dir = KxHomePath();
  error.clear();
  if (fs::is_directory(dir, error)) return true;
  error.clear();
  fs::create_directories(dir, error);
  if (!error && !fs::is_directory(dir, error) && !error) error = std::make_error_code(std::errc::not_a_directory);
  return !error;
}

std::filesystem::path KxHome() {
  std::error_code ec;
  return MakeKxHome(ec) ? KxHomePath() : std::filesystem::path();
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
