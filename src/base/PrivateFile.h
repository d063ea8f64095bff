#pragma once
#include <filesystem>

namespace kx {

// Creates `file` when missing so that only its owner may read or write it,
// and tightens a looser file first (the hive and the journal hold the
// exchange password and phone numbers). Returns 0 or errno. Nothing stays
// open: closing any descriptor of a file drops the process's POSIX locks on
// it, which SQLite relies on.
int PreparePrivateFile(const std::filesystem::path& file);

}  // namespace kx
