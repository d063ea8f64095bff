// The settings in the system's registry. Result codes of the registry calls
// are the store's own (RegistryTypes.h numbers them alike) and pass through.
#include <windows.h>
#include <shlwapi.h>

#include <algorithm>
#include <cctype>

#include "RegistryStore.h"

namespace kx {
namespace {

// Maps a root number to the system's predefined handle; any other number gives nullptr, which each
// caller turns into ERROR_INVALID_HANDLE before it looks at the path.
HKEY RootKey(RegRoot root) {
  switch (root) {
    case kHKeyClassesRoot: return HKEY_CLASSES_ROOT;
    case kHKeyCurrentUser: return HKEY_CURRENT_USER;
    case kHKeyLocalMachine: return HKEY_LOCAL_MACHINE;
    case kHKeyUsers: return HKEY_USERS;
    case kHKeyCurrentConfig: return HKEY_CURRENT_CONFIG;
    case kHKeyDynData: return HKEY_DYN_DATA;
    default: return nullptr;
  }
}

// A name between two separators, or at either end, may not be empty: the
// registry would read "a\\b" as "a\b" and the hive file refuses it too.
bool GoodPath(const std::string& path) {
  // The empty path names the root itself and is allowed here; DeleteTree refuses it separately.
  if (path.empty()) return true;
  if (path.front() == '\\' || path.back() == '\\') return false;
  return path.find("\\\\") == std::string::npos;
}

// Holds one open key handle and closes it when the scope ends, so every early return below still
// releases it; copying is deleted so a handle is never closed twice.
class Key {
 public:
  Key() = default;
  ~Key() {
    if (key_) RegCloseKey(key_);
  }
  Key(const Key&) = delete;
  Key& operator=(const Key&) = delete;
  HKEY* out() { return &key_; }
  HKEY get() const { return key_; }

 private:
  HKEY key_ = nullptr;
};

// Checks the root, then the path, before asking the system, so a bad root gives
// ERROR_INVALID_HANDLE and an empty name in the path gives kRegBadPath.
uint32_t Open(RegRoot root, const std::string& path, REGSAM access, Key& key) {
  const HKEY base = RootKey(root);
  if (!base) return ERROR_INVALID_HANDLE;
  if (!GoodPath(path)) return kRegBadPath;
  return static_cast<uint32_t>(RegOpenKeyExA(base, path.c_str(), 0, access, key.out()));
}

uint32_t Create(RegRoot root, const std::string& path, const std::string& keyClass, REGSAM access, Key& key) {
  const HKEY base = RootKey(root);
  if (!base) return ERROR_INVALID_HANDLE;
  if (!GoodPath(path)) return kRegBadPath;
  // Opens the key if it exists or creates it with every missing key above it; the class pointer is
  // cast because the API's parameter is not const.
  return static_cast<uint32_t>(RegCreateKeyExA(base, path.c_str(), 0, const_cast<char*>(keyClass.c_str()),
                                               REG_OPTION_NON_VOLATILE, access, nullptr, key.out(), nullptr));
}

bool LessNoCase(const std::string& a, const std::string& b) {
  // The lambda takes unsigned char so bytes above 0x7F reach tolower as non-negative values;
  // "alpha" sorts before "Beta" because a is compared with b.
  return std::lexicographical_compare(a.begin(), a.end(), b.begin(), b.end(), [](unsigned char x, unsigned char y) {
    return std::tolower(x) < std::tolower(y);
  });
}

class SystemRegistry final : public RegistryStore {
 public:
  uint32_t ReadValue(RegRoot root, const std::string& path, const std::string& name, RegValue& out) override {
    Key key;
    if (const uint32_t rc = Open(root, path, KEY_QUERY_VALUE, key); rc != kRegSuccess) return rc;
    std::string data(256, '\0');
    DWORD type = 0;
    LONG rc;
    for (;;) {
      DWORD size = static_cast<DWORD>(data.size());
      rc = RegQueryValueExA(key.get(), name.c_str(), nullptr, &type, reinterpret_cast<BYTE*>(data.data()), &size);
      if (rc == ERROR_MORE_DATA) {
        // On ERROR_MORE_DATA, size holds the bytes needed; the buffer takes that or double its old
        // size, whichever is larger, and the read repeats. A 600-byte value fails once at 256, the
        // buffer becomes 600 and the second read succeeds.
        data.resize(std::max<size_t>(size, data.size() * 2));
        continue;
      }
      // On success size is the count actually written, so the buffer is cut to it.
      if (rc == ERROR_SUCCESS) data.resize(size);
      break;
    }
    if (rc != ERROR_SUCCESS) return static_cast<uint32_t>(rc);
    out = RegValue{};
    if (type == REG_DWORD) {
      // A number whose stored length is not four bytes is refused rather than read in part.
      if (data.size() != sizeof(DWORD)) return ERROR_INVALID_DATA;
      DWORD number = 0;
      std::copy(data.begin(), data.end(), reinterpret_cast<char*>(&number));
      out.type = RegType::Dword;
      out.number = number;
      return kRegSuccess;
    }
    // Strings are kept with their terminating zero; other kinds come back
    // under their own type number, which no reader of a string or a number
    // takes.
    if ((type == REG_SZ || type == REG_EXPAND_SZ) && !data.empty() && data.back() == '\0') data.pop_back();
    // Expandable strings come back as plain strings, their references not expanded.
    out.type = type == REG_EXPAND_SZ ? RegType::String : static_cast<RegType>(type);
    out.text = std::move(data);
    return kRegSuccess;
  }

