// The KxReg routines over the process-wide registry object and the real
// store.
#include <gtest/gtest.h>

#include <filesystem>

#include "KxReg.h"
#include "Process.h"
#include "TempHive.h"

namespace kx {
namespace {

// Each test gets its own TempHive, whose directory the last test expects to be empty.
class KxRegRoutines : public ::testing::Test {
 protected:
  test::TempHive hive;
};

// The routines work under "Software\\Torvex\\Kx-PABX" in the current-user root only, as the reads
// through Class_HKCU and Class_HKLM show.
TEST_F(KxRegRoutines, WorkBelowTheProgramsKeyInTheUserRoot) {
  ASSERT_EQ(KxRegCreateKey("Setting"), kRegSuccess);
  ASSERT_EQ(KxRegWriteString("Setting", "Port", "COM3"), kRegSuccess);
  EXPECT_TRUE(KxRegSuccess());
  Class_HKCU user;
  Class_HKLM machine;
  EXPECT_EQ(user.GetString("Software\\Torvex\\Kx-PABX\\Setting", "Port"), "COM3");
  EXPECT_EQ(machine.GetValueString("Software\\Torvex\\Kx-PABX\\Setting", "Port", "none"), "none");
  // A sub key with a leading separator is refused here. The failure shows in both KxRegLastError
  // and KxRegSuccess.
  EXPECT_EQ(KxRegGetString("\\Setting\\", "Port"), "");
  EXPECT_EQ(KxRegLastError(), kRegBadPath);
  EXPECT_FALSE(KxRegSuccess());
}

// The Ex forms return their default only when the read fails. An existing empty string gives "",
// and a value of another type gives "" or 0 with no fallback.
TEST_F(KxRegRoutines, ExReadsFallBackOnlyWhenTheReadFails) {
  ASSERT_EQ(KxRegWriteString("Setting", "Http", ""), kRegSuccess);
  ASSERT_EQ(KxRegWriteString("Setting", "Port", "COM1"), kRegSuccess);
  ASSERT_EQ(KxRegWriteDword("Setting", "BaudRate", 128000), kRegSuccess);

  EXPECT_EQ(KxRegGetStringEx("Setting", "TCPPassword", "QWKTNZR"), "QWKTNZR");
  EXPECT_EQ(KxRegLastError(), kRegNotFound);
  EXPECT_EQ(KxRegGetStringEx("Setting", "Http", "default"), "");
  EXPECT_EQ(KxRegGetStringEx("Nowhere", "TCP", "0.0.0.0"), "0.0.0.0");
  EXPECT_EQ(KxRegGetStringEx("Setting", "BaudRate", "default"), "");

  EXPECT_EQ(KxRegGetDwordEx("Setting", "BaudRate", 1), 128000u);
  EXPECT_EQ(KxRegGetDwordEx("Setting", "DataBits", 8), 8u);
  EXPECT_EQ(KxRegGetDwordEx("Setting", "Port", 8), 0u);
  EXPECT_EQ(KxRegGetWordEx("Setting", "TCPPort", 2001), 2001);
  EXPECT_EQ(KxRegGetWordEx("Setting", "Port", 2001), 0);
  EXPECT_EQ(KxRegGetIntEx("Setting", "Parity", -3), -3);
  EXPECT_EQ(KxRegGetShortEx("Setting", "Parity", -4), -4);
  EXPECT_EQ(KxRegGetShortEx("Setting", "Port", -4), 0);
  // True because the last read, a short from a string value, succeeded.
  EXPECT_TRUE(KxRegSuccess());
}

// 70000 is 0x11170, so its low 16 bits are 0x1170. -70000 is 0xFFFEEE90 as 32 bits, and its low 16
// bits 0xEE90 read as a short give -4464. The full 32-bit read still gives -70000.
TEST_F(KxRegRoutines, SixteenBitReadsKeepTheLowBits) {
  ASSERT_EQ(KxRegWriteDword("Setting", "Big", 70000), kRegSuccess);  // 0x11170
  ASSERT_EQ(KxRegWriteInt("Setting", "Minus", -70000), kRegSuccess);
  EXPECT_EQ(KxRegGetWordEx("Setting", "Big", 1), 0x1170);
  EXPECT_EQ(KxRegGetWord("Setting", "Big"), 0x1170);
  EXPECT_EQ(KxRegGetShort("Setting", "Minus"), static_cast<int16_t>(-70000 & 0xFFFF));
  EXPECT_EQ(KxRegGetShortEx("Setting", "Minus", 1), static_cast<int16_t>(-70000 & 0xFFFF));
  EXPECT_EQ(KxRegGetInt("Setting", "Minus"), -70000);

  // 16-bit writes store 32-bit numbers: a word unsigned, a short sign-extended.
  ASSERT_EQ(KxRegWriteWord("Setting", "Word", 65535), kRegSuccess);
  ASSERT_EQ(KxRegWriteShort("Setting", "Short", -1), kRegSuccess);
  // A word of 65535 is stored as 0x0000FFFF, and a short of -1 is stored as 0xFFFFFFFF. Reading
  // the word back as a short keeps 0xFFFF, which is -1.
  EXPECT_EQ(KxRegGetDword("Setting", "Word"), 65535u);
  EXPECT_EQ(KxRegGetDword("Setting", "Short"), 0xFFFFFFFFu);
  EXPECT_EQ(KxRegGetShort("Setting", "Word"), -1);
}

TEST_F(KxRegRoutines, ListAndDeleteKeysAndValues) {
  ASSERT_EQ(KxRegWriteString("Filter", "Filter_001", "SMDR"), kRegSuccess);
  ASSERT_EQ(KxRegWriteWord("Filter", "UserType", 1), kRegSuccess);
  ASSERT_EQ(KxRegWriteString("Setting", "Port", "COM1"), kRegSuccess);
  // The key list is expected in this order.
  EXPECT_EQ(KxRegGetAllSubkey(""), (std::vector<std::string>{"Filter", "Setting"}));
  EXPECT_TRUE(KxRegGetAllSubkey("Setting").empty());
  EXPECT_TRUE(KxRegSuccess());

  EXPECT_EQ(KxRegDeleteValue("Filter", "Filter_001"), kRegSuccess);
  EXPECT_EQ(KxRegGetStringEx("Filter", "Filter_001", "gone"), "gone");
  EXPECT_EQ(KxRegDeleteValue("Filter", "Filter_001"), kRegNotFound);
  // Deleting the key also removes the values left in it.
  EXPECT_EQ(KxRegDeleteKey("Filter"), kRegSuccess);
  EXPECT_EQ(KxRegGetWordEx("Filter", "UserType", 9), 9);
  EXPECT_EQ(KxRegGetAllSubkey(""), std::vector<std::string>{"Setting"});
}

// The settings live in the store, not in the object, so a new Class_HKCU installed after the old
// one is dropped reads them back.
TEST_F(KxRegRoutines, SettingsOutliveTheRegistryObject) {
  ASSERT_EQ(KxRegWriteString("Setting", "TCPPassword", "secret"), kRegSuccess);
  ASSERT_EQ(KxRegWriteDword("Setting", "BaudRate", 9600), kRegSuccess);
  RegistryObjectSet(nullptr);
  RegistryObjectSet(std::make_unique<Class_HKCU>());
  EXPECT_EQ(KxRegGetStringEx("Setting", "TCPPassword", "QWKTNZR"), "secret");
  EXPECT_EQ(KxRegGetDwordEx("Setting", "BaudRate", 0), 9600u);
}

// With no registry object, every routine returns 0, reads give empty or 0 instead of their
// defaults, and 0 counts as success.
TEST_F(KxRegRoutines, WithoutAnObjectNothingIsTouched) {
  RegistryObjectSet(nullptr);
  EXPECT_EQ(RegistryObject(), nullptr);
  EXPECT_EQ(KxRegCreateKey("Setting"), 0u);
  EXPECT_EQ(KxRegWriteString("Setting", "Port", "COM1"), 0u);
  EXPECT_EQ(KxRegWriteDword("Setting", "BaudRate", 9600), 0u);
  EXPECT_EQ(KxRegWriteWord("Setting", "DataBits", 8), 0u);
  EXPECT_EQ(KxRegWriteInt("Setting", "A", 1), 0u);
  EXPECT_EQ(KxRegWriteShort("Setting", "B", 1), 0u);
  EXPECT_EQ(KxRegDeleteValue("Setting", "Port"), 0u);
  EXPECT_EQ(KxRegDeleteKey("Setting"), 0u);
  // The defaults of the Ex forms do not apply: the read counts as successful.
  EXPECT_EQ(KxRegGetStringEx("Setting", "TCP", "0.0.0.0"), "");
  EXPECT_EQ(KxRegGetString("Setting", "TCP"), "");
  EXPECT_EQ(KxRegGetDwordEx("Setting", "BaudRate", 9), 0u);
  EXPECT_EQ(KxRegGetWordEx("Setting", "DataBits", 9), 0);
  EXPECT_EQ(KxRegGetIntEx("Setting", "A", 9), 0);
  EXPECT_EQ(KxRegGetShortEx("Setting", "B", 9), 0);
  EXPECT_TRUE(KxRegGetAllSubkey("").empty());
  EXPECT_EQ(KxRegLastError(), 0u);
  EXPECT_TRUE(KxRegSuccess());
  // No hive file was made either.
  EXPECT_TRUE(std::filesystem::is_empty(hive.path()));
}

}  // namespace
}  // namespace kx
