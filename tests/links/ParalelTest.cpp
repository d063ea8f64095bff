#include "Paralel.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "BoxScript.h"
#include "TempHome.h"

namespace kx {
namespace {

// Reads in binary mode so CR LF and the 0xFF byte come back unchanged.
std::string Contents(const std::filesystem::path& file) {
  std::ifstream in(file, std::ios::binary);
  std::stringstream all;
  all << in.rdbuf();
  return all.str();
}

class ParalelPort : public ::testing::Test {
 protected:
  // The error boxes shown, "caption: text".
  std::vector<std::string> Boxes() const {
    std::vector<std::string> out;
    for (const BoxRequest& box : script.Shown()) out.push_back(box.title + ": " + box.text);
    return out;
  }

  test::TempHome home;
  BoxScript script;
};

TEST_F(ParalelPort, WritesToTheDeviceAndClosesOnce) {
  const auto device = home.path() / "printer";
  std::ofstream(device).close();
  Paralel port;
  ASSERT_TRUE(port.Open(device.string()));
  EXPECT_TRUE(port.IsOpen());
  // Seven bytes, written as given: the CR LF and the 0xFF byte are not translated.
  EXPECT_EQ(port.Write("line\r\n\xFF"), 7u);
  EXPECT_EQ(port.Write(""), 0u);
  EXPECT_EQ(port.ErrorDesc(), "");

  EXPECT_TRUE(port.Close());
  EXPECT_FALSE(port.IsOpen());
  // A second Close returns false but sets no error text, unlike the write to the closed port
  // below.
  EXPECT_FALSE(port.Close());
  EXPECT_EQ(port.ErrorDesc(), "");
  EXPECT_EQ(Contents(device), "line\r\n\xFF");
  EXPECT_TRUE(Boxes().empty());

  EXPECT_EQ(port.Write("x"), 0u);
  EXPECT_EQ(port.ErrorDesc(), "WriteFile failed in Paralel:Write.");
  EXPECT_EQ(port.ErrorNumber(), EBADF);
}

TEST_F(ParalelPort, AFailedOpenIsShownInItsBox) {
  // LPT9 maps to /dev/lp8, as the port-name table in the serial tests shows. Where that device
  // exists the open could succeed, so the test is skipped.
  if (std::filesystem::exists("/dev/lp8")) GTEST_SKIP() << "this machine has an LPT9";
  Paralel port;
  EXPECT_FALSE(port.Open("LPT9"));
  EXPECT_EQ(port.ErrorDesc(), "Failed to open LPT9 port !");
  // ErrorCode is the system's number as decimal text; 2 is the number for a device that does not
  // exist.
  EXPECT_EQ(port.ErrorCode(), "2");
  EXPECT_FALSE(port.IsOpen());
  EXPECT_FALSE(port.Close());
  EXPECT_EQ(Boxes(), std::vector<std::string>{"Error: Failed to open LPT9 port !"});

  // A device that another holder has.
  const auto device = home.path() / "printer";
  std::ofstream(device).close();
  Paralel holder, second;
  ASSERT_TRUE(holder.Open(device.string()));
  // A second object cannot open a path that another holds, and this failure raises a second box.
  EXPECT_FALSE(second.Open(device.string()));
  EXPECT_EQ(second.ErrorDesc(), "Failed to open " + device.string() + " port !");
  EXPECT_EQ(Boxes().size(), 2u);
}

TEST_F(ParalelPort, WithoutABoxTheFailureGoesToStandardError) {
  MessagesSet(nullptr);  // nobody to show it: the headless way
  Paralel port;
  ::testing::internal::CaptureStderr();
  EXPECT_FALSE(port.Open((home.path() / "missing").string()));
  EXPECT_NE(::testing::internal::GetCapturedStderr().find("Failed to open " + (home.path() / "missing").string() + " port !"),
            std::string::npos);
}

TEST_F(ParalelPort, AFifoThatNobodyDrainsBoundsTheWrite) {
  const auto fifo = home.path() / "lp";
  ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
  Paralel port;
  ASSERT_TRUE(port.Open(fifo.string())) << port.ErrorDesc();
  // The reader opens without blocking after the port's open. After the first read nothing drains
  // it, so the pipe fills.
  UniqueFd reader(::open(fifo.c_str(), O_RDONLY | O_NONBLOCK));
  ASSERT_TRUE(reader.valid());
  EXPECT_EQ(port.Write("abc"), 3u);
  char buf[8] = {};
  EXPECT_EQ(::read(reader.get(), buf, sizeof buf), 3);
  EXPECT_EQ(std::string(buf, 3), "abc");

  const std::string big(1 << 20, 'p');  // far more than the pipe holds
  const std::size_t written = port.Write(big);
  // Part of the megabyte goes into the pipe before the write stops at its bound and reports
  // ETIMEDOUT.
  EXPECT_GT(written, 0u);
  EXPECT_LT(written, big.size());
  EXPECT_EQ(port.ErrorDesc(), "Error writing to device.");
  EXPECT_EQ(port.ErrorNumber(), ETIMEDOUT);
}

}  // namespace
}  // namespace kx
