/*
 * Keeps registry keys and values as rows of an SQLite database: keys form a tree through parent
 * ids, each root being a child of parent 0 named by its number, and values hang off a key id.
 * Every public call goes through Run, which opens the hive, runs its body in one transaction,
 * commits only on success and maps SQLite failures to registry codes, retrying file failures while
 * the error handler agrees. OnKey looks up an existing key and reports kRegNotFound without
 * calling the body; OnNewKey creates the path first. Paths are split before any file is opened.
 */
#include "SqliteHive.h"

#include <cerrno>
#include <utility>

#include "HiveDb.h"

namespace kx {
namespace {

using sql::Exec;
using sql::Statement;

// Splits a key path at "\"; false when a name between two separators, or
// at either end, is empty. The empty path is the root itself.
bool SplitPath(const std::string& path, std::vector<std::string>& names) {
  names.clear();
  if (path.empty()) return true;
  size_t start = 0;
  for (;;) {
    const size_t end = path.find('\\', start);
    names.push_back(path.substr(start, end == std::string::npos ? std::string::npos : end - start));
    if (names.back().empty()) return false;
    if (end == std::string::npos) return true;
    start = end + 1;
  }
}

// Row id of the named child of `parent`, 0 when there is none.
int FindChild(sqlite3* db, int64_t parent, const std::string& name, int64_t& id) {
  Statement query(db, "SELECT id FROM keys WHERE parent = ?1 AND name = ?2");
  query.Bind(1, parent);
  query.BindText(2, name);
  const int rc = query.Step();
  // A missing row is reported as id 0 with SQLITE_OK, so callers test the id, not the result code.
  id = rc == SQLITE_ROW ? query.Int(0) : 0;
  return rc == SQLITE_ROW || rc == SQLITE_DONE ? SQLITE_OK : rc;
}

// Row id of the key, 0 when it (or a key above it) does not exist.
int FindKey(sqlite3* db, RegRoot root, const std::vector<std::string>& names, int64_t& id) {
  // Roots are rows under parent 0 named by their decimal number, so kHKeyCurrentUser is looked up
  // as "2147483649"; the walk stops at the first missing name and leaves id at 0.
  int rc = FindChild(db, 0, std::to_string(root), id);
  for (size_t i = 0; rc == SQLITE_OK && id != 0 && i < names.size(); ++i) rc = FindChild(db, id, names[i], id);
  return rc;
}

int AddChild(sqlite3* db, int64_t parent, const std::string& name, const std::string& keyClass, int64_t& id) {
  int rc = FindChild(db, parent, name, id);
  // An existing key is returned as it is; its class is not changed.
  if (rc != SQLITE_OK || id != 0) return rc;
  Statement insert(db, "INSERT INTO keys(parent, name, class) VALUES(?1, ?2, ?3)");
  insert.Bind(1, parent);
  insert.BindText(2, name);
  insert.BindText(3, keyClass);
  rc = insert.Step();
  if (rc != SQLITE_DONE) return rc;
  id = sqlite3_last_insert_rowid(db);
  return SQLITE_OK;
}

// Row id of the key, created with every missing key above it.
int MakeKey(sqlite3* db, RegRoot root, const std::vector<std::string>& names, const std::string& keyClass,
            int64_t& id) {
  // The root row gets an empty class; keyClass is recorded only for newly inserted keys below it.
  int rc = AddChild(db, 0, std::to_string(root), "", id);
  for (size_t i = 0; rc == SQLITE_OK && i < names.size(); ++i) rc = AddChild(db, id, names[i], keyClass, id);
  return rc;
}

struct Failure {
  uint32_t code;
  int osError;  // not 0: the file itself failed and may be retried
};

Failure Classify(sqlite3* db, int rc) {
  const int err = db ? sqlite3_system_errno(db) : 0;
  // The mask keeps the primary code of an extended one, so SQLITE_IOERR_WRITE is handled as
  // SQLITE_IOERR. Lock conflicts and a damaged file carry no OS error, so Run returns them without
  // asking the handler.
  switch (rc & 0xff) {
    case SQLITE_BUSY:
    case SQLITE_LOCKED:
      return {kRegBusy, 0};
    case SQLITE_CORRUPT:
    case SQLITE_NOTADB:
      return {kRegHiveCorrupt, 0};
    case SQLITE_FULL:
      // File failures always get a non-zero OS error, falling back to a fitting errno when SQLite
      // has none, so Run treats them as retryable.
      return {kRegHiveUnavailable, err != 0 ? err : ENOSPC};
    case SQLITE_READONLY:
    case SQLITE_PERM:
    case SQLITE_CANTOPEN:
      return {kRegHiveUnavailable, err != 0 ? err : EACCES};
    case SQLITE_IOERR:
      return {kRegHiveUnavailable, err != 0 ? err : EIO};
    default:
      return {kRegHiveUnavailable, 0};
  }
}

}  // namespace

// An empty handler makes every file failure final, with no retry.
SqliteHive::SqliteHive(ErrorHandler handler) : handler_(std::move(handler)) {}

uint32_t SqliteHive::Run(const char* operation, bool write, const Body& body) {
  // Any exception from opening or running becomes kRegHiveUnavailable, so no call of the store
  // throws.
  try {
    for (;;) {
      hive::Opened hive = hive::OpenHive();
      // A non-zero osError from opening skips the transaction and goes straight to the handler.
      Failure failure{kRegSuccess, hive.osError};
      uint32_t code = kRegSuccess;
      int rc = hive.rc;
      if (failure.osError == 0 && rc == SQLITE_OK) {
        sqlite3* db = hive.db.get();
        // Writers take the write lock at BEGIN IMMEDIATE, so a lock conflict shows up before the
        // body runs instead of at its first write.
        rc = Exec(db, write ? "BEGIN IMMEDIATE" : "BEGIN");
        if (rc == SQLITE_OK) {
          rc = body(db, code);
          // COMMIT runs only after a successful body; an SQLite error from the body skips it and
          // is classified below.
          rc = rc == SQLITE_OK ? Exec(db, "COMMIT") : rc;
          // Closing the connection rolls back whatever did not commit.
        }
      }
      if (failure.osError == 0 && rc != SQLITE_OK) failure = Classify(hive.db.get(), rc);
      // Without a file failure, a classified SQLite error wins; otherwise the body's own code,
      // such as kRegNotFound, is returned.
      if (failure.osError == 0) return failure.code != kRegSuccess ? failure.code : code;
      // The connection is closed before the handler is asked, so a retry opens the file afresh.
      hive.db.reset();
      if (!handler_ || !handler_(FileErrorRecord(hive.path.string(), operation, failure.osError)))
        return kRegHiveUnavailable;
    }
  } catch (...) {
    return kRegHiveUnavailable;
  }
}

uint32_t SqliteHive::OnKey(RegRoot root, const std::string& path, bool write, const KeyBody& body) {
  std::vector<std::string> names;
  if (!SplitPath(path, names)) return kRegBadPath;
  return Run(write ? "write" : "read", write, [&](sqlite3* db, uint32_t& code) {
    int64_t key = 0;
    const int rc = FindKey(db, root, names, key);
    if (rc != SQLITE_OK || key != 0) return rc == SQLITE_OK ? body(db, key, code) : rc;
    // A missing key still finishes with SQLITE_OK and commits; the registry result travels in
    // code.
    code = kRegNotFound;
    return SQLITE_OK;
  });
}

uint32_t SqliteHive::OnNewKey(RegRoot root, const std::string& path, const std::string& keyClass,
                              const KeyBody& body) {
  std::vector<std::string> names;
  if (!SplitPath(path, names)) return kRegBadPath;
  return Run("write", true, [&](sqlite3* db, uint32_t& code) {
    int64_t key = 0;
    const int rc = MakeKey(db, root, names, keyClass, key);
    return rc == SQLITE_OK ? body(db, key, code) : rc;
  });
}

uint32_t SqliteHive::ReadValue(RegRoot root, const std::string& path, const std::string& name, RegValue& out) {
  return OnKey(root, path, false, [&](sqlite3* db, int64_t key, uint32_t& code) {
    Statement query(db, "SELECT type, data FROM vals WHERE key = ?1 AND name = ?2");
    query.Bind(1, key);
    query.BindText(2, name);
    const int rc = query.Step();
    // A missing value is a registry result, not an SQLite failure, so the transaction still
    // commits.
    if (rc == SQLITE_DONE) code = kRegNotFound;
    if (rc != SQLITE_ROW) return rc == SQLITE_DONE ? SQLITE_OK : rc;
    out = RegValue{};
    // The type number is taken as stored; only Dword reads the data as a number, every other type
    // as bytes.
    out.type = static_cast<RegType>(query.Int(0));
    if (out.type == RegType::Dword)
      out.number = static_cast<uint32_t>(query.Int(1));
    else
      out.text = query.Bytes(1);
    return SQLITE_OK;
  });
}

uint32_t SqliteHive::CreateKey(RegRoot root, const std::string& path, const std::string& keyClass) {
  return OnNewKey(root, path, keyClass, [](sqlite3*, int64_t, uint32_t&) { return SQLITE_OK; });
}

uint32_t SqliteHive::WriteValue(RegRoot root, const std::string& path, const std::string& name,
                                const RegValue& value, const std::string& keyClass) {
  // On an existing name the upsert replaces both type and data, so a number can overwrite a
  // string.
  return OnNewKey(root, path, keyClass, [&](sqlite3* db, int64_t key, uint32_t&) {
    Statement upsert(db,
                     "INSERT INTO vals(key, name, type, data) VALUES(?1, ?2, ?3, ?4)"
                     " ON CONFLICT(key, name) DO UPDATE SET type = excluded.type, data = excluded.data");
    upsert.Bind(1, key);
    upsert.BindText(2, name);
    upsert.Bind(3, static_cast<int64_t>(value.type));
    if (value.type == RegType::Dword)
      upsert.Bind(4, static_cast<int64_t>(value.number));
    else
      upsert.BindBytes(4, value.text);
    const int rc = upsert.Step();
    return rc == SQLITE_DONE ? SQLITE_OK : rc;
  });
}

uint32_t SqliteHive::SubKeys(RegRoot root, const std::string& path, std::vector<std::string>& out) {
  std::vector<std::string> found;
  uint32_t result = OnKey(root, path, false, [&](sqlite3* db, int64_t key, uint32_t&) {
    // Cleared inside the body so rows from an earlier attempt of a retried transaction are not
    // kept.
    found.clear();
    Statement query(db, "SELECT name FROM keys WHERE parent = ?1 ORDER BY name");
    query.Bind(1, key);
    int rc;
    while ((rc = query.Step()) == SQLITE_ROW) found.push_back(query.Bytes(0));
    return rc == SQLITE_DONE ? SQLITE_OK : rc;
  });
  // A root exists even before anything was written below it.
  if (result == kRegNotFound && path.empty()) result = kRegSuccess;
  out = result == kRegSuccess ? std::move(found) : std::vector<std::string>{};
  return result;
}

uint32_t SqliteHive::DeleteValue(RegRoot root, const std::string& path, const std::string& name) {
  return OnKey(root, path, true, [&](sqlite3* db, int64_t key, uint32_t& code) {
    Statement remove(db, "DELETE FROM vals WHERE key = ?1 AND name = ?2");
    remove.Bind(1, key);
    remove.BindText(2, name);
    const int rc = remove.Step();
    // No row deleted means the value did not exist.
    if (rc == SQLITE_DONE && sqlite3_changes(db) == 0) code = kRegNotFound;
    return rc == SQLITE_DONE ? SQLITE_OK : rc;
  });
}

uint32_t SqliteHive::DeleteTree(RegRoot root, const std::string& path) {
  // Emptying a whole root is never what a caller of this layer means.
  if (path.empty()) return kRegAccessDenied;
  return OnKey(root, path, true, [&](sqlite3* db, int64_t key, uint32_t&) {
    // The recursive query collects the key and every key below it by following parent ids.
    static constexpr const char* kTree =
        "WITH RECURSIVE tree(id) AS (SELECT ?1 UNION ALL SELECT keys.id FROM keys JOIN tree ON keys.parent = tree.id) ";
    // Values go first: the tree is rebuilt from the keys table for each statement, so deleting the
    // keys first would leave their values unreachable.
    Statement values(db, (std::string(kTree) + "DELETE FROM vals WHERE key IN (SELECT id FROM tree)").c_str());
    values.Bind(1, key);
    int rc = values.Step();
    if (rc != SQLITE_DONE) return rc;
    Statement keys(db, (std::string(kTree) + "DELETE FROM keys WHERE id IN (SELECT id FROM tree)").c_str());
    keys.Bind(1, key);
    rc = keys.Step();
    return rc == SQLITE_DONE ? SQLITE_OK : rc;
  });
}

// Every call commits with a full sync before it returns; nothing is left to
// flush.
uint32_t SqliteHive::Flush(RegRoot) { return kRegSuccess; }

}  // namespace kx
