#pragma once
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "RegistryStore.h"
#include "RegistryTypes.h"

namespace kx {

// Typed access to the keys and values below one root. Every method that
// reaches the store leaves its result code in LastError; nothing throws.
// Used from the user-interface thread only; the object holds no lock.
class _Registry {
 public:
  // The store defaults to (and a null store means) this platform's hive.
  explicit _Registry(std::shared_ptr<RegistryStore> store = DefaultRegistryStore());
  virtual ~_Registry() = default;

  // Key path put in front of every sub key given to the methods.
  virtual std::string Working_Subkey() const { return workingSubkey_; }
  virtual void Working_Subkey(std::string subkey);
  virtual RegRoot Key() const { return key_; }
  // Only the predefined roots are taken; any other value selects
  // kHKeyLocalMachine.
  virtual void Key(RegRoot root);
  virtual uint32_t LastError() const { return lastError_; }
  virtual void LastError(uint32_t code) { lastError_ = code; }

  virtual std::string Build_Full_Subkey(const std::string& subkey) const;
  // The text of a string value with its trailing blanks removed; empty for
  // a value of another type. A value of more than 2047 bytes does not fit
  // and gives kRegMoreData.
  virtual std::string GetString(const std::string& subkey, const std::string& valueName);
  // The number of a 32-bit value; 0 for a value of another type.
  virtual int32_t GetInt(const std::string& subkey, const std::string& valueName);
  virtual uint32_t GetWord(const std::string& subkey, const std::string& valueName);
  virtual uint32_t CreateKey(const std::string& subkey);
  virtual uint32_t CreateSubKey(const std::string& subkey);
  // A text longer than 2046 characters is stored as its first 2046.
  virtual uint32_t WriteString(const std::string& subkey, const std::string& valueName, const std::string& text);
  virtual uint32_t WriteInt(const std::string& subkey, const std::string& valueName, int32_t value);
  virtual uint32_t WriteWord(const std::string& subkey, const std::string& valueName, uint32_t value);
  // Names of the sub keys (not of the values) of the key.
  virtual std::vector<std::string> Get_Subkey_ValueNames(const std::string& subkey);
  virtual uint32_t DeleteValue(const std::string& subkey, const std::string& valueName);
  virtual uint32_t DeleteValueName(const std::string& subkey, const std::string& valueName);
  // Deletes the key with all its sub keys and values.
  virtual uint32_t DeleteSubKey(const std::string& subkey);
  virtual uint32_t Flush();
  // GetWord, or the default when the read failed.
  virtual uint32_t GetValueDWord(const std::string& subkey, const std::string& valueName, uint32_t defaultValue);
  virtual std::string GetValueString(const std::string& subkey, const std::string& valueName,
                                     const std::string& defaultValue);

  // Class string recorded for keys this object creates.
  const std::string& KeyClass() const { return keyClass_; }
  void KeyClass(std::string keyClass) { keyClass_ = std::move(keyClass); }

  static constexpr size_t kReadBufferBytes = 2048;
  static constexpr size_t kMaxWrittenChars = 2046;

 protected:
  // For subclasses that fix their root.
  _Registry(std::shared_ptr<RegistryStore> store, RegRoot root);

 private:
  bool Read(const std::string& subkey, const std::string& valueName, RegValue& value);
  uint32_t Write(const std::string& subkey, const std::string& valueName, const RegValue& value);

  std::shared_ptr<RegistryStore> store_;
  std::string workingSubkey_;
  std::string keyClass_;
  uint32_t lastError_ = kRegSuccess;
  RegRoot key_ = kHKeyLocalMachine;
};

// A registry object bound to one root for its whole life: later changes of
// Key are ignored.
template <RegRoot Root>
class FixedRootRegistry : public _Registry {
 public:
  explicit FixedRootRegistry(std::shared_ptr<RegistryStore> store = DefaultRegistryStore())
      : _Registry(std::move(store), Root) {}
  using _Registry::Key;
  void Key(RegRoot) override {}
};

using Class_HKCR = FixedRootRegistry<kHKeyClassesRoot>;
using Class_HKCU = FixedRootRegistry<kHKeyCurrentUser>;
using Class_HKLM = FixedRootRegistry<kHKeyLocalMachine>;

}  // namespace kx
