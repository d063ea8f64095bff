#pragma once
// SQLite plumbing of the hive file; used by SqliteHive.cpp only.
#include <filesystem>

#include "SqliteDb.h"

namespace kx::hive {

// The result of opening the hive: a ready connection, or the failure as an
// SQLite code (with the connection when SQLite got that far) or as errno
// when the file itself could not be opened or created.
struct Opened {
  sql::Db db;
  int rc = SQLITE_OK;
  int osError = 0;
  std::filesystem::path path;
};

// Opens (creating when missing) the hive file in KxHome() with mode 0600,
// tightens a looser mode, and brings its tables up to date.
Opened OpenHive();

}  // namespace kx::hive
