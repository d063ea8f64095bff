// Key paths and roots of a registry object; no hive is touched.
#include <gtest/gtest.h>

#include "Registry.h"

namespace kx {
namespace {

// The working sub key, the sub key passed in, and the path Build_Full_Subkey is expected to give.
struct FullSubkeyCase {
  const char* working;
  const char* subkey;
  const char* expected;
};

TEST(RegistryPath, BuildFullSubkeyStripsOneSeparatorAtEachEnd) {
  // Each side is trimmed of blanks and loses at most one separator at each end. The two are then
  // joined with one separator, and an empty side drops the join. Example: "\\\\Software\\\\"
  // becomes "\\Software\\", and adding "Setting" gives "\\Software\\\\Setting".
  const FullSubkeyCase cases[] = {
      {"", "Setting", "Setting"},
      {"", "\\Setting\\", "Setting"},
      {"", "  \\Setting\\  ", "Setting"},
      {"", "\\\\Setting\\\\", "\\Setting\\"},
      {"", "\\", ""},
      {"", "   ", ""},
      {"", "a\\b", "a\\b"},
      {"Software\\Torvex", "", "Software\\Torvex"},
      {"Software\\Torvex", "\\", "Software\\Torvex"},
      {"Software\\Torvex", "Kx-PABX\\Filter\\", "Software\\Torvex\\Kx-PABX\\Filter"},
      {" \\Software\\ ", "Setting", "Software\\Setting"},
      {"\\\\Software\\\\", "Setting", "\\Software\\\\Setting"},
  };
  for (const auto& c : cases) {
    // A fresh object per case keeps one case's working sub key from carrying over to the next.
    _Registry reg;
    reg.Working_Subkey(c.working);
    EXPECT_EQ(reg.Build_Full_Subkey(c.subkey), c.expected) << "working '" << c.working << "' sub key '" << c.subkey
                                                          << "'";
  }
}

TEST(RegistryPath, WorkingSubkeyKeepsALoneSeparator) {
  _Registry reg;
  // The blanks are trimmed, but a lone separator is kept as it is.
  reg.Working_Subkey(" \\ ");
  EXPECT_EQ(reg.Working_Subkey(), "\\");
}

// The default root is HKLM. An unrecognised root does not keep the previous value but falls back
// to HKLM.
TEST(RegistryPath, KeyTakesOnlyPredefinedRoots) {
  _Registry reg;
  EXPECT_EQ(reg.Key(), kHKeyLocalMachine);
  for (RegRoot root : {kHKeyClassesRoot, kHKeyCurrentUser, kHKeyUsers, kHKeyCurrentConfig, kHKeyDynData}) {
    reg.Key(root);
    EXPECT_EQ(reg.Key(), root);
  }
  reg.Key(kHKeyCurrentUser);
  reg.Key(0x80000004u);  // performance data is no hive of ours
  EXPECT_EQ(reg.Key(), kHKeyLocalMachine);
  reg.Key(kHKeyUsers);
  reg.Key(12345);
  EXPECT_EQ(reg.Key(), kHKeyLocalMachine);
}

// Each subclass ignores Key(root), even when called through a base reference.
TEST(RegistryPath, SubclassesKeepTheirRoot) {
  Class_HKCU user;
  Class_HKLM machine;
  Class_HKCR classes;
  _Registry& asBase = user;
  asBase.Key(kHKeyUsers);
  machine.Key(kHKeyCurrentUser);
  classes.Key(kHKeyLocalMachine);
  EXPECT_EQ(user.Key(), kHKeyCurrentUser);
  EXPECT_EQ(machine.Key(), kHKeyLocalMachine);
  EXPECT_EQ(classes.Key(), kHKeyClassesRoot);
}

}  // namespace
}  // namespace kx
