// The command line of the headless service and the settings it starts from.
#include <gtest/gtest.h>

#include <fstream>

#include "HeadlessOptions.h"
#include "HiveSettings.h"
#include "KxReg.h"
#include "Process.h"
#include "Registry.h"
#include "TempHive.h"

namespace kx {
namespace {

// An unset option prints nothing. Strings are quoted so that an empty value still shows, as in
// tcp=''.
template <class T>
std::string Show(const char* name, const std::optional<T>& v) {
  if (!v) return "";
  if constexpr (std::is_same_v<T, std::string>)
    return std::string(" ") + name + "='" + *v + "'";
  else
    return std::string(" ") + name + "=" + std::to_string(*v);
}

// Prints in a fixed order, so an expected string follows this order, not the order of the
// arguments.
std::string Show(const HeadlessOptions& o) {
  return std::string(o.headless ? " headless" : "") + (o.help ? " help" : "") + (o.version ? " version" : "") +
         Show("port", o.port) + Show("baud", o.baudRate) + Show("dataBits", o.dataBits) + Show("parity", o.parity) +
         Show("stopBits", o.stopBits) + Show("tcp", o.tcp) + Show("tcpPort", o.tcpPort) +
         Show("passwordFile", o.passwordFile) + Show("http", o.http);
}

// The string settings are always printed, so an empty tcp or password shows as ''. The optional
// numbers print only when set.
std::string Show(const CaptureSettings& s) {
  return Show("port", s.port) + Show("baud", s.baudRate) + Show("dataBits", s.dataBits) + Show("parity", s.parity) +
         Show("stopBits", s.stopBits) + " tcp='" + s.tcp + "' tcpPort='" + s.tcpPort + "' password='" + s.password +
         "' http='" + s.http + "'";
}

// Traced from the cases: parity none, odd, even and mark become 0, 1, 2 and 3 in any letter case.
// Stop bits 1 becomes 0 and 2 stays 2. Leading zeros are dropped from the address and port. The
// http value keeps its spaces. A /Start argument is taken without error.
TEST(HeadlessOptions, GoodValues) {
  const struct {
    std::vector<std::string> args;
    std::string expected;
  } cases[] = {
      {{"--headless"}, " headless"},
      {{"/Start", "--headless"}, " headless"},
      {{"--help"}, " help"},
      {{"--version"}, " version"},
      {{"--baud", "9600", "--data-bits", "7", "--parity", "Even", "--stop-bits", "2"},
       " baud=9600 dataBits=7 parity=2 stopBits=2"},
      {{"--baud=110", "--data-bits=8", "--parity=none", "--stop-bits=1"}, " baud=110 dataBits=8 parity=0 stopBits=0"},
      {{"--baud", "256000", "--parity", "ODD"}, " baud=256000 parity=1"},
      {{"--parity", "mark"}, " parity=3"},
      {{"--parity", "space", "--parity", "none"}, " parity=0"},  // the last one counts
      {{"--tcp", "010.000.000.001", "--tcp-port", "05100"}, " tcp='10.0.0.1' tcpPort='5100'"},
      {{"--tcp", "255.255.255.255", "--tcp-port", "65535"}, " tcp='255.255.255.255' tcpPort='65535'"},
      {{"--tcp", ""}, " tcp=''"},
      {{"--tcp="}, " tcp=''"},
      {{"--port", "/dev/ttyUSB0", "--http", " records.example.com/pabx "},
       " port='/dev/ttyUSB0' http=' records.example.com/pabx '"},
      {{"--port", "COM3", "--password-file", "/run/pabx/password"}, " port='COM3' passwordFile='/run/pabx/password'"},
  };
  for (const auto& c : cases) {
    HeadlessOptions o;
    std::string error;
    EXPECT_TRUE(ParseHeadlessOptions(c.args, o, error)) << c.args[0] << ": " << error;
    EXPECT_EQ(Show(o), c.expected) << c.args[0];
  }
}

// Each refusal names the option, the value as given and what would be accepted. Values close to an
// accepted one are still refused: 57600, a trailing space, a parity given by number, or stop bits
// 1.5.
TEST(HeadlessOptions, BadValuesAreNamedWithWhatIsAccepted) {
  const std::string bauds = "110, 300, 600, 1200, 2400, 4800, 9600, 14400, 19200, 38400, 56000, 128000 or 256000";
  const std::string address = "an IPv4 address (four numbers 0 to 255 joined by dots), or '' for the serial port";
  const struct {
    std::vector<std::string> args;
    std::string message;
  } cases[] = {
      {{"--baud", "57600"}, "--baud: '57600' is not accepted; use " + bauds},
      {{"--baud", "9600 "}, "--baud: '9600 ' is not accepted; use " + bauds},
      {{"--baud="}, "--baud: '' is not accepted; use " + bauds},
      {{"--data-bits", "6"}, "--data-bits: '6' is not accepted; use 7 or 8"},
      {{"--parity", "evn"}, "--parity: 'evn' is not accepted; use none, odd, even, mark or space"},
      {{"--parity", "2"}, "--parity: '2' is not accepted; use none, odd, even, mark or space"},
      {{"--stop-bits", "1.5"}, "--stop-bits: '1.5' is not accepted; use 1 or 2"},
      {{"--stop-bits", "0"}, "--stop-bits: '0' is not accepted; use 1 or 2"},
      {{"--tcp", "256.0.0.1"}, "--tcp: '256.0.0.1' is not accepted; use " + address},
      {{"--tcp", "1.2.3"}, "--tcp: '1.2.3' is not accepted; use " + address},
      {{"--tcp", "1.2.3.4.5"}, "--tcp: '1.2.3.4.5' is not accepted; use " + address},
      {{"--tcp", "1..3.4"}, "--tcp: '1..3.4' is not accepted; use " + address},
      {{"--tcp", "pabx.local"}, "--tcp: 'pabx.local' is not accepted; use " + address},
      {{"--tcp-port", "0"}, "--tcp-port: '0' is not accepted; use a number from 1 to 65535"},
      {{"--tcp-port", "65536"}, "--tcp-port: '65536' is not accepted; use a number from 1 to 65535"},
      {{"--tcp-port", "-1"}, "--tcp-port: '-1' is not accepted; use a number from 1 to 65535"},
      {{"--password-file", ""},
       "--password-file: '' is not accepted; use the path of a file whose first line is the password"},
      {{"--headless", "--baud"}, "--baud needs a value"},
      {{"--headless=yes"}, "--headless takes no value"},
      {{"--speed", "9600"}, "unknown option '--speed'"},
      {{"--password", "secret"}, "unknown option '--password'"},
      {{"--headless", "COM1"}, "unexpected argument 'COM1'"},
  };
  for (const auto& c : cases) {
    HeadlessOptions o;
    std::string error;
    EXPECT_FALSE(ParseHeadlessOptions(c.args, o, error)) << c.args[0];
    EXPECT_EQ(error, c.message);
  }
}

TEST(HeadlessOptions, PasswordIsTheFirstLineOfItsFile) {
  test::TempHome home;
  const auto write = [&](const char* name, const std::string& text) {
    std::ofstream(home.path() / name, std::ios::binary) << text;
    return (home.path() / name).string();
  };
  const struct {
    std::string text, password;
  } cases[] = {{"s3cret\r\nsecond line\n", "s3cret"}, {"  spaced  \n", "  spaced  "}, {"no line end", "no line end"}, {"", ""}};
  for (const auto& c : cases) {
    // Starting from "unchanged" shows the password is written even when the file is empty.
    std::string password = "unchanged", error;
    // Only the first line counts, with \r\n or \n taken off and inner spaces kept. A file with no
    // line end is read whole.
    EXPECT_TRUE(ReadPasswordFile(write("password", c.text), password, error)) << error;
    EXPECT_EQ(password, c.password);
  }
  std::string password, error;
  const std::string missing = (home.path() / "missing").string();
  EXPECT_FALSE(ReadPasswordFile(missing, password, error));
  // A missing file fails with the path and the system's reason.
  EXPECT_EQ(error, "--password-file: cannot read '" + missing + "': No such file or directory");
}

// Each test gets a TempHive, so the KxReg writes below go to its own hive.
class HiveSettingsTest : public ::testing::Test {
 protected:
  test::TempHive hive;
};

// Options replace only what they name; BaudRate 9600 comes from the hive untouched.
TEST_F(HiveSettingsTest, OptionsReplaceWhatTheyName) {
  KxRegWriteString("Setting", "Port", "COM3");
  KxRegWriteDword("Setting", "BaudRate", 9600);
  KxRegWriteString("Setting", "Http", "old.example.com");
  HeadlessOptions o;
  std::string error;
  // "--port" with an empty value clears the saved COM3, so port no longer shows in the result.
  ASSERT_TRUE(ParseHeadlessOptions({"--port", "", "--tcp", "10.0.0.5", "--tcp-port", "2300", "--http", "new.example.com",
                                    "--password-file", "/p", "--parity", "odd"},
                                   o, error));
  CaptureSettings s = CaptureSettings::Load();
  // The password comes from the second argument, not from the path given to --password-file.
  // stopBits=0 was never passed and comes from Load.
  ApplyOptions(o, "from-file", s);
  EXPECT_EQ(Show(s), " baud=9600 parity=1 stopBits=0 tcp='10.0.0.5' tcpPort='2300' password='from-file' "
                     "http='new.example.com'");
}

}  // namespace
}  // namespace kx
