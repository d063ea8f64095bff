#pragma once
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "Registry.h"

// The settings routines every caller uses: typed access below the program's
// key "Software\Torvex\<application name>\<sub key>" through the one
// process-wide registry object. Failures are result codes (KxRegLastError);
// nothing throws. Without a registry object each routine returns 0, an
// empty text or an empty list and touches nothing.
namespace kx {

// Installs the process-wide registry object (start-up creates a Class_HKCU);
// a null pointer releases it. Returns the object now in use.
_Registry* RegistryObjectSet(std::unique_ptr<_Registry> registry);
_Registry* RegistryObject();

// "Software\Torvex\" + application name + "\" + subKey.
std::string KxRegKeyPath(const std::string& subKey);

uint32_t KxRegCreateKey(const std::string& subKey);

std::string KxRegGetString(const std::string& subKey, const std::string& valueName);
// The Ex forms give the default when the read failed (missing key or value);
// a value of another type reads as empty or 0 and counts as read.
std::string KxRegGetStringEx(const std::string& subKey, const std::string& valueName,
                             const std::string& defaultValue);
uint32_t KxRegGetDword(const std::string& subKey, const std::string& valueName);
uint32_t KxRegGetDwordEx(const std::string& subKey, const std::string& valueName, uint32_t defaultValue);
// Low 16 bits of the stored 32-bit number.
uint16_t KxRegGetWord(const std::string& subKey, const std::string& valueName);
uint16_t KxRegGetWordEx(const std::string& subKey, const std::string& valueName, uint16_t defaultValue);
int32_t KxRegGetInt(const std::string& subKey, const std::string& valueName);
int32_t KxRegGetIntEx(const std::string& subKey, const std::string& valueName, int32_t defaultValue);
int16_t KxRegGetShort(const std::string& subKey, const std::string& valueName);
int16_t KxRegGetShortEx(const std::string& subKey, const std::string& valueName, int16_t defaultValue);

// Writes create missing keys; a text is stored up to its first 2046 characters.
uint32_t KxRegWriteString(const std::string& subKey, const std::string& valueName, const std::string& text);
uint32_t KxRegWriteDword(const std::string& subKey, const std::string& valueName, uint32_t value);
uint32_t KxRegWriteWord(const std::string& subKey, const std::string& valueName, uint16_t value);
uint32_t KxRegWriteInt(const std::string& subKey, const std::string& valueName, int32_t value);
uint32_t KxRegWriteShort(const std::string& subKey, const std::string& valueName, int16_t value);

uint32_t KxRegDeleteValue(const std::string& subKey, const std::string& valueName);
// Deletes the key with all its sub keys and values.
uint32_t KxRegDeleteKey(const std::string& subKey);
// Names of the sub keys of the key.
std::vector<std::string> KxRegGetAllSubkey(const std::string& subKey);

// Result code of the last call on the registry object (0 = success).
uint32_t KxRegLastError();
bool KxRegSuccess();

}  // namespace kx
