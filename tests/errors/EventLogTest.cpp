// The diagnostic event log VOLog.txt.
#include "ChildProcess.h"
#include "ErrorSettings.h"
#include "EventLog.h"
#include "TempHome.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <fstream>

using ::testing::HasSubstr;
using ::testing::MatchesRegex;

namespace {

// Exact table entries give their name. 0x0400 to 0x0464 give WM_USER, then "WM_USER + n" up to
// 100. Anything else gives "... " plus the decimal number, so 0x0465 gives "... 1125".
TEST(EventLog, MessageNamesFollowTheTableOrder) {
  const std::pair<uint32_t, const char*> cases[] = {
      {0x0003, "WM_MOVE"},          {0x0004, "... 4"},
      {0x001A, "WM_WININICHANGE"},  {0x0100, "WM_KEYFIRST"},
      {0x0109, "WM_KEYLAST"},       {0x010F, "WM_IME_COMPOSITION"},
      {0x0200, "WM_MOUSEFIRST"},    {0x020D, "WM_MOUSELAST"},
      {0x0044, "WM_COMMNOTIFY"},    {0x0113, "WM_TIMER"},
      {0x0290, "WM_IME_KEYDOWN"},   {0x038F, "WM_PENWINLAST"},
      {0x0400, "WM_USER"},          {0x0401, "WM_USER + 1"},
      {0x0464, "WM_USER + 100"},    {0x0465, "... 1125"},
      {0x8000, "WM_APP"},           {0x84E2, "... 34018"},
  };
  for (const auto& [number, name] : cases) EXPECT_EQ(kx::MessageName(number), name) << number;
}

class EventLogFile : public ::testing::Test {
 protected:
  // Each test writes VOLog.txt into its own temporary home. TearDown stops the log and clears the
  // folder so nothing later writes there.
  void SetUp() override { kx::LogDirSet(home_.path()); }
  void TearDown() override {
    kx::LogStop();
    kx::LogDirSet({});
  }
  std::string Content() const { return kx::test::ReadFile(home_.path() / "VOLog.txt"); }
  const std::filesystem::path& Dir() const { return home_.path(); }

 private:
  kx::test::TempHome home_;
};

TEST_F(EventLogFile, WritesNothingBeforeStartThenAppendsStampedLines) {
  // Existing content must survive, because the log only appends.
  std::ofstream(Dir() / "VOLog.txt", std::ios::binary) << "earlier run\r\n";
  kx::LogRemark("too early");
  kx::LogEvent(3);
  // Before LogStart neither remarks nor events reach the file.
  EXPECT_EQ(Content(), "earlier run\r\n");

  ASSERT_TRUE(kx::LogStart());
  kx::LogEvent(0x0003);
  kx::LogEvent(0x0401);
  kx::LogRemark("capture started");
  EXPECT_TRUE(kx::LogWriteLine("plain line"));
  kx::LogCallStack();
  const std::string text = Content();
  // Events get an HH:MM:SS stamp while remarks and plain lines do not. LogCallStack writes a
  // stamped empty line, then the programmer block ending in the release line and two empty lines.
  EXPECT_THAT(text, MatchesRegex("earlier run\r\n"
                                 "[0-2][0-9]:[0-5][0-9]:[0-5][0-9] WM_MOVE\r\n"
                                 "[0-2][0-9]:[0-5][0-9]:[0-5][0-9] WM_USER \\+ 1\r\n"
                                 "capture started\r\n"
                                 "plain line\r\n"
                                 "[0-2][0-9]:[0-5][0-9]:[0-5][0-9] \r\n"
                                 "\r\n\r\n_{35}\r\n\r\n PROGRAMMER INFORMATION :\r\n_{35}\r\n"
                                 "\r\nLine: [0-9]{5}   [(]anonymous namespace[)]::EventLogFile_WritesNothingBeforeStartThenAppendsStampedLines_Test::TestBody\r\n.*"
                                 "\r\n\r\n[^\r\n]*, Release : [^\r\n]*\r\n\r\n\r\n"));
}

TEST_F(EventLogFile, FailedStartShowsTheBoxAndKeepsTheOpenLog) {
  ASSERT_TRUE(kx::LogStart());
  // The second start points at a missing folder. It fails and reports to standard error, and the
  // log opened by the first start keeps receiving lines.
  kx::LogDirSet(Dir() / "no-such-folder");
  ::testing::internal::CaptureStderr();
  EXPECT_FALSE(kx::LogStart());
  EXPECT_THAT(::testing::internal::GetCapturedStderr(), HasSubstr("Error Create / Open file VOLog.txt !"));
  kx::LogRemark("still here");
  EXPECT_EQ(Content(), "still here\r\n");
}

}  // namespace