  uint32_t CreateKey(RegRoot root, const std::string& path, const std::string& keyClass) override {
    Key key;
    return Create(root, path, keyClass, KEY_READ, key);
  }

  uint32_t WriteValue(RegRoot root, const std::string& path, const std::string& name, const RegValue& value,
                      const std::string& keyClass) override {
    Key key;
    if (const uint32_t rc = Create(root, path, keyClass, KEY_SET_VALUE, key); rc != kRegSuccess) return rc;
    if (value.type == RegType::Dword) {
      const DWORD number = value.number;
      return static_cast<uint32_t>(RegSetValueExA(key.get(), name.c_str(), 0, REG_DWORD,
                                                  reinterpret_cast<const BYTE*>(&number), sizeof number));
    }
    // Every value that is not a number is stored as REG_SZ with a terminating zero counted in the
    // size, so "abc" is written as four bytes.
    const std::string data = value.text + '\0';
    return static_cast<uint32_t>(RegSetValueExA(key.get(), name.c_str(), 0, REG_SZ,
                                                reinterpret_cast<const BYTE*>(data.data()),
                                                static_cast<DWORD>(data.size())));
  }

  uint32_t SubKeys(RegRoot root, const std::string& path, std::vector<std::string>& names) override {
    // Cleared first so any failure below leaves the list empty.
    names.clear();
    Key key;
    if (const uint32_t rc = Open(root, path, KEY_ENUMERATE_SUB_KEYS, key); rc != kRegSuccess) return rc;
    std::vector<std::string> found;
    for (DWORD index = 0;; ++index) {
      char name[256];  // key names are at most 255 characters
      DWORD size = sizeof name;
      const LONG rc = RegEnumKeyExA(key.get(), index, name, &size, nullptr, nullptr, nullptr, nullptr);
      if (rc == ERROR_NO_MORE_ITEMS) break;
      if (rc != ERROR_SUCCESS) return static_cast<uint32_t>(rc);
      // On success size is the name's length without its zero.
      found.emplace_back(name, size);
    }
    // Sorted here to give the case-insensitive order the store interface promises.
    std::sort(found.begin(), found.end(), LessNoCase);
    names = std::move(found);
    return kRegSuccess;
  }

  uint32_t DeleteValue(RegRoot root, const std::string& path, const std::string& name) override {
    Key key;
    if (const uint32_t rc = Open(root, path, KEY_SET_VALUE, key); rc != kRegSuccess) return rc;
    // A value that does not exist comes back as ERROR_FILE_NOT_FOUND, the same number as
    // kRegNotFound.
    return static_cast<uint32_t>(RegDeleteValueA(key.get(), name.c_str()));
  }

  uint32_t DeleteTree(RegRoot root, const std::string& path) override {
    // Emptying a whole root is never what a caller of this layer means.
    if (path.empty()) return kRegAccessDenied;
    const HKEY base = RootKey(root);
    if (!base) return ERROR_INVALID_HANDLE;
    if (!GoodPath(path)) return kRegBadPath;
    // SHDeleteKeyA removes the key together with all keys and values below it.
    return static_cast<uint32_t>(SHDeleteKeyA(base, path.c_str()));
  }

  uint32_t Flush(RegRoot root) override {
    const HKEY base = RootKey(root);
    // Flushes the whole root, not one key; an unknown root gives ERROR_INVALID_HANDLE.
    return base ? static_cast<uint32_t>(RegFlushKey(base)) : ERROR_INVALID_HANDLE;
  }
};

}  // namespace

// Each call makes a separate store; it holds no state between calls.
std::shared_ptr<RegistryStore> DefaultRegistryStore() { return std::make_shared<SystemRegistry>(); }

}  // namespace kx
