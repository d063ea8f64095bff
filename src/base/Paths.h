#pragma once
#include <filesystem>
#include <system_error>

namespace kx {

// The per-user directory of the program: the hive, the journal of pending
// lines and the logs of an installed program live here. KXPABX_HOME overrides
// it (tests and several instances on one machine); otherwise it follows the
// XDG base-directory convention: $XDG_CONFIG_HOME/kx-pabx, or
// ~/.config/kx-pabx (on Windows %LOCALAPPDATA%\Kx-PABX). The directory is
// created (mode 0700) when missing; the result is empty when it cannot be.
std::filesystem::path KxHome();

// Where that directory is, made or not.
std::filesystem::path KxHomePath();
// Makes KxHomePath() (mode 0700) when missing; false with the reason in
// `error` when it cannot be made.
bool MakeKxHome(std::error_code& error);

// Directory that holds the running program's executable.
std::filesystem::path ProgramDir();

}  // namespace kx
