#pragma once
#include <cstdint>
#include <string>

// Root keys and result codes of the settings hive. The numbers are the
// Windows ones so that a Win32 backend can pass them through unchanged; the
// names are our own so they never clash with the platform's macros.
namespace kx {

using RegRoot = uint32_t;
inline constexpr RegRoot kHKeyClassesRoot = 0x80000000u;
inline constexpr RegRoot kHKeyCurrentUser = 0x80000001u;
inline constexpr RegRoot kHKeyLocalMachine = 0x80000002u;
inline constexpr RegRoot kHKeyUsers = 0x80000003u;
inline constexpr RegRoot kHKeyCurrentConfig = 0x80000005u;
inline constexpr RegRoot kHKeyDynData = 0x80000006u;

// True for the roots a registry object may be set to.
bool IsPredefinedRoot(RegRoot root);

inline constexpr uint32_t kRegSuccess = 0;
inline constexpr uint32_t kRegAccessDenied = 5;      // refusing to delete a whole root
inline constexpr uint32_t kRegNotFound = 2;          // key or value does not exist
inline constexpr uint32_t kRegBadPath = 161;         // a key path with an empty component
inline constexpr uint32_t kRegBusy = 170;            // another process held the hive too long
inline constexpr uint32_t kRegMoreData = 234;        // value larger than the read buffer
inline constexpr uint32_t kRegNoMoreItems = 259;     // end of an enumeration
inline constexpr uint32_t kRegHiveCorrupt = 1015;    // the hive file is not a readable hive
inline constexpr uint32_t kRegHiveUnavailable = 1016;  // the hive file cannot be opened or written

// Value types, numbered as the Windows registry numbers them.
enum class RegType : uint32_t { String = 1, Dword = 4 };

// One stored value: a string keeps its bytes exactly (no terminating zero
// here), a number is an unsigned 32-bit value.
struct RegValue {
  RegType type = RegType::String;
  std::string text;
  uint32_t number = 0;
};

}  // namespace kx
