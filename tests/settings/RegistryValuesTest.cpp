// Values and keys of a registry object against the real store: the hive
// file, on Windows the registry.
#include <gtest/gtest.h>

#include <string>

#include "Registry.h"
#include "RegistryStore.h"
#include "TempHome.h"

namespace kx {
namespace {

// Members initialise in declaration order, so `hive` must come before `reg`. Each test gets a
// fresh TempHome, and every registry object in a test shares the one store.
class RegistryValues : public ::testing::Test {
 protected:
  test::TempHome home;
  std::shared_ptr<RegistryStore> hive = DefaultRegistryStore();
  Class_HKCU reg{hive};
};

TEST_F(RegistryValues, ReadsGiveTheValueOnlyForItsOwnType) {
  ASSERT_EQ(reg.WriteString("App\\Setting", "Port", "COM3"), kRegSuccess);
  ASSERT_EQ(reg.WriteWord("App\\Setting", "BaudRate", 9600), kRegSuccess);

  EXPECT_EQ(reg.GetString("App\\Setting", "Port"), "COM3");
  EXPECT_EQ(reg.LastError(), kRegSuccess);
  EXPECT_EQ(reg.GetWord("App\\Setting", "BaudRate"), 9600u);
  // A number written as a word reads back as an int too.
  EXPECT_EQ(reg.GetInt("App\\Setting", "BaudRate"), 9600);

  // Another type reads as empty or 0 and still counts as a successful read.
  EXPECT_EQ(reg.GetString("App\\Setting", "BaudRate"), "");
  EXPECT_EQ(reg.LastError(), kRegSuccess);
  EXPECT_EQ(reg.GetValueString("App\\Setting", "BaudRate", "default"), "");
  EXPECT_EQ(reg.GetWord("App\\Setting", "Port"), 0u);
  EXPECT_EQ(reg.LastError(), kRegSuccess);
  EXPECT_EQ(reg.GetValueDWord("App\\Setting", "Port", 77), 0u);

  // Missing value, missing key.
  EXPECT_EQ(reg.GetString("App\\Setting", "Http"), "");
  EXPECT_EQ(reg.LastError(), kRegNotFound);
  EXPECT_EQ(reg.GetValueString("App\\Setting", "Http", "none"), "none");
  // A missing key, like a missing value, reports kRegNotFound and gives the default.
  EXPECT_EQ(reg.GetValueDWord("App\\Nothing", "BaudRate", 77), 77u);
  EXPECT_EQ(reg.LastError(), kRegNotFound);
}

TEST_F(RegistryValues, StringsKeepTheirBytesLessTrailingBlanks) {
  // The value holds high bytes, a control byte and an embedded zero, and must round-trip exactly.
  const std::string bytes = std::string("\xE9t\xE9\x01\x7F\xFF", 6) + std::string(1, '\0') + "x";
  ASSERT_EQ(reg.WriteString("K", "Bytes", bytes), kRegSuccess);
  EXPECT_EQ(reg.GetString("K", "Bytes"), bytes);
  ASSERT_EQ(reg.WriteString("K", "Padded", "  10.0.0.1   "), kRegSuccess);
  // Trailing blanks are removed on write, and leading ones are kept.
  EXPECT_EQ(reg.GetString("K", "Padded"), "  10.0.0.1");
  ASSERT_EQ(reg.WriteString("K", "Empty", ""), kRegSuccess);
  // A stored empty string is a found value, so the default is not used.
  EXPECT_EQ(reg.GetValueString("K", "Empty", "default"), "");
  EXPECT_EQ(reg.LastError(), kRegSuccess);
}

TEST_F(RegistryValues, LongTextsAreCutOnWriteAndRefusedOnRead) {
  const std::string text(3000, 'a');
  ASSERT_EQ(reg.WriteString("K", "Long", text), kRegSuccess);
  // Writes are cut to 2046 bytes.
  EXPECT_EQ(reg.GetString("K", "Long"), text.substr(0, 2046));

  // A longer value written by someone else: with its terminating zero it
  // must fit 2048 bytes.
  RegValue fits{RegType::String, std::string(2047, 'b'), 0};
  RegValue tooLong{RegType::String, std::string(2048, 'c'), 0};
  ASSERT_EQ(hive->WriteValue(kHKeyCurrentUser, "K", "Fits", fits, ""), kRegSuccess);
  ASSERT_EQ(hive->WriteValue(kHKeyCurrentUser, "K", "TooLong", tooLong, ""), kRegSuccess);
  EXPECT_EQ(reg.GetString("K", "Fits"), fits.text);
  EXPECT_EQ(reg.GetString("K", "TooLong"), "");
  EXPECT_EQ(reg.LastError(), kRegMoreData);
  EXPECT_EQ(reg.GetValueString("K", "TooLong", "default"), "default");
}

TEST_F(RegistryValues, NumbersKeepAll32Bits) {
  ASSERT_EQ(reg.WriteInt("K", "Minus", -2), kRegSuccess);
  ASSERT_EQ(reg.WriteWord("K", "Big", 0xFFFFFFFFu), kRegSuccess);
  EXPECT_EQ(reg.GetInt("K", "Minus"), -2);
  // -2 read as a word is 0xFFFFFFFE, and 0xFFFFFFFF read as an int is -1.
  EXPECT_EQ(reg.GetWord("K", "Minus"), 0xFFFFFFFEu);
  EXPECT_EQ(reg.GetInt("K", "Big"), -1);
  EXPECT_EQ(reg.GetWord("K", "Big"), 0xFFFFFFFFu);
  // Writing a string replaces the value's type, so a numeric read then gives 0.
  ASSERT_EQ(reg.WriteString("K", "Big", "now text"), kRegSuccess);
  EXPECT_EQ(reg.GetString("K", "Big"), "now text");
  EXPECT_EQ(reg.GetWord("K", "Big"), 0u);
}

TEST_F(RegistryValues, NamesIgnoreAsciiLetterCase) {
  ASSERT_EQ(reg.WriteString("Software\\Torvex\\Setting", "TCPPassword", "one"), kRegSuccess);
  ASSERT_EQ(reg.WriteString("SOFTWARE\\torvex\\SETTING", "tcppassword", "two"), kRegSuccess);
  // Key and value names match in any ASCII case. The listing shows the spelling the key was first
  // created with.
  EXPECT_EQ(reg.GetString("software\\TORVEX\\setting", "TcpPassword"), "two");
  EXPECT_EQ(reg.Get_Subkey_ValueNames("software\\torvex"), std::vector<std::string>{"Setting"});
}

TEST_F(RegistryValues, EnumerationListsSubKeysNotValues) {
  ASSERT_EQ(reg.CreateKey("Soft\\App\\Setting"), kRegSuccess);
  ASSERT_EQ(reg.CreateSubKey("Soft\\App\\filter"), kRegSuccess);
  // Writing a value creates the missing keys on its path, which is why "Alpha" is listed.
  ASSERT_EQ(reg.WriteString("Soft\\App\\Alpha\\Deep", "V", "x"), kRegSuccess);
  ASSERT_EQ(reg.WriteString("Soft\\App", "NotAKey", "x"), kRegSuccess);

  // Only sub keys are listed, in this order. An empty list of an existing key is a success, while
  // a missing key reports kRegNotFound.
  EXPECT_EQ(reg.Get_Subkey_ValueNames("Soft\\App"), (std::vector<std::string>{"Alpha", "filter", "Setting"}));
  EXPECT_EQ(reg.LastError(), kRegSuccess);
  EXPECT_TRUE(reg.Get_Subkey_ValueNames("Soft\\App\\Setting").empty());
  EXPECT_EQ(reg.LastError(), kRegSuccess);
  EXPECT_TRUE(reg.Get_Subkey_ValueNames("Soft\\Missing").empty());
  EXPECT_EQ(reg.LastError(), kRegNotFound);
}

TEST_F(RegistryValues, DeletingValuesAndWholeKeys) {
  ASSERT_EQ(reg.WriteString("App\\Filter", "Filter_001", "TITLE"), kRegSuccess);
  ASSERT_EQ(reg.WriteString("App\\Filter", "Filter_002", "----"), kRegSuccess);
  ASSERT_EQ(reg.WriteWord("App\\Filter\\Nested\\More", "N", 1), kRegSuccess);
  ASSERT_EQ(reg.WriteString("App\\Setting", "Port", "COM1"), kRegSuccess);

  // Value names match in any case. DeleteValueName behaves like DeleteValue for a value that is
  // gone.
  EXPECT_EQ(reg.DeleteValue("App\\Filter", "FILTER_001"), kRegSuccess);
  EXPECT_EQ(reg.GetValueString("App\\Filter", "Filter_001", "gone"), "gone");
  EXPECT_EQ(reg.GetString("App\\Filter", "Filter_002"), "----");
  EXPECT_EQ(reg.DeleteValueName("App\\Filter", "Filter_001"), kRegNotFound);
  EXPECT_EQ(reg.DeleteValue("App\\Nothing", "Filter_001"), kRegNotFound);

  // Deleting a key also removes its values and every key nested below it, and leaves sibling keys
  // alone.
  EXPECT_EQ(reg.DeleteSubKey("app\\filter"), kRegSuccess);
  EXPECT_EQ(reg.Get_Subkey_ValueNames("App"), std::vector<std::string>{"Setting"});
  EXPECT_EQ(reg.GetValueString("App\\Filter", "Filter_002", "gone"), "gone");
  EXPECT_EQ(reg.GetValueDWord("App\\Filter\\Nested\\More", "N", 9), 9u);
  EXPECT_EQ(reg.GetString("App\\Setting", "Port"), "COM1");
  EXPECT_EQ(reg.DeleteSubKey("App\\Filter"), kRegNotFound);
  // A key made again after deletion starts empty.
  ASSERT_EQ(reg.CreateKey("App\\Filter"), kRegSuccess);
  EXPECT_TRUE(reg.Get_Subkey_ValueNames("App\\Filter").empty());
}

// The user and machine roots are separate trees in the same store, so deleting the machine's key
// leaves the user's value in place.
TEST_F(RegistryValues, RootsAreSeparate) {
  Class_HKLM machine{hive};
  ASSERT_EQ(reg.WriteString("Shared", "Who", "user"), kRegSuccess);
  EXPECT_EQ(machine.GetValueString("Shared", "Who", "none"), "none");
  ASSERT_EQ(machine.WriteString("Shared", "Who", "machine"), kRegSuccess);
  EXPECT_EQ(reg.GetString("Shared", "Who"), "user");
  EXPECT_EQ(machine.DeleteSubKey("Shared"), kRegSuccess);
  EXPECT_EQ(reg.GetString("Shared", "Who"), "user");
}

TEST_F(RegistryValues, WorkingSubkeyPrefixesEveryPath) {
  // The trailing separator of the working sub key is dropped, and the sub key is joined after it
  // with one separator.
  reg.Working_Subkey("Software\\Torvex\\");
  ASSERT_EQ(reg.WriteString("Kx-PABX\\Setting", "Port", "COM2"), kRegSuccess);
  Class_HKCU plain{hive};
  EXPECT_EQ(plain.GetString("Software\\Torvex\\Kx-PABX\\Setting", "Port"), "COM2");
  EXPECT_EQ(reg.Get_Subkey_ValueNames(""), std::vector<std::string>{"Kx-PABX"});
}

TEST_F(RegistryValues, BadPathsAndTheWholeRootAreRefused) {
  // A doubled separator inside a path makes an empty key name, which is refused.
  EXPECT_EQ(reg.WriteString("a\\\\b", "V", "x"), kRegBadPath);
  EXPECT_EQ(reg.LastError(), kRegBadPath);
  EXPECT_EQ(reg.CreateKey("\\\\a"), kRegBadPath);
  // An empty path lists the root itself and succeeds.
  EXPECT_TRUE(reg.Get_Subkey_ValueNames("").empty());
  EXPECT_EQ(reg.LastError(), kRegSuccess);

  ASSERT_EQ(reg.WriteString("Keep", "V", "x"), kRegSuccess);
  // Deleting the whole root is denied, and its contents stay.
  EXPECT_EQ(reg.DeleteSubKey(""), kRegAccessDenied);
  EXPECT_EQ(reg.GetString("Keep", "V"), "x");
  // Values straight under the root are allowed.
  ASSERT_EQ(reg.WriteWord("", "Top", 5), kRegSuccess);
  // "" and "\\" both address the root for values.
  EXPECT_EQ(reg.GetWord("\\", "Top"), 5u);
  EXPECT_EQ(reg.Flush(), kRegSuccess);
}

}  // namespace
}  // namespace kx
