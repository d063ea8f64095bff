// On Windows the records of failing programs reach VOError.log through the
// handler and the unhandled-exception filter; each program runs in a child
// process that must end.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <windows.h>

#include <string>

#include "ChildProcess.h"
#include "TempHome.h"

namespace {

using kx::test::ChildResult;
using kx::test::ReadFile;
using kx::test::RunChild;
using ::testing::HasSubstr;

// Every record starts with this line. Counting it in a log gives the number of records.
const std::string kStars = "************************* ERROR *************************";

// The search resumes one character after each hit, so overlapping occurrences are counted too.
size_t Count(const std::string& text, const std::string& part) {
  size_t n = 0;
  for (size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1)) ++n;
  return n;
}

// home_ is a member, so gtest builds a new one for each test. The child gets its path as the first
// argument and the scenario as the second, and runs inside it.
class FailingChild : public ::testing::Test {
 protected:
  ChildResult Run(const std::string& scenario) {
    return RunChild(KX_ERRORS_CHILD, {home_.path().string(), scenario}, home_.path());
  }
  std::string Log() const { return ReadFile(home_.path() / "VOError.log"); }

  kx::test::TempHome home_;
};

TEST_F(FailingChild, UnhandledExceptionThenAccessViolationEachAppendOneRecord) {
  const ChildResult thrown = Run("throw");
  ASSERT_FALSE(thrown.timedOut);
  EXPECT_EQ(thrown.status, 70);
  const std::string first = Log();
  // A prefix test: a new log holds nothing before the first record. The log itself is shown if the
  // check fails.
  ASSERT_EQ(first.rfind(kStars, 0), 0u) << first;
  EXPECT_THAT(first, HasSubstr("Description      : child failure\r\n"));
  EXPECT_THAT(first, HasSubstr("Sub Code Text    : std::runtime_error\r\n"));
  EXPECT_THAT(first, HasSubstr("Generated Code   : Unhandled exception\r\n"));
  EXPECT_THAT(thrown.err, HasSubstr("child failure"));

  const ChildResult crashed = Run("segv");
  ASSERT_FALSE(crashed.timedOut);
  // On Windows the exit status is the exception code. Both sides are compared as DWORD because the
  // code has its top bit set and is negative as an int.
  EXPECT_EQ(static_cast<DWORD>(crashed.status), static_cast<DWORD>(EXCEPTION_ACCESS_VIOLATION));
  const std::string both = Log();
  // The second run appends: the first record must stay a byte-for-byte prefix.
  ASSERT_EQ(both.compare(0, first.size(), first), 0) << "the first record stays as it was";
  ASSERT_EQ(both.compare(first.size(), 6, "\r\n\r\n\r\n"), 0) << "three empty lines between records";
  // The second record starts after the 6-byte separator, that is three CRLF pairs.
  const std::string second = both.substr(first.size() + 6);
  EXPECT_THAT(second, HasSubstr("Description      : Access violation\r\n"));
  EXPECT_THAT(second, HasSubstr("Sub Code Text    : EXCEPTION_ACCESS_VIOLATION\r\n"));
  EXPECT_THAT(second, HasSubstr("Argument         : 0x0000000000000000\r\n"));
  EXPECT_THAT(second, HasSubstr("Remarks          : night shift, exchange B"));
  EXPECT_THAT(crashed.err, HasSubstr("Access violation"));
  // Exactly two star lines means each run added one record.
  EXPECT_EQ(Count(both, kStars), 2u);
}

TEST_F(FailingChild, SystemErrorLogsItsMessageAndEnds) {
  const ChildResult stopped = Run("system-error");
  ASSERT_FALSE(stopped.timedOut);
  EXPECT_EQ(stopped.status, 70);
  EXPECT_THAT(Log(), HasSubstr("impossible state"));
}

// Without a folder of its own the log lies beside the program.
TEST(ErrorLogPlace, BesideTheProgram) {
  kx::test::TempHome home;
  // A copy of the child in the temporary home puts "beside the program" inside a folder the test
  // owns.
  const auto program = home.path() / "kx-child.exe";
  std::filesystem::copy_file(KX_ERRORS_CHILD, program);
  // An empty first argument gives the child no log folder, so it falls back to the program's own
  // folder.
  const ChildResult thrown = RunChild(program, {"", "throw"}, home.path());
  ASSERT_FALSE(thrown.timedOut);
  EXPECT_EQ(thrown.status, 70);
  EXPECT_THAT(ReadFile(home.path() / "VOError.log"), HasSubstr("Description      : child failure\r\n"));
}

}  // namespace
