// The capture settings' one home in the hive, and the one table of line
// parameters that the window's lists, the headless options and the serial
// port share.
#include <gtest/gtest.h>

#include "CaptureSettings.h"
#include "KxReg.h"
#include "LineParameters.h"
#include "Serial.h"
#include "TempHive.h"

namespace kx {
namespace {

// An empty optional adds nothing, so an unset field is missing from the text entirely. Strings are
// quoted and numbers are printed bare: Show("baud", 9600) gives " baud=9600".
template <class T>
std::string Show(const char* name, const std::optional<T>& v) {
  if (!v) return "";
  if constexpr (std::is_same_v<T, std::string>)
    return std::string(" ") + name + "='" + *v + "'";
  else
    return std::string(" ") + name + "=" + std::to_string(*v);
}

// The optional serial fields appear only when set. tcp, tcpPort, password and http always appear
// quoted, so an empty value shows as ''.
std::string Show(const CaptureSettings& s) {
  return Show("port", s.port) + Show("baud", s.baudRate) + Show("dataBits", s.dataBits) + Show("parity", s.parity) +
         Show("stopBits", s.stopBits) + " tcp='" + s.tcp + "' tcpPort='" + s.tcpPort + "' password='" + s.password +
         "' http='" + s.http + "'";
}

// gtest builds a new fixture for each test, so each test gets its own TempHive.
class CaptureSettingsTest : public ::testing::Test {
 protected:
  test::TempHive hive;
};

TEST_F(CaptureSettingsTest, FreshHiveGivesTheWindowsDefaultsWithoutAPort) {
  // No port, baud or dataBits entry is expected, so Load leaves those optionals empty on a fresh
  // hive, while parity and stopBits come back as 0.
  EXPECT_EQ(Show(CaptureSettings::Load()), " parity=0 stopBits=0 tcp='0.0.0.0' tcpPort='0' password='QWKTNZR' http=''");
}

// In the expected text, baud 57600, parity 5 and stopBits 1 are gone while dataBits 8 stays, so
// values that the lists don't offer load as unset. The TCPPort word 5100 loads as the string
// '5100'.
TEST_F(CaptureSettingsTest, StoredValuesOutsideTheListsCountAsUnselected) {
  KxRegWriteString("Setting", "Port", "COM3");
  KxRegWriteString("Setting", "TCP", "");
  KxRegWriteString("Setting", "TCPPassword", "");
  KxRegWriteString("Setting", "Http", "records.example.com");
  KxRegWriteDword("Setting", "BaudRate", 57600);
  KxRegWriteWord("Setting", "DataBits", 8);
  KxRegWriteWord("Setting", "Parity", 5);
  KxRegWriteWord("Setting", "StopBits", 1);
  KxRegWriteWord("Setting", "TCPPort", 5100);
  EXPECT_EQ(Show(CaptureSettings::Load()),
            " port='COM3' dataBits=8 tcp='' tcpPort='5100' password='' http='records.example.com'");

  // Only the three dropped values are changed, now to 19200, 4 and 2, which Load is expected to
  // keep.
  KxRegWriteDword("Setting", "BaudRate", 19200);
  KxRegWriteWord("Setting", "Parity", 4);
  KxRegWriteWord("Setting", "StopBits", 2);
  EXPECT_EQ(Show(CaptureSettings::Load()), " port='COM3' baud=19200 dataBits=8 parity=4 stopBits=2 tcp='' tcpPort='5100' "
                                           "password='' http='records.example.com'");
}

TEST_F(CaptureSettingsTest, WhatIsSavedLoadsBackForEveryChoiceOfTheLists) {
  // Each row ties a choice list to the settings member it fills and to the Serial setter that must
  // accept the same value. Pointers to members let one loop cover all four lists.
  const struct {
    LineChoices (*choices)();
    std::optional<uint32_t> CaptureSettings::*member;
    uint32_t (Serial::*set)(uint32_t);
  } lists[] = {{BaudRateChoices, &CaptureSettings::baudRate, &Serial::Baud},
               {DataBitsChoices, &CaptureSettings::dataBits, &Serial::ByteSize},
               {ParityChoices, &CaptureSettings::parity, &Serial::Parity},
               {StopBitsChoices, &CaptureSettings::stopBits, &Serial::StopBits}};
  for (const auto& list : lists) {
    for (const LineChoice& choice : list.choices()) {
      CaptureSettings s;
      s.port = "/dev/ttyUSB0";
      s.tcp = "10.1.2.3";
      // The blank before "2300" and the blanks around "host/dir" are expected to be gone after the
      // round trip, as the later check shows.
      s.tcpPort = " 2300";
      s.password = "pw";
      s.http = " host/dir ";
      s.*list.member = choice.value;
      s.Save();
      CaptureSettings back = CaptureSettings::Load();
      EXPECT_EQ(back.*list.member, choice.value) << choice.text;
      // Position 0 means the text starts with the port entry, since port is the first field Show
      // writes.
      EXPECT_EQ(Show(back).find(" port='/dev/ttyUSB0'"), 0u) << Show(back);
      EXPECT_NE(Show(back).find(" tcp='10.1.2.3' tcpPort='2300' password='pw' http='host/dir'"), std::string::npos)
          << Show(back);
      Serial port;
      // Each setter must return the value it was given, so no list offers a value the serial port
      // would refuse.
      EXPECT_EQ((port.*list.set)(choice.value), choice.value) << "the serial port refuses " << choice.text;
    }
  }
}

}  // namespace
}  // namespace kx
