/*
 * Names the settings directory after the process id and a random number. For this process it also
 * redirects the user and machine registry roots to keys named after that directory. The destructor
 * removes the redirection, deletes those keys, restores KXPABX_HOME and then removes the
 * directory.
 */
#include <windows.h>

#include <cstdlib>
#include <random>
#include <iterator>
#include <stdexcept>

#include "TempHome.h"

namespace kx::test {
namespace {

void SetHome(const std::wstring& value) { _wputenv_s(L"KXPABX_HOME", value.c_str()); }

// The settings of a test live in the registry: each root the program uses
// is turned, for this process, into a fresh key of its own below
// HKEY_CURRENT_USER\Software\Kx-PABX tests, dropped afterwards.
const std::wstring kSandboxes = L"Software\\Kx-PABX tests";
const HKEY kRoots[] = {HKEY_CURRENT_USER, HKEY_LOCAL_MACHINE};

void Override(const std::wstring& sandbox) {
  HKEY user = nullptr;
  // Opened before any override, so the sandbox keys are created in the real user hive.
  if (RegOpenKeyExW(HKEY_CURRENT_USER, nullptr, 0, KEY_ALL_ACCESS, &user) != ERROR_SUCCESS)
    throw std::runtime_error("no user registry");
  const wchar_t* names[] = {L"user", L"machine"};
  HKEY keys[2] = {};
  for (int i = 0; i < 2; ++i) {
    if (RegCreateKeyExW(user, (sandbox + L"\\" + names[i]).c_str(), 0, nullptr, REG_OPTION_NON_VOLATILE,
                        KEY_ALL_ACCESS, nullptr, &keys[i], nullptr) != ERROR_SUCCESS)
      throw std::runtime_error("no registry sandbox");
  }
  RegCloseKey(user);
  for (int i = 0; i < 2; ++i) {
    // From here on, HKEY_CURRENT_USER and HKEY_LOCAL_MACHINE in this process resolve to the user
    // and machine sandbox keys.
    if (RegOverridePredefKey(kRoots[i], keys[i]) != ERROR_SUCCESS) throw std::runtime_error("no registry override");
    RegCloseKey(keys[i]);
  }
}

void Restore(const std::wstring& sandbox) {
  // The overrides are removed first, so that HKEY_CURRENT_USER below names the real hive that
  // holds the sandbox.
  for (HKEY root : kRoots) RegOverridePredefKey(root, nullptr);
  RegDeleteTreeW(HKEY_CURRENT_USER, sandbox.c_str());
}

}  // namespace

TempHome::TempHome() {
  if (const char* old = std::getenv("KXPABX_HOME")) {
    previous_ = old;
    hadPrevious_ = true;
  }
  std::random_device random;
  const auto base = std::filesystem::temp_directory_path();
  for (int attempt = 0; attempt < 100 && dir_.empty(); ++attempt) {
    auto candidate = base / ("kx-test-" + std::to_string(GetCurrentProcessId()) + "-" + std::to_string(random()));
    // CreateDirectoryW fails when the name already exists, so a clash just tries another random
    // number, up to 100 times.
    if (CreateDirectoryW(candidate.c_str(), nullptr)) dir_ = candidate;
  }
  if (dir_.empty()) throw std::runtime_error("no temporary directory");
  SetHome(dir_.wstring());
  // Taken from the directory's name, so the sandbox key of each object is distinct.
  sandbox_ = kSandboxes + L"\\" + dir_.filename().wstring();
  Override(sandbox_);
}

TempHome::~TempHome() {
  Restore(sandbox_);
  // An empty value removes the variable.
  SetHome(hadPrevious_ ? std::filesystem::path(previous_).wstring() : std::wstring());
  std::error_code ec;
  std::filesystem::remove_all(dir_, ec);
}

std::filesystem::path BinaryDir() {
  wchar_t name[MAX_PATH * 4];
  const DWORD n = GetModuleFileNameW(nullptr, name, static_cast<DWORD>(std::size(name)));
  // A result equal to the buffer size means the path was cut off; in that case, as on failure, the
  // current directory is used.
  return n == 0 || n >= std::size(name) ? std::filesystem::current_path()
                                        : std::filesystem::path(std::wstring(name, n)).parent_path();
}

}  // namespace kx::test
