// The texts of the error handling: file error records, report box, JPEG
// file names and the programmer-information block.
#include "CallStack.h"
#include "ErrorRecord.h"
#include "Process.h"
#include "ChildProcess.h"
#include "ReportProgram.h"
#include "ReportTexts.h"
#include "TempHome.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cerrno>
#include <cstdio>
#include <fcntl.h>
#include <unistd.h>

using ::testing::HasSubstr;
using ::testing::MatchesRegex;

namespace {

// Each row maps an OS error and a network flag to the sub code, the retry flag and the
// description. A network drive or ESTALE gives sub code 0, no retry and "IN PAGE ERROR".
TEST(FileErrorRecord, ChoosesTheOperatorsQuestion) {
  struct Case {
    int osCode;
    bool network;
    uint32_t subCode;
    bool canRetry;
    const char* description;
  };
  const Case cases[] = {
      {ENOENT, false, kx::kSubCodeOpenFailed, true, "No such file or directory"},
      {EACCES, false, kx::kSubCodeOpenFailed, true, "Permission denied"},
      {EIO, false, kx::kSubCodeOpenFailed, true, "Input/output error"},
      {EROFS, false, kx::kSubCodeWriteProtected, true, "Read-only file system"},
      {EIO, true, 0, false, "IN PAGE ERROR"},
      {ESTALE, false, 0, false, "IN PAGE ERROR"},
  };
  for (const Case& c : cases) {
    // Names the osCode of the failing row in any failure message.
    SCOPED_TRACE(c.osCode);
    const kx::ErrorRecord e = kx::FileErrorRecord("/data/journal.db", "open", c.osCode, c.network);
    EXPECT_EQ(e.SubCode, c.subCode);
    EXPECT_EQ(e.CanRetry, c.canRetry);
    EXPECT_EQ(e.Description, c.description);
    EXPECT_EQ(e.OsCode, static_cast<uint32_t>(c.osCode));
    EXPECT_EQ(e.FileName, "/data/journal.db");
    EXPECT_EQ(e.Operation, "open");
  }
  // A local folder is no network drive: its I/O errors stay retryable.
  kx::test::TempHome home;
  // A path under the temporary home that does not exist yet is still not counted as a network
  // path.
  EXPECT_FALSE(kx::IsOnNetworkFileSystem((home.path() / "not-yet" / "file").string()));
  // The network flag is left out here. A local EIO on read keeps the open-failed sub code, unlike
  // the networked EIO row above.
  EXPECT_EQ(kx::FileErrorRecord((home.path() / "f").string(), "read", EIO).SubCode, kx::kSubCodeOpenFailed);
}

TEST(JpegFileName, EndsInJpg) {
  const std::pair<const char*, const char*> cases[] = {
      {"report.bmp", "report.JPG"},
      {"snap", "snap.JPG"},
      {"shot.jpg", "shot.jpg"},
      {"Shot.JpG", "Shot.JpG"},
      {"a.b.c", "a.JPG"},
      {"/home/op/my.pictures/snap", "/home/op/my.pictures/snap.JPG"},
      {"/home/op/my.pictures/report.png", "/home/op/my.pictures/report.JPG"},
  };
  // Any extension other than jpg, in any letter case, is replaced by .JPG. Everything from the
  // first dot of the file name is cut, as with "a.b.c" giving "a.JPG", while dots in folder names
  // stay.
  for (const auto& [chosen, saved] : cases) EXPECT_EQ(kx::JpegFileName(chosen), saved) << chosen;
  // The proposed name is the date as yyyymmdd plus .JPG.
  EXPECT_EQ(kx::JpegProposedName(kx::Date{2024, 5, 31}), "20240531.JPG");
}

class ReportText : public ::testing::Test {
 protected:
  // Resets the language to 1 so later tests do not inherit the language set here.
  void TearDown() override { kx::LanguageSet(1); }
  // snprintf truncates to the fixed array sizes and always null-terminates.
  static kx::StackFrame Frame(const char* module, const char* function, int line) {
    kx::StackFrame f;
    std::snprintf(f.module, sizeof f.module, "%s", module);
    std::snprintf(f.function, sizeof f.function, "%s", function);
    f.line = line;
    return f;
  }
};

TEST_F(ReportText, WithoutRecordShowsTheMessageInTheChosenLanguage) {
  const kx::StackFrame frames[] = {Frame("Capture.cpp", "kx::WinStart::ReadTCP", 120),
                                   Frame("main.cpp", "main", 9), Frame("libc.c", "start", 0),
                                   Frame("after.cpp", "never", 3)};
  kx::LanguageSet(1);
  EXPECT_EQ(kx::ErrorWindowText(nullptr, "queue lost", frames, 4),
            "APLIKASI ERROR!!!\r\n\r\nKeterangan : \tqueue lost\r\n\r\nPosisi Error : \r\n"
            "Capture.cpp:kx::WinStart::ReadTCP Baris ke: 120\r\nmain.cpp:main Baris ke: 9\r\n");
  EXPECT_EQ(kx::ErrorWindowQuestion(), "Simpan error ini ke dalam file gambar JPEG ?");
  kx::LanguageSet(2);
  // A count of 1 limits the list to the first frame. The English text still uses "Baris ke" for
  // the line number.
  EXPECT_EQ(kx::ErrorWindowText(nullptr, "queue lost", frames, 1),
            "APPLICATION ERROR!!!\r\n\r\nDescription : \tqueue lost\r\n\r\nError Position : \r\n"
            "Capture.cpp:kx::WinStart::ReadTCP Baris ke: 120\r\n");
  EXPECT_EQ(kx::ErrorWindowQuestion(), "Save this error into JPEG picture file ?");
  EXPECT_EQ(kx::JpegDialogCaption(), "Fillup file name");
  EXPECT_EQ(kx::JpegSavedText("/tmp/a.JPG"), "File: /tmp/a.JPG created !");
}

TEST_F(ReportText, WithRecordShowsDescriptionOsErrorAndRemarks) {
  kx::ErrorRecord e;
  e.GenCode = kx::kGenCodeOpen;
  e.Description = "cannot open";
  e.Arg = "journal.db";
  e.OsCode = ENOENT;
  e.ArgType = kx::kArgTypeString;
  e.ArgTypeReq = kx::kArgTypeInteger;
  kx::LanguageSet(1);
  // The description is joined with the generated-code text and the argument in parentheses.
  // Differing ArgType and ArgTypeReq add the "Argument Beda" line, and an empty message leaves
  // Catatan 2 empty.
  EXPECT_EQ(kx::ErrorWindowText(&e, "", nullptr, 0),
            "APLIKASI ERROR!!!\r\n\r\nKeterangan : \tcannot open - Open error (journal.db) \r\n"
            "DOS Error : \tNo such file or directory\r\n"
            "Argument Beda : \tString dan Integer\r\n"
            "Catatan 1 : \t\r\nCatatan 2 : \t\r\nPosisi Error : \r\n");
  e.Description.clear();
  e.ArgTypeReq = e.ArgType;
  kx::LanguageSet(2);
  // An empty description drops the "cannot open - " part, and equal types drop the argument line.
  // The message becomes Remarks 2.
  EXPECT_EQ(kx::ErrorWindowText(&e, "while saving", nullptr, 0),
            "APPLICATION ERROR!!!\r\n\r\nDescription : \tOpen error (journal.db) \r\n"
            "DOS Error : \tNo such file or directory\r\n"
            "Remarks 1 : \t\r\nRemarks 2 : \twhile saving\r\nError Position : \r\n");
}

// noinline keeps this function as its own frame, so the expected stack line can name it.
__attribute__((noinline)) std::string ProgrammerInformationHere() {
  std::string text = kx::CallStackEx(0);
  asm volatile("" ::: "memory");  // keeps the call out of the tail position
  return text;
}

TEST(CallStackEx, ListsTheCallersWithPaddedLineNumbers) {
  kx::ApplicationNameSet("Kx-PABX");
  kx::AppReleaseSet("8 Build 2018.05.26");
  const std::string text = ProgrammerInformationHere();
  const std::string rule(35, '_');
  // rfind at 0 checks that the text opens with two empty lines and the ruled heading.
  EXPECT_EQ(text.rfind("\r\n\r\n" + rule + "\r\n\r\n PROGRAMMER INFORMATION :\r\n" + rule + "\r\n", 0), 0u);
  // Each frame line carries its line number padded to five digits, then three spaces, innermost
  // caller first.
  EXPECT_THAT(text, MatchesRegex(".*\r\nLine: [0-9]{5}   \\(anonymous namespace\\)::ProgrammerInformationHere\r\n"
                                 "Line: [0-9]{5}   \\(anonymous namespace\\)::CallStackEx_ListsTheCallersWithPaddedLineNumbers_Test::TestBody\r\n.*"));
  EXPECT_THAT(text, ::testing::EndsWith("\r\n\r\nKx-PABX, Release : 8 Build 2018.05.26"));
}

}  // namespace

