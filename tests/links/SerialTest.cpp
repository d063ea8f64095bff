/*
 * Checks the POSIX Serial class on a pseudo-terminal pair: the port opens the slave path and the
 * test plays the exchange on the master side. The SerialOnPty fixture holds one PtyPair and one
 * Serial. DriverLine opens the slave separately to read back the termios the driver holds, so
 * settings are checked where they land and not in the object. Other tests cover the COM and LPT
 * name mapping, the line-encoding round trip through TtyState, failing opens, calls on a closed
 * port, and the read and write time-out rules.
 */
#include "Serial.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <thread>

#include "DevicePath.h"
#include "PtyPair.h"
#include "TempHome.h"
#include "WaitUntil.h"

namespace kx {
namespace {

using namespace std::chrono_literals;
using Clock = std::chrono::steady_clock;

// The line as the driver holds it, seen through a descriptor of our own.
termios DriverLine(const std::string& path) {
  // Opened non-blocking so the check never waits on the line, and with O_NOCTTY so the slave
  // cannot become the process's controlling terminal.
  UniqueFd fd(::open(path.c_str(), O_RDWR | O_NOCTTY | O_NONBLOCK));
  termios t{};
  // EXPECT rather than ASSERT, because gtest's fatal assertions need a void function. On failure
  // the zeroed termios is returned.
  EXPECT_TRUE(fd.valid());
  EXPECT_EQ(::tcgetattr(fd.get(), &t), 0);
  return t;
}

class SerialOnPty : public ::testing::Test {
 protected:
  test::PtyPair pty;
  Serial serial;
};

// COMn and LPTn with n from 1, in either letter case, map to the device numbered one lower: COM20
// to ttyS19, LPT9 to lp8. Each family maps only in its own function. The other names here pass
// through unchanged: a bare COM, COM0, a full path, and a name with trailing letters.
TEST(PortNames, MapToDevicePaths) {
  struct Case {
    const char* name;
    const char* serial;
    const char* parallel;
  } cases[] = {
      {"COM1", "/dev/ttyS0", "COM1"},       {"com20", "/dev/ttyS19", "com20"}, {"LPT1", "LPT1", "/dev/lp0"},
      {"lpt9", "lpt9", "/dev/lp8"},         {"COM", "COM", "COM"},            {"COM0", "COM0", "COM0"},
      {"/dev/ttyUSB0", "/dev/ttyUSB0", "/dev/ttyUSB0"}, {"COM1x", "COM1x", "COM1x"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(SerialDevicePath(c.name), c.serial) << c.name;
    EXPECT_EQ(ParallelDevicePath(c.name), c.parallel) << c.name;
  }
}

TEST_F(SerialOnPty, OpenSetsARawLineAt9600EightNoneOneAndTheDefaultTimeouts) {
  {
    // Whatever the driver had before: 38400, 7 bits, even parity, 2 stop bits, cooked.
    UniqueFd fd(::open(pty.SlavePath().c_str(), O_RDWR | O_NOCTTY));
    termios t{};
    ASSERT_EQ(::tcgetattr(fd.get(), &t), 0);
    cfsetspeed(&t, B38400);
    t.c_cflag = (t.c_cflag & ~CSIZE) | CS7 | PARENB | CSTOPB;
    t.c_lflag |= ICANON | ECHO;
    t.c_iflag |= ICRNL;
    ASSERT_EQ(::tcsetattr(fd.get(), TCSANOW, &t), 0);
  }
  ASSERT_TRUE(serial.Open(pty.SlavePath())) << serial.ErrorDesc();
  EXPECT_TRUE(serial.IsOpen());

  // Read back through a fresh descriptor, so the checks show what Open left in the driver and not
  // what the object remembers.
  const termios t = DriverLine(pty.SlavePath());
  EXPECT_EQ(cfgetospeed(&t), B9600);
  EXPECT_EQ(t.c_cflag & CSIZE, static_cast<tcflag_t>(CS8));
  EXPECT_FALSE(t.c_cflag & (PARENB | CSTOPB));
  EXPECT_FALSE(t.c_lflag & (ICANON | ECHO | ISIG));
  EXPECT_FALSE(t.c_iflag & (ICRNL | ISTRIP));
  EXPECT_FALSE(t.c_oflag & OPOST);

  ASSERT_TRUE(serial.GetTimeOut());
  // The interval is 4294967295, the largest uint32_t. With multiplier 500 and constant 1000, a
  // read of 30 bytes may wait 30 × 500 + 1000 = 16000 ms, the 16 s the read tests below guard
  // against.
  EXPECT_EQ(serial.ReadIntervalTimeout(), 4294967295u);
  EXPECT_EQ(serial.ReadTimeoutMultiplier(), 500u);
  EXPECT_EQ(serial.ReadTimeoutConstant(), 1000u);
  EXPECT_EQ(serial.WriteTimeoutMultiplier(), 0u);
  EXPECT_EQ(serial.WriteTimeoutConstant(), 1000u);
  EXPECT_TRUE(serial.Close());
  EXPECT_FALSE(serial.IsOpen());
  EXPECT_EQ(serial.ErrorDesc(), "");
}

TEST_F(SerialOnPty, LineSettingsKeepToTheirDomainsAndReachTheDriver) {
  ASSERT_TRUE(serial.Open(pty.SlavePath()));
  using Setter = uint32_t (Serial::*)(uint32_t);
  using Getter = uint32_t (Serial::*)() const;
  const Setter baud = &Serial::Baud, bits = &Serial::ByteSize, parity = &Serial::Parity, stop = &Serial::StopBits;
  struct Case {
    const char* what;
    Setter set;
    uint32_t value;
    uint32_t inForce;  // after the setter, and as the driver reports it after SetProtocol
  } cases[] = {
      {"baud 57600 refused", baud, 57600, 9600}, {"baud 115200 refused", baud, 115200, 9600},
      {"baud 0 refused", baud, 0, 9600},         {"baud 110", baud, 110, 110},
      {"baud 19200", baud, 19200, 19200},        {"baud 38400", baud, 38400, 38400},
      {"baud 14400", baud, 14400, 14400},        {"baud 56000", baud, 56000, 56000},
      {"baud 128000", baud, 128000, 128000},     {"baud 256000", baud, 256000, 256000},
      {"5 bits refused", bits, 5, 8},            {"6 bits refused", bits, 6, 8},
      {"264 bits refused", bits, 264, 8},        {"7 bits", bits, 7, 7},
      {"parity 5 refused", parity, 5, 0},        {"odd", parity, 1, 1},
      {"even", parity, 2, 2},                    {"mark", parity, 3, 3},
      {"space", parity, 4, 4},                   {"stop bits 3 refused", stop, 3, 0},
      {"two stop bits", stop, 2, 2},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // Each case starts from 9600, 8 bits, parity 0, stop bits 0, so a refused value shows that the
    // setter kept the previous one.
    serial.Baud(9600), serial.ByteSize(8), serial.Parity(0), serial.StopBits(0);
    // The setter returns the value in force after the call: the new value when it is accepted,
    // else the unchanged default. For example, 57600 gives back 9600.
    EXPECT_EQ((serial.*c.set)(c.value), c.inForce);
    ASSERT_TRUE(serial.SetProtocol()) << serial.ErrorDesc();
    // A pseudo-terminal keeps the rate and the stop bits (it forces 8 bits
    // without parity), so those two are read back from the driver.
    if (c.set != baud && c.set != stop) continue;
    ASSERT_TRUE(serial.GetProtocol());
    // Member-function pointers pick the Baud or StopBits getter to match the setter of the case.
    EXPECT_EQ((serial.*(c.set == baud ? Getter{&Serial::Baud} : Getter{&Serial::StopBits}))(), c.inForce);
  }
  EXPECT_EQ(serial.ErrorDesc(), "");

  // One and a half stop bits is in the domain but no POSIX line has it.
  EXPECT_EQ(serial.StopBits(1), 1u);
  EXPECT_FALSE(serial.SetProtocol());
  EXPECT_EQ(serial.ErrorDesc(), "SetCommState failed in SetProtocol.");
  // ErrorCode is the system number as decimal text, here EINVAL from the line encoding.
  EXPECT_EQ(serial.ErrorCode(), std::to_string(EINVAL));
}

// Every baud, byte size, parity and stop-bit combination is encoded into the termios record and
// decoded back: 4 × 4 × 5 × 2 = 160 cases, each of which must come back unchanged.
TEST(TtyLine, EverySettingSurvivesTheDriversRecord) {
  for (uint32_t baud : {110u, 9600u, 14400u, 256000u})
    for (uint8_t bits = 5; bits <= 8; ++bits)
      for (uint8_t parity = 0; parity <= 4; ++parity)
        for (uint8_t stop : {0, 2}) {
          TtyState state;
          state.line = {baud, bits, parity, stop};
          ASSERT_EQ(TtyEncodeLine(state), 0);
          const LineSettings back = TtyDecodeLine(state);
          EXPECT_EQ(back.baud, baud);
          EXPECT_EQ(back.byteSize, bits);
          EXPECT_EQ(back.parity, parity);
          EXPECT_EQ(back.stopBits, stop);
        }
  TtyState oneAndAHalf;
  oneAndAHalf.line = {9600, 8, 0, 1};
  // Stop-bit value 1 has no termios encoding, so encoding returns EINVAL, the same number
  // SetProtocol reports above.
  EXPECT_EQ(TtyEncodeLine(oneAndAHalf), EINVAL);
}

TEST(SerialOpen, FailuresLeaveTheirTextAndTheSystemsNumber) {
  test::TempHome home;
  Serial missing;
  // A missing path fails at the open step with the number 2 as text. Nothing is held, so Close
  // returns false.
  EXPECT_FALSE(missing.Open((home.path() / "no-such-port").string()));
  EXPECT_EQ(missing.ErrorDesc(), "CreateFile failed in Open.");
  EXPECT_EQ(missing.ErrorCode(), "2");
  EXPECT_FALSE(missing.IsOpen());
  EXPECT_FALSE(missing.Close());

  Serial plainFile;  // opens, but is no communications device
  const auto file = home.path() / "not-a-port";
  std::fclose(std::fopen(file.c_str(), "w"));
  EXPECT_FALSE(plainFile.Open(file.string()));
  // A regular file opens but is no terminal, so the line setup step fails with ENOTTY.
  EXPECT_EQ(plainFile.ErrorDesc(), "SetupComm failed in Open.");
  EXPECT_EQ(plainFile.ErrorNumber(), ENOTTY);
  EXPECT_FALSE(plainFile.IsOpen());
  EXPECT_TRUE(plainFile.Close());  // the descriptor it got is released
}

TEST_F(SerialOnPty, APortHeldElsewhereCannotBeOpened) {
  ASSERT_TRUE(serial.Open(pty.SlavePath()));

  Serial second;
  EXPECT_FALSE(second.Open(pty.SlavePath()));
  EXPECT_EQ(second.ErrorDesc(), "CreateFile failed in Open.");
  EXPECT_NE(second.ErrorNumber(), 0);
  EXPECT_FALSE(serial.Open(pty.SlavePath()));  // nor by the holder a second time
  EXPECT_TRUE(serial.IsOpen());

  // A child process tries the port too, so the hold must shut out other processes and not only
  // other objects in this one. _exit skips the parent's gtest teardown and reports the outcome
  // through the exit status.
  const pid_t child = ::fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    Serial other;
    const bool opened = other.Open(pty.SlavePath());
    ::_exit(!opened && other.ErrorDesc() == "CreateFile failed in Open." ? 0 : 1);
  }
  int status = 0;
  ASSERT_EQ(::waitpid(child, &status, 0), child);
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "another process opened the held port";

  ASSERT_TRUE(serial.Close());
  // Once the port is closed it is free, so the object that failed earlier now opens it.
  EXPECT_TRUE(second.Open(pty.SlavePath())) << second.ErrorDesc();
}

// A port that was never opened. The protocol and time-out calls, and Close, fail without setting
// any text. Flush, Read and Write each leave their own text, Flush with EBADF. DisableEvents
// succeeds.
TEST(SerialClosed, OperationsFailAsTheyShould) {
  Serial serial;
  EXPECT_FALSE(serial.GetProtocol());
  EXPECT_FALSE(serial.SetProtocol());
  EXPECT_FALSE(serial.GetTimeOut());
  EXPECT_FALSE(serial.SetTimeOut());
  EXPECT_FALSE(serial.Close());
  EXPECT_EQ(serial.ErrorDesc(), "");
  EXPECT_EQ(serial.ReceiverPending(), 0u);
  EXPECT_TRUE(serial.DisableEvents());

  EXPECT_FALSE(serial.Flush());
  EXPECT_EQ(serial.ErrorDesc(), "PurgeComm failed.");
  EXPECT_EQ(serial.ErrorNumber(), EBADF);
  EXPECT_EQ(serial.Read(30), "");
  EXPECT_EQ(serial.ErrorDesc(), "ReadFile failed in Serial:ReadCommBlock(2).");
  EXPECT_EQ(serial.Write("\r\n"), 0u);
  EXPECT_EQ(serial.ErrorDesc(), "WriteFile failed in Serial:Write.");
  EXPECT_EQ(serial.ReadAll(), "");
}

TEST_F(SerialOnPty, ReadReturnsWaitingBytesAtOnce) {
  ASSERT_TRUE(serial.Open(pty.SlavePath()));
  ASSERT_TRUE(pty.Write("12345\xE9"));
  // Waits until all six bytes are in the driver's input queue, so the reads below see them at
  // once.
  ASSERT_TRUE(test::WaitUntil([&] { return serial.ReceiverPending() == 6; }));

  EXPECT_EQ(serial.Read(0), "");  // no read at all
  EXPECT_EQ(serial.Read(), "1");  // one byte by default
  const auto start = Clock::now();
  EXPECT_EQ(serial.Read(30), "2345\xE9");  // not a wait of 16 s for 30 bytes
  EXPECT_LT(Clock::now() - start, 2s);
  EXPECT_EQ(serial.ReceiverPending(), 0u);
  EXPECT_EQ(serial.ErrorDesc(), "");
}

TEST_F(SerialOnPty, ReadWaitsUpToTheTimeoutWhenNothingWaits) {
  ASSERT_TRUE(serial.Open(pty.SlavePath()));
  // Multiplier 0 with constant 150 makes an empty read wait 150 ms whatever the count.
  serial.ReadTimeoutMultiplier(0);
  serial.ReadTimeoutConstant(150);
  ASSERT_TRUE(serial.SetTimeOut());

  auto start = Clock::now();
  EXPECT_EQ(serial.Read(30), "");
  EXPECT_GE(Clock::now() - start, 150ms);
  EXPECT_EQ(serial.ErrorDesc(), "");

  start = Clock::now();
  EXPECT_EQ(serial.ReadAll(), "");  // one silent single-byte read ends it
  EXPECT_GE(Clock::now() - start, 150ms);

  ASSERT_TRUE(pty.Write("hello\r\n"));
  ASSERT_TRUE(test::WaitUntil([&] { return serial.ReceiverPending() == 7; }));
  // The seven waiting bytes come back whole.
  EXPECT_EQ(serial.ReadAll(), "hello\r\n");
}

TEST_F(SerialOnPty, ReadOnALineThatHungUpFailsAtOnce) {
  ASSERT_TRUE(serial.Open(pty.SlavePath()));
  pty.HangUp();
  const auto start = Clock::now();
  EXPECT_EQ(serial.Read(30), "");
  EXPECT_LT(Clock::now() - start, 2s);  // not the 16 s of an empty line
  EXPECT_EQ(serial.ErrorDesc(), "ReadFile failed in Serial:ReadCommBlock(2).");
  // The hang-up shows as EIO from the read, not as an empty result.
  EXPECT_EQ(serial.ErrorNumber(), EIO);
  EXPECT_TRUE(serial.Close());
}

TEST_F(SerialOnPty, ReadWithoutTheAtOnceRuleCollectsTheFullCount) {
  ASSERT_TRUE(serial.Open(pty.SlavePath()));
  // Interval 0 turns off the at-once rule, so Read(3) waits, up to 5000 ms, until all three bytes
  // have come, even though they arrive in separate writes.
  serial.ReadIntervalTimeout(0);
  serial.ReadTimeoutMultiplier(0);
  serial.ReadTimeoutConstant(5000);
  ASSERT_TRUE(serial.SetTimeOut());

  std::thread exchange([&] {
    for (const char* part : {"a", "b", "c"}) pty.Write(part);
  });
  EXPECT_EQ(serial.Read(3), "abc");
  exchange.join();
}

TEST_F(SerialOnPty, WriteReachesTheLineAndGivesUpAfterItsBound) {
  ASSERT_TRUE(serial.Open(pty.SlavePath()));
  EXPECT_EQ(serial.Write("\r\n"), 2u);
  EXPECT_EQ(pty.Read(2), "\r\n");  // sent as is, no translation
  EXPECT_EQ(serial.Write(""), 0u);
  EXPECT_EQ(serial.ErrorDesc(), "");

  // Nobody reads the line: the write stops at its bound with what went out.
  serial.WriteTimeoutConstant(100);
  ASSERT_TRUE(serial.SetTimeOut());
  const std::string big(1 << 20, 'x');
  const std::size_t written = serial.Write(big);
  EXPECT_LT(written, big.size());
  EXPECT_EQ(serial.ErrorDesc(), "Error writing to device.");
  EXPECT_EQ(serial.ErrorNumber(), ETIMEDOUT);
}

}  // namespace
}  // namespace kx
