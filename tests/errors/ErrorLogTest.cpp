// The error log written by programs that fail: each runs in a child process
// that must end, and the record it leaves in VOError.log is read back.
#include "ChildProcess.h"
#include "TempHome.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

using kx::test::ChildResult;
using kx::test::ReadFile;
using kx::test::RunChild;
using ::testing::Contains;
using ::testing::HasSubstr;
using ::testing::MatchesRegex;
using ::testing::Not;
using ::testing::StartsWith;

namespace {

// Every record starts with this line. Counting it in a log gives the number of records.
const std::string kStars = "************************* ERROR *************************";

// Splits only on CRLF, and text after the last CRLF is dropped. For example, "a\r\nb\r\nc" gives
// {"a","b"}; a bare \n stays inside its line.
std::vector<std::string> Lines(const std::string& text) {
  std::vector<std::string> lines;
  size_t start = 0;
  for (size_t end; (end = text.find("\r\n", start)) != std::string::npos; start = end + 2)
    lines.push_back(text.substr(start, end - start));
  return lines;
}

// Fails on any \n not preceded by \r. A non-empty text must also end in CRLF.
bool OnlyCrLfLineEnds(const std::string& text) {
  for (size_t i = 0; i < text.size(); ++i)
    if (text[i] == '\n' && (i == 0 || text[i - 1] != '\r')) return false;
  return text.empty() || text.substr(text.size() - 2) == "\r\n";
}

// The fixed frame of a record: header, the argument block (with an error
// record) or the message, alias, stack, and the closing lines.
void ExpectRecordShape(const std::vector<std::string>& lines, bool withRecord) {
  ASSERT_GE(lines.size(), 13u);
  EXPECT_EQ(lines[0], kStars);
  EXPECT_EQ(lines[1], "Kx-PABX, Release : 8 Build 2018.05.26");
  EXPECT_THAT(lines[2], StartsWith("C++ run-time: "));
  EXPECT_THAT(lines[3], StartsWith("Computer : "));
  EXPECT_THAT(lines[5], MatchesRegex("[0-3][0-9]/[01][0-9]/20[0-9][0-9] [0-2][0-9]:[0-5][0-9]:[0-5][0-9]"));
  EXPECT_EQ(lines[6], "");
  EXPECT_EQ(lines[7], "Error message:");
  EXPECT_EQ(lines[8], "--------------");
  const std::vector<std::string> labels = {
      "Argument         : ", "Argument Number  : ", "Argument Type    : ", "Arg Type Required: ",
      "Call Func Sym    : ", "Description      : ", "DOS Error        : ", "Sub Code         : ",
      "Sub Code Text    : ", "Sub System       : ", "Generated Code   : ", "Operation        : ",
      "File Handle      : ", "File Name        : ", "Func PTR         : ", "Func Symbol      : ",
      "Maximum Size     : ", "Method Self      : "};
  // i walks forward through the record; each block below advances it past the lines it checked.
  size_t i = 9;
  if (withRecord) {
    ASSERT_GE(lines.size(), i + labels.size());
    // The 18 labels must appear in exactly this order, one per line.
    for (const auto& label : labels) EXPECT_THAT(lines[i++], StartsWith(label));
  } else {
    EXPECT_THAT(lines[i++], StartsWith("Error            : "));
  }
  // Room is needed for the alias line and the "Call Stack:" line.
  ASSERT_LT(i + 1, lines.size());
  EXPECT_EQ(lines[i++], "Alias            :    Recno: 0   LastRec: 0");
  EXPECT_EQ(lines[i++], "Call Stack:");
  size_t frames = 0;
  // rfind with position 0 is a prefix test: every line starting with "   - " counts as a stack
  // frame.
  while (i < lines.size() && lines[i].rfind("   - ", 0) == 0) {
    // The module name is padded to exactly 30 characters before ": ".
    EXPECT_THAT(lines[i++], MatchesRegex("   - .{30}: .+ \\(Line: [1-9][0-9]*\\)"));
    ++frames;
  }
  EXPECT_GE(frames, 1u);
  EXPECT_LE(frames, 9u);
  if (withRecord) {
    ASSERT_LT(i + 2, lines.size());
    EXPECT_THAT(lines[i++], MatchesRegex("Can Default      : (Yes|No)"));
    EXPECT_THAT(lines[i++], MatchesRegex("Can Retry        : (Yes|No)"));
    EXPECT_THAT(lines[i++], MatchesRegex("Tries            : [0-9]+"));
  }
  // Remarks must be the very last line, with nothing after it.
  ASSERT_EQ(i + 1, lines.size());
  EXPECT_THAT(lines[i], StartsWith("Remarks          : "));
}

// The first frame of the stack, the code that failed.
std::string FirstFrame(const std::vector<std::string>& lines) {
  // Returns the line after "Call Stack:", or an empty string when the heading is missing or is the
  // last line.
  for (size_t i = 0; i + 1 < lines.size(); ++i)
    if (lines[i] == "Call Stack:") return lines[i + 1];
  return {};
}

size_t Count(const std::string& text, const std::string& part) {
  size_t n = 0;
  // The search resumes one character after each hit, so overlapping occurrences are counted too.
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
  const std::filesystem::path& Dir() const { return home_.path(); }

 private:
  kx::test::TempHome home_;
};

TEST_F(FailingChild, UnhandledExceptionThenSegfaultEachAppendOneRecord) {
  const ChildResult thrown = Run("throw");
  ASSERT_FALSE(thrown.timedOut);
  EXPECT_TRUE(thrown.exited);
  EXPECT_EQ(thrown.status, 70);
  const std::string first = Log();
  EXPECT_TRUE(OnlyCrLfLineEnds(first));
  // A prefix test: a new log holds nothing before the first record.
  ASSERT_EQ(first.rfind(kStars, 0), 0u) << "a new log starts with the record";
  const auto firstLines = Lines(first);
  ExpectRecordShape(firstLines, true);
  EXPECT_THAT(firstLines, Contains("Description      : child failure"));
  EXPECT_THAT(firstLines, Contains("Sub Code Text    : std::runtime_error"));
  EXPECT_THAT(firstLines, Contains("Sub System       : std::terminate"));
  EXPECT_THAT(firstLines, Contains("Generated Code   : Unhandled exception"));
  EXPECT_EQ(firstLines.back(), "Remarks          : ");
  EXPECT_THAT(FirstFrame(firstLines),
              MatchesRegex("   - errors_child\\.cpp {14}: \\(anonymous namespace\\)::ThrowDeep \\(Line: [0-9]+\\)"));
  // Without a display the report goes to standard error as well.
  EXPECT_THAT(thrown.err, HasSubstr("APLIKASI ERROR!!!\r\n\r\nKeterangan : \tchild failure - Unhandled exception"));

  const ChildResult crashed = Run("segv");
  ASSERT_FALSE(crashed.timedOut);
  EXPECT_TRUE(crashed.exited);
  // A signal ends the child with 128 plus the signal number as its exit status, and exited is
  // still true.
  EXPECT_EQ(crashed.status, 128 + 11);
  const std::string both = Log();
  // The second run appends: the first record must remain a byte-for-byte prefix of the log.
  ASSERT_EQ(both.compare(0, first.size(), first), 0) << "the first record stays as it was";
  ASSERT_EQ(both.compare(first.size(), 6, "\r\n\r\n\r\n"), 0) << "three empty lines between records";
  // The second record starts after the 6-byte separator, that is three CRLF pairs.
  const std::string second = both.substr(first.size() + 6);
  EXPECT_TRUE(OnlyCrLfLineEnds(second));
  const auto secondLines = Lines(second);
  ExpectRecordShape(secondLines, true);
  EXPECT_THAT(secondLines, Contains("Description      : Segmentation fault"));
  EXPECT_THAT(secondLines, Contains("Sub Code Text    : SIGSEGV"));
  EXPECT_THAT(secondLines, Contains("Argument         : 0x0000000000000000"));
  EXPECT_EQ(secondLines.back(), "Remarks          : night shift, exchange B");
  EXPECT_THAT(FirstFrame(secondLines), HasSubstr(": (anonymous namespace)::CrashHere (Line: "));
  // Exactly two star lines means each run added one record and nothing was duplicated.
  EXPECT_EQ(Count(both, kStars), 2u);
}

TEST_F(FailingChild, StackOverflowIsReportedFromTheAlternateStack) {
  const ChildResult crashed = Run("overflow");
  ASSERT_FALSE(crashed.timedOut);
  EXPECT_EQ(crashed.status, 128 + 11);
  const auto lines = Lines(Log());
  ExpectRecordShape(lines, true);
  EXPECT_THAT(lines, Contains("Description      : Segmentation fault"));
  EXPECT_THAT(FirstFrame(lines), HasSubstr(": (anonymous namespace)::Recurse (Line: "));
}

TEST_F(FailingChild, SystemErrorLogsItsMessageWithoutArgumentBlock) {
  const ChildResult stopped = Run("system-error");
  ASSERT_FALSE(stopped.timedOut);
  EXPECT_EQ(stopped.status, 70);
  // The child stops before it prints "not reached".
  EXPECT_THAT(stopped.out, Not(HasSubstr("not reached")));
  const std::string log = Log();
  EXPECT_TRUE(OnlyCrLfLineEnds(log));
  const auto lines = Lines(log);
  // Without an error record a single "Error" line replaces the 18 labelled lines. The Can Default,
  // Can Retry and Tries lines are left out as well.
  ExpectRecordShape(lines, false);
  EXPECT_THAT(lines, Contains("Error            : impossible state"));
  EXPECT_THAT(log, Not(HasSubstr("Argument")));
  EXPECT_THAT(log, Not(HasSubstr("Can Retry")));
  EXPECT_THAT(FirstFrame(lines), HasSubstr(": (anonymous namespace)::StopHere (Line: "));
  // The box text: the message as the description, no remark lines.
  EXPECT_THAT(stopped.err, HasSubstr("Keterangan : \timpossible state\r\n\r\nPosisi Error : \r\n"));
  EXPECT_THAT(stopped.err, Not(HasSubstr("Catatan")));
}

TEST_F(FailingChild, ExceptionLeavingTheEventLoopCarriesFileAndSystemError) {
  const ChildResult failed = Run("event-loop");
  ASSERT_FALSE(failed.timedOut);
  EXPECT_EQ(failed.status, 70);
  const auto lines = Lines(Log());
  ExpectRecordShape(lines, true);
  EXPECT_THAT(lines, Contains("File Name        : /nonexistent/kx/journal.db"));
  EXPECT_THAT(lines, Contains("DOS Error        : No such file or directory"));
  EXPECT_THAT(lines, Contains("Sub System       : event loop"));
  EXPECT_THAT(lines, Contains(StartsWith("Sub Code Text    : std::filesystem::")));
  EXPECT_THAT(lines, Contains("Func Symbol      : (anonymous namespace)::EventLoop"));
  EXPECT_THAT(FirstFrame(lines), HasSubstr(": (anonymous namespace)::EventLoop (Line: "));
}

TEST_F(FailingChild, UnwritableLogStillShowsTheReportAndEnds) {
  const auto absent = Dir() / "absent";
  // The log folder given to the child does not exist. The report must still reach standard error,
  // the exit status must be 70, and the folder must not be created.
  const ChildResult failed = RunChild(KX_ERRORS_CHILD, {absent.string(), "throw"}, Dir());
  ASSERT_FALSE(failed.timedOut);
  EXPECT_EQ(failed.status, 70);
  EXPECT_THAT(failed.err, HasSubstr("APLIKASI ERROR!!!\r\n\r\nKeterangan : \tchild failure"));
  EXPECT_FALSE(std::filesystem::exists(absent));
}

TEST_F(FailingChild, OpenFailureWithoutDisplayAsksNothingAndEnds) {
  // Without a display the question goes to standard error and no answer is awaited. The missing
  // "opened" shows that no retry happened, and an open failure leaves no VOError.log.
  const ChildResult failed = Run("retry");
  ASSERT_FALSE(failed.timedOut);
  EXPECT_EQ(failed.status, 70);
  EXPECT_THAT(failed.out, Not(HasSubstr("opened")));
  EXPECT_THAT(failed.err, HasSubstr("Open failed: Cannot open file : " + (Dir() / "missing/journal.db").string() +
                                    ", try again ?\r\nError Message: No such file or directory\r\n"
                                    "DOS Error: No such file or directory\r\n\r\n___"));
  EXPECT_FALSE(std::filesystem::exists(Dir() / "VOError.log"));
}

}  // namespace
