#pragma once
#include <memory>
#include <string>
#include <vector>

#include "RegistryTypes.h"

namespace kx {

// Where registry keys and values are kept. Paths are full key paths below a
// root with "\" between the names; key and value names compare without
// regard to ASCII letter case. Every call returns a result code of
// RegistryTypes.h and is atomic: it either happens whole or not at all.
class RegistryStore {
 public:
  virtual ~RegistryStore() = default;

  // kRegNotFound when the key or the value does not exist.
  virtual uint32_t ReadValue(RegRoot root, const std::string& path, const std::string& name, RegValue& out) = 0;
  // Creates the key and any missing key above it; an existing key is kept as
  // it is. keyClass is recorded for keys created here.
  virtual uint32_t CreateKey(RegRoot root, const std::string& path, const std::string& keyClass) = 0;
  // Creates the key like CreateKey, then sets the value.
  virtual uint32_t WriteValue(RegRoot root, const std::string& path, const std::string& name,
                              const RegValue& value, const std::string& keyClass) = 0;
  // Names of the direct sub keys, in case-insensitive order; kRegNotFound
  // when the key does not exist.
  virtual uint32_t SubKeys(RegRoot root, const std::string& path, std::vector<std::string>& names) = 0;
  virtual uint32_t DeleteValue(RegRoot root, const std::string& path, const std::string& name) = 0;
  // Removes the key with every key and value below it.
  virtual uint32_t DeleteTree(RegRoot root, const std::string& path) = 0;
  // Makes earlier writes durable.
  virtual uint32_t Flush(RegRoot root) = 0;
};

// The store of this platform: the per-user hive file (SqliteHive), on
// Windows the system's registry.
std::shared_ptr<RegistryStore> DefaultRegistryStore();

}  // namespace kx
