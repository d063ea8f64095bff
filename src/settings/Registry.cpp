/*
 * A registry-like key and value store over a RegistryStore, fixed to one predefined root. Every
 * operation joins its sub key with the working sub key in Build_Full_Subkey, forwards the call to
 * the store, and keeps the store's result code in lastError_. The default readers check lastError_
 * after their read to decide whether to return the default. Reads convert by type: a value of the
 * wrong type reads as 0 or empty and still counts as success.
 */
#include "Registry.h"

#include <utility>

namespace kx {
namespace {

// Only spaces are trimmed, not tabs; an all-space text becomes empty.
std::string Trimmed(const std::string& text) {
  const size_t first = text.find_first_not_of(' ');
  if (first == std::string::npos) return {};
  return text.substr(first, text.find_last_not_of(' ') - first + 1);
}

// One separator at each end goes, and only while more than it is left.
std::string WithoutOuterSeparators(std::string text) {
  // "\a\" becomes "a". A lone "\" stays, because size must exceed 1. "\\" loses only its last
  // character and becomes "\".
  if (text.size() > 1 && text.back() == '\\') text.pop_back();
  if (text.size() > 1 && text.front() == '\\') text.erase(0, 1);
  return text;
}

}  // namespace

bool IsPredefinedRoot(RegRoot root) {
  switch (root) {
    case kHKeyClassesRoot:
    case kHKeyCurrentUser:
    case kHKeyLocalMachine:
    case kHKeyUsers:
    case kHKeyCurrentConfig:
    case kHKeyDynData:
      return true;
    default:
      return false;
  }
}

_Registry::_Registry(std::shared_ptr<RegistryStore> store) : _Registry(std::move(store), kHKeyLocalMachine) {}

// A null store is replaced by DefaultRegistryStore(), so store_ is never null after construction.
_Registry::_Registry(std::shared_ptr<RegistryStore> store, RegRoot root)
    : store_(store ? std::move(store) : DefaultRegistryStore()), key_(root) {}

void _Registry::Working_Subkey(std::string subkey) { workingSubkey_ = WithoutOuterSeparators(Trimmed(subkey)); }

// Any root outside the predefined set falls back to HKEY_LOCAL_MACHINE.
void _Registry::Key(RegRoot root) { key_ = IsPredefinedRoot(root) ? root : kHKeyLocalMachine; }

std::string _Registry::Build_Full_Subkey(const std::string& subkey) const {
  std::string text = WithoutOuterSeparators(Trimmed(subkey));
  // Catches a sub key such as "\\", which the separator stripping reduces to a lone "\".
  if (text == "\\") text.clear();
  if (text.empty()) return workingSubkey_;
  if (workingSubkey_.empty()) return text;
  return workingSubkey_ + "\\" + text;
}

bool _Registry::Read(const std::string& subkey, const std::string& valueName, RegValue& value) {
  lastError_ = store_->ReadValue(key_, Build_Full_Subkey(subkey), valueName, value);
  return lastError_ == kRegSuccess;
}

std::string _Registry::GetString(const std::string& subkey, const std::string& valueName) {
  RegValue value;
  // A value of another type returns empty, but lastError_ still holds the successful read, so the
  // Ex and default readers treat it as read.
  if (!Read(subkey, valueName, value) || value.type != RegType::String) return {};
  // The text and its terminating zero must fit the read buffer.
  if (value.text.size() + 1 > kReadBufferBytes) {
    lastError_ = kRegMoreData;
    return {};
  }
  // Only trailing spaces are removed; leading spaces are kept.
  const size_t last = value.text.find_last_not_of(' ');
  value.text.resize(last == std::string::npos ? 0 : last + 1);
  return value.text;
}

// Reinterprets the stored DWORD, so 0xFFFFFFFF reads as -1.
int32_t _Registry::GetInt(const std::string& subkey, const std::string& valueName) {
  return static_cast<int32_t>(GetWord(subkey, valueName));
}

uint32_t _Registry::GetWord(const std::string& subkey, const std::string& valueName) {
  RegValue value;
  if (!Read(subkey, valueName, value) || value.type != RegType::Dword) return 0;
  return value.number;
}

uint32_t _Registry::CreateKey(const std::string& subkey) {
  lastError_ = store_->CreateKey(key_, Build_Full_Subkey(subkey), keyClass_);
  return lastError_;
}

uint32_t _Registry::CreateSubKey(const std::string& subkey) { return CreateKey(subkey); }

uint32_t _Registry::Write(const std::string& subkey, const std::string& valueName, const RegValue& value) {
  lastError_ = store_->WriteValue(key_, Build_Full_Subkey(subkey), valueName, value, keyClass_);
  return lastError_;
}

uint32_t _Registry::WriteString(const std::string& subkey, const std::string& valueName, const std::string& text) {
  RegValue value;
  value.type = RegType::String;
  // Text beyond kMaxWrittenChars is dropped before the write, so a longer string reads back
  // shortened.
  value.text = text.substr(0, kMaxWrittenChars);
  return Write(subkey, valueName, value);
}

uint32_t _Registry::WriteInt(const std::string& subkey, const std::string& valueName, int32_t number) {
  return WriteWord(subkey, valueName, static_cast<uint32_t>(number));
}

uint32_t _Registry::WriteWord(const std::string& subkey, const std::string& valueName, uint32_t number) {
  RegValue value;
  value.type = RegType::Dword;
  value.number = number;
  return Write(subkey, valueName, value);
}

// Fills the list from the store's SubKeys, so it holds sub key names.
std::vector<std::string> _Registry::Get_Subkey_ValueNames(const std::string& subkey) {
  std::vector<std::string> names;
  lastError_ = store_->SubKeys(key_, Build_Full_Subkey(subkey), names);
  // The end of the enumeration is its normal outcome.
  if (lastError_ == kRegNoMoreItems) lastError_ = kRegSuccess;
  return names;
}

uint32_t _Registry::DeleteValue(const std::string& subkey, const std::string& valueName) {
  lastError_ = store_->DeleteValue(key_, Build_Full_Subkey(subkey), valueName);
  return lastError_;
}

uint32_t _Registry::DeleteValueName(const std::string& subkey, const std::string& valueName) {
  return DeleteValue(subkey, valueName);
}

uint32_t _Registry::DeleteSubKey(const std::string& subkey) {
  lastError_ = store_->DeleteTree(key_, Build_Full_Subkey(subkey));
  return lastError_;
}

uint32_t _Registry::Flush() {
  lastError_ = store_->Flush(key_);
  return lastError_;
}

// Also returns the read value, not the default, when the value has another type, because that read
// leaves lastError_ at success.
uint32_t _Registry::GetValueDWord(const std::string& subkey, const std::string& valueName, uint32_t defaultValue) {
  const uint32_t value = GetWord(subkey, valueName);
  return lastError_ == kRegSuccess ? value : defaultValue;
}

std::string _Registry::GetValueString(const std::string& subkey, const std::string& valueName,
                                      const std::string& defaultValue) {
  std::string value = GetString(subkey, valueName);
  return lastError_ == kRegSuccess ? value : defaultValue;
}

}  // namespace kx