namespace {

// What the failing process hands the report process, read back whole:
// texts with line breaks, tabs and backslashes survive, and so does a
// report without an error record.
TEST(ReportHandOff, CarriesWhatTheBoxShowsThroughAFile) {
  kx::ReportValues values;
  std::snprintf(values.remark, sizeof values.remark, "line one\r\nline\ttwo \\ three");
  kx::ErrorRecord e;
  e.GenCode = kx::kGenCodeSignal;
  e.OsCode = EIO;
  e.Description = "Segmentation fault";
  e.Arg = "0x0000000000000010";
  e.ArgType = kx::kArgTypePointer;
  kx::StackFrame frames[2];
  frames[0].line = 42;
  std::snprintf(frames[0].module, sizeof frames[0].module, "Capture.cpp");
  std::snprintf(frames[0].function, sizeof frames[0].function, "kx::Capture::ReadTCP()");
  frames[1].line = 7;
  std::snprintf(frames[1].module, sizeof frames[1].module, "main.cpp");
  std::snprintf(frames[1].function, sizeof frames[1].function, "main");

  kx::test::TempHome home;
  // Writes the hand-off through a raw descriptor into a truncated file, then parses what the file
  // holds.
  auto readBack = [&](const kx::ErrorRecord* record, const char* message, const char* logFile) {
    const std::string path = (home.path() / "handoff").string();
    const int fd = ::open(path.c_str(), O_RDWR | O_CREAT | O_TRUNC, 0600);
    kx::WriteReportHandOff(fd, values, record, message, frames, 2, logFile);
    ::close(fd);
    return kx::ParseReportHandOff(kx::test::ReadFile(path));
  };

  // The language set while writing travels in the hand-off. It is reset to 1 before parsing, yet
  // language 2 comes back.
  kx::LanguageSet(2);
  const auto h = readBack(&e, "", "/var/lib/kx-pabx/VOError.log");
  kx::LanguageSet(1);
  ASSERT_TRUE(h.has_value());
  EXPECT_EQ(h->language, 2);
  EXPECT_EQ(h->remark, "line one\r\nline\ttwo \\ three");
  EXPECT_EQ(h->logFile, "/var/lib/kx-pabx/VOError.log");
  ASSERT_TRUE(h->record.has_value());
  EXPECT_EQ(h->record->Description, "Segmentation fault");
  EXPECT_EQ(h->record->Arg, "0x0000000000000010");
  EXPECT_EQ(h->record->OsCode, static_cast<uint32_t>(EIO));
  EXPECT_EQ(h->record->ArgType, kx::kArgTypePointer);
  ASSERT_EQ(h->frames.size(), 2u);
  EXPECT_STREQ(h->frames[0].function, "kx::Capture::ReadTCP()");
  EXPECT_EQ(h->frames[1].line, 7);

  // A null record and a null log file come back as no record and an empty logFile. Backslashes and
  // CRLF in the message survive.
  const auto plain = readBack(nullptr, "journal\\broken\r\n", nullptr);
  ASSERT_TRUE(plain.has_value());
  EXPECT_FALSE(plain->record.has_value());
  EXPECT_EQ(plain->message, "journal\\broken\r\n");
  EXPECT_EQ(plain->logFile, "");

  // Text not in the hand-off format gives an empty optional instead of a partial result.
  EXPECT_FALSE(kx::ParseReportHandOff("not a report\n").has_value());
}

}  // namespace
