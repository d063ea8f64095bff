/*
 * Thin routines over one process-wide _Registry object. Each routine builds the full key path
 * below the program's key from a caller's sub key and forwards the call to the object. Status is
 * not passed back directly: it sits in the object's last error, which KxRegLastError and
 * KxRegSuccess read after a call. RegistryObjectSet must be called before any routine does
 * anything, and every routine returns 0 or empty while no object is installed.
 */
#include "KxReg.h"

#include "Process.h"

namespace kx {
namespace {

// Lives from start-up to the end of the program; used from the
// user-interface thread only.
std::unique_ptr<_Registry>& Object() {
  // A function-local static, so the object exists on the first call, whichever routine makes it.
  static std::unique_ptr<_Registry> object;
  return object;
}

// The Ex reads: the value read, or the default when the read failed.
// Without an object the read counts as successful and gives 0 or empty.
template <typename T, typename Read>
T ReadOr(T defaultValue, Read read) {
  // Without an object the result is T{}, not defaultValue, which matches the zero or empty result
  // of the plain reads.
  if (!RegistryObject()) return T{};
  T value = read();
  // KxRegSuccess reads the last error the read inside read() just left on the object, so nothing
  // may touch the object between the two calls.
  return KxRegSuccess() ? value : defaultValue;
}

}  // namespace

// Replacing the object destroys the previous one; a null argument leaves no object, and the
// routines return to doing nothing.
_Registry* RegistryObjectSet(std::unique_ptr<_Registry> registry) {
  Object() = std::move(registry);
  return Object().get();
}

_Registry* RegistryObject() { return Object().get(); }

// For subKey "Net" this gives "Software\Torvex\" + application name + "\Net". An empty subKey
// leaves a trailing "\", which Build_Full_Subkey removes.
std::string KxRegKeyPath(const std::string& subKey) {
  return "Software\\Torvex\\" + ApplicationNameGet() + "\\" + subKey;
}

uint32_t KxRegCreateKey(const std::string& subKey) {
  _Registry* reg = RegistryObject();
  return reg ? reg->CreateKey(KxRegKeyPath(subKey)) : 0;
}

std::string KxRegGetString(const std::string& subKey, const std::string& valueName) {
  _Registry* reg = RegistryObject();
  return reg ? reg->GetString(KxRegKeyPath(subKey), valueName) : std::string();
}

std::string KxRegGetStringEx(const std::string& subKey, const std::string& valueName,
                             const std::string& defaultValue) {
  return ReadOr(defaultValue, [&] { return KxRegGetString(subKey, valueName); });
}

uint32_t KxRegGetDword(const std::string& subKey, const std::string& valueName) {
  _Registry* reg = RegistryObject();
  return reg ? reg->GetWord(KxRegKeyPath(subKey), valueName) : 0;
}

uint32_t KxRegGetDwordEx(const std::string& subKey, const std::string& valueName, uint32_t defaultValue) {
  return ReadOr(defaultValue, [&] { return KxRegGetDword(subKey, valueName); });
}

// Only the low 16 bits survive: a stored 70000 reads as 4464.
uint16_t KxRegGetWord(const std::string& subKey, const std::string& valueName) {
  return static_cast<uint16_t>(KxRegGetDword(subKey, valueName));
}

// The default passes through a 32-bit value and back, so it comes out unchanged when the read
// fails.
uint16_t KxRegGetWordEx(const std::string& subKey, const std::string& valueName, uint16_t defaultValue) {
  return static_cast<uint16_t>(KxRegGetDwordEx(subKey, valueName, defaultValue));
}

int32_t KxRegGetInt(const std::string& subKey, const std::string& valueName) {
  _Registry* reg = RegistryObject();
  return reg ? reg->GetInt(KxRegKeyPath(subKey), valueName) : 0;
}

int32_t KxRegGetIntEx(const std::string& subKey, const std::string& valueName, int32_t defaultValue) {
  return ReadOr(defaultValue, [&] { return KxRegGetInt(subKey, valueName); });
}

// Truncates to 16 bits, so a stored 40000 reads as -25536.
int16_t KxRegGetShort(const std::string& subKey, const std::string& valueName) {
  return static_cast<int16_t>(KxRegGetInt(subKey, valueName));
}

int16_t KxRegGetShortEx(const std::string& subKey, const std::string& valueName, int16_t defaultValue) {
  return static_cast<int16_t>(KxRegGetIntEx(subKey, valueName, defaultValue));
}

uint32_t KxRegWriteString(const std::string& subKey, const std::string& valueName, const std::string& text) {
  _Registry* reg = RegistryObject();
  return reg ? reg->WriteString(KxRegKeyPath(subKey), valueName, text) : 0;
}

uint32_t KxRegWriteDword(const std::string& subKey, const std::string& valueName, uint32_t value) {
  _Registry* reg = RegistryObject();
  return reg ? reg->WriteWord(KxRegKeyPath(subKey), valueName, value) : 0;
}

// The 16-bit value is widened to 32 bits and stored as a DWORD, so KxRegGetDword reads it back as
// the same number.
uint32_t KxRegWriteWord(const std::string& subKey, const std::string& valueName, uint16_t value) {
  return KxRegWriteDword(subKey, valueName, value);
}

uint32_t KxRegWriteInt(const std::string& subKey, const std::string& valueName, int32_t value) {
  _Registry* reg = RegistryObject();
  return reg ? reg->WriteInt(KxRegKeyPath(subKey), valueName, value) : 0;
}

// A negative value goes through WriteInt, so -1 is stored as 0xFFFFFFFF; KxRegGetShort reads it
// back as -1.
uint32_t KxRegWriteShort(const std::string& subKey, const std::string& valueName, int16_t value) {
  return KxRegWriteInt(subKey, valueName, value);
}

uint32_t KxRegDeleteValue(const std::string& subKey, const std::string& valueName) {
  _Registry* reg = RegistryObject();
  return reg ? reg->DeleteValue(KxRegKeyPath(subKey), valueName) : 0;
}

uint32_t KxRegDeleteKey(const std::string& subKey) {
  _Registry* reg = RegistryObject();
  return reg ? reg->DeleteSubKey(KxRegKeyPath(subKey)) : 0;
}

std::vector<std::string> KxRegGetAllSubkey(const std::string& subKey) {
  _Registry* reg = RegistryObject();
  return reg ? reg->Get_Subkey_ValueNames(KxRegKeyPath(subKey)) : std::vector<std::string>{};
}

// With no object installed this is 0, so KxRegSuccess is true then.
uint32_t KxRegLastError() {
  _Registry* reg = RegistryObject();
  return reg ? reg->LastError() : 0;
}

bool KxRegSuccess() { return KxRegLastError() == 0; }

}  // namespace kx
