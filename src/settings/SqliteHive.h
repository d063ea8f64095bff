#pragma once
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "ErrorRecord.h"
#include "RegistryStore.h"

struct sqlite3;

namespace kx {

// The hive as an SQLite database: "hive.db" in KxHome(), owner-only (0600).
// Each call opens the file, runs one transaction and closes it again, so
// several running copies of the program share the file safely and every
// call sees what the others committed. A commit is on disk before the call
// returns; a crash leaves the hive as it was before or after the call.
class SqliteHive : public RegistryStore {
 public:
  static constexpr const char* kFileName = "hive.db";

  // Asked when the hive file cannot be opened or written; true means try
  // again. Defaults to the program's error handler.
  using ErrorHandler = std::function<bool(const ErrorRecord&)>;
  explicit SqliteHive(ErrorHandler handler = MyErrorHandler);

  uint32_t ReadValue(RegRoot root, const std::string& path, const std::string& name, RegValue& out) override;
  uint32_t CreateKey(RegRoot root, const std::string& path, const std::string& keyClass) override;
  uint32_t WriteValue(RegRoot root, const std::string& path, const std::string& name, const RegValue& value,
                      const std::string& keyClass) override;
  uint32_t SubKeys(RegRoot root, const std::string& path, std::vector<std::string>& names) override;
  uint32_t DeleteValue(RegRoot root, const std::string& path, const std::string& name) override;
  uint32_t DeleteTree(RegRoot root, const std::string& path) override;
  uint32_t Flush(RegRoot root) override;

 private:
  // The work of one call inside its transaction: returns an SQLite result
  // code and leaves the registry result code in `code`.
  using Body = std::function<int(sqlite3* db, uint32_t& code)>;
  uint32_t Run(const char* operation, bool write, const Body& body);
  // Runs `body` in one transaction on the existing key at `path`
  // (kRegNotFound when it does not exist), or on the key made for it.
  using KeyBody = std::function<int(sqlite3* db, int64_t key, uint32_t& code)>;
  uint32_t OnKey(RegRoot root, const std::string& path, bool write, const KeyBody& body);
  uint32_t OnNewKey(RegRoot root, const std::string& path, const std::string& keyClass, const KeyBody& body);

  ErrorHandler handler_;
};

}  // namespace kx
