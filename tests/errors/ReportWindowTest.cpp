// The report window, the operator's questions and the JPEG snapshot, with
// the real Qt widgets under the offscreen platform. Each case runs a small
// windowed program that fails and whose boxes a script answers.
#include "ChildProcess.h"
#include "ReportTexts.h"
#include "TempHome.h"

#include <QImage>
#include <QImageReader>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <csignal>
#include <set>

using kx::test::ChildResult;
using kx::test::RunChild;
using ::testing::HasSubstr;
using ::testing::Not;

namespace {

// Run puts the home path in front of the given arguments. The windowed child runs inside that
// home, and home_ is rebuilt by gtest for each test.
class WindowedChild : public ::testing::Test {
 protected:
  ChildResult Run(std::vector<std::string> args) {
    args.insert(args.begin(), home_.path().string());
    return RunChild(KX_ERRORS_UI_CHILD, args, home_.path());
  }
  std::string Dir() const { return home_.path().string(); }
  std::string Log() const { return kx::test::ReadFile(home_.path() / "VOError.log"); }

 private:
  kx::test::TempHome home_;
};

// The line the script printed for one kind of box, without its tag.
std::string Seen(const std::string& out, const std::string& tag) {
  const std::string text = "\n" + out;
  const size_t at = text.find("\n" + tag + ":");
  if (at == std::string::npos) return {};
  const size_t start = at + tag.size() + 2;
  return text.substr(start, text.find('\n', start) - start);
}

TEST_F(WindowedChild, ReportSavedAsJpegAfterYes) {
  // The arguments are: report, language 2, answer yes, save as "snap".
  const ChildResult r = Run({"report", "2", "yes", "snap"});
  ASSERT_FALSE(r.timedOut) << r.out << r.err;
  EXPECT_TRUE(r.exited);
  EXPECT_EQ(r.status, 70);
  EXPECT_THAT(Log(), HasSubstr("Error            : ui failure\r\n"));

  const std::string report = Seen(r.out, "REPORT-BOX");
  // The script prints box texts with escapes, so CR, LF and tab appear as literal backslash
  // sequences, hence the doubled backslashes.
  EXPECT_THAT(report, ::testing::StartsWith("APPLICATION ERROR!!!\\r\\n\\r\\nDescription : \\tui failure\\r\\n"
                                            "\\r\\nError Position : \\r\\n"));
  EXPECT_THAT(report, ::testing::EndsWith("\\r\\n\\r\\nSave this error into JPEG picture file ?"));
  // The clipboard holds the report; the box also says where its record is.
  const std::string clipboard = Seen(r.out, "CLIPBOARD");
  EXPECT_FALSE(clipboard.empty());
  // The box is the clipboard text plus the report-file line and the question, so the clipboard
  // holds neither of those.
  EXPECT_EQ(report, clipboard + "\\r\\nReport file : " + Dir() +
                        "/VOError.log\\r\\n\\r\\nSave this error into JPEG picture file ?");
  // Shown by a fresh process of the program, not the failing one.
  EXPECT_NE(Seen(r.out, "REPORT-PROCESS"), "");
  // Different identities for the two processes show the box came from a separate process.
  EXPECT_NE(Seen(r.out, "REPORT-PROCESS"), Seen(r.out, "FAILING-PROCESS"));

  const std::string proposed = kx::JpegProposedName(kx::Date::Today());
  // The dialog line is caption, a bar, then a proposed path ending in today's yyyymmdd.JPG.
  EXPECT_THAT(Seen(r.out, "DIALOG"), ::testing::MatchesRegex("Fillup file name\\|.*/" + proposed));
  const std::string saved = Dir() + "/snap.JPG";
  EXPECT_EQ(Seen(r.out, "BOX"), "Successfully|File: " + saved + " created !");

  QImageReader reader(QString::fromStdString(saved));
  EXPECT_EQ(reader.format(), "jpeg");
  const QImage picture = reader.read();
  ASSERT_FALSE(picture.isNull()) << reader.errorString().toStdString();
  // The main window and the box lie on the desktop colour: not one flat colour.
  std::set<QRgb> colours;
  // Samples every seventh pixel in both directions. More than 10 distinct colours rules out a
  // blank or flat picture.
  for (int y = 0; y < picture.height(); y += 7)
    for (int x = 0; x < picture.width(); x += 7) colours.insert(picture.pixel(x, y));
  EXPECT_GT(colours.size(), 10u);
}

TEST_F(WindowedChild, ScreenCaptureClampsItsRectangleToTheScreen) {
  // All four values 0 ask for the whole screen. SCREEN is printed as WxH, and stoi stops at the
  // 'x'.
  const ChildResult whole = Run({"capture", "0", "0", "0", "0"});
  ASSERT_EQ(whole.status, 0) << whole.err;
  const std::string screen = Seen(whole.out, "SCREEN");
  ASSERT_FALSE(screen.empty());
  EXPECT_EQ(Seen(whole.out, "CAPTURE"), screen);  // 0 for right and bottom: the screen's edges
  const int width = std::stoi(screen), height = std::stoi(screen.substr(screen.find('x') + 1));
  // Each rectangle is left, top, right and bottom, and the size is right minus left by bottom
  // minus top after clamping. For example, 10,20,30,50 gives 20x30, and edges past the screen are
  // pulled back, so width minus 10 by height minus 10.
  const struct {
    std::vector<std::string> rect;
    std::string size;
  } cases[] = {
      {{"-5", "-5", "10", "20"}, "10x20"},  // a negative left or top is 0
      {{"10", "20", "30", "50"}, "20x30"},
      {{"10", "10", std::to_string(width + 100), std::to_string(height + 100)},
       std::to_string(width - 10) + "x" + std::to_string(height - 10)},
      {{"50", "50", "40", "40"}, "0x0"},  // nothing to take
  };
  for (const auto& c : cases) {
    std::vector<std::string> args = {"capture"};
    args.insert(args.end(), c.rect.begin(), c.rect.end());
    EXPECT_EQ(Seen(Run(args).out, "CAPTURE"), c.size) << c.rect[0] << "," << c.rect[1];
  }
}

TEST_F(WindowedChild, ReportInIndonesianEndsOnNoWithoutPicture) {
  // Language 1 and the answer no: no file dialog appears and no picture with today's name is
  // written.
  const ChildResult r = Run({"report", "1", "no"});
  ASSERT_FALSE(r.timedOut) << r.out << r.err;
  EXPECT_EQ(r.status, 70);
  const std::string report = Seen(r.out, "REPORT-BOX");
  EXPECT_THAT(report, ::testing::StartsWith("APLIKASI ERROR!!!\\r\\n\\r\\nKeterangan : \\tui failure"));
  EXPECT_THAT(report, ::testing::EndsWith("Simpan error ini ke dalam file gambar JPEG ?"));
  EXPECT_THAT(r.out, Not(HasSubstr("DIALOG:")));
  EXPECT_FALSE(std::filesystem::exists(Dir() + "/" + kx::JpegProposedName(kx::Date::Today())));
}

TEST_F(WindowedChild, FailuresInHandlersThreadsAndQtReachTheReportBox) {
  const std::pair<const char*, const char*> cases[] = {
      {"handler-throws", "Description      : handler failed\r\nDOS Error        : \r\n"},
      {"thread-throws", "Description      : link thread failed\r\n"},
      {"qfatal", "Description      : widget tree broken\r\n"},
  };
  for (const auto& [scenario, expected] : cases) {
    SCOPED_TRACE(scenario);
    // The log is removed before each scenario so the expected line comes from that run only. The
    // qfatal log therefore remains for the Qt check after the loop.
    std::filesystem::remove(Dir() + "/VOError.log");
    const ChildResult r = Run({scenario});
    ASSERT_FALSE(r.timedOut) << r.out << r.err;
    EXPECT_EQ(r.status, 70);
    EXPECT_THAT(Log(), HasSubstr(expected));
    EXPECT_FALSE(Seen(r.out, "REPORT-BOX").empty());
  }
  EXPECT_THAT(Log(), HasSubstr("Sub System       : Qt\r\n"));
}

TEST_F(WindowedChild, ThreadFailingWhileTheUiThreadWaitsForItStillShowsTheReport) {
  const ChildResult r = Run({"thread-throws-while-joined"});
  ASSERT_FALSE(r.timedOut) << r.out << r.err;
  EXPECT_EQ(r.status, 70);
  EXPECT_THAT(Log(), HasSubstr("Description      : link thread failed\r\n"));
  EXPECT_THAT(r.err, HasSubstr("APLIKASI ERROR!!!\r\n\r\nKeterangan : \tlink thread failed"));
  // The stuck UI thread cannot show it, the report process can.
  EXPECT_THAT(Seen(r.out, "REPORT-BOX"), HasSubstr("Keterangan : \\tlink thread failed"));
}

TEST_F(WindowedChild, FatalSignalReportIsShownByAFreshProcessAfterTheRecord) {
  // The arguments are: a segfault, answer yes, save as "crash".
  const ChildResult r = Run({"segfault", "yes", "crash"});
  ASSERT_FALSE(r.timedOut) << r.out << r.err;
  EXPECT_TRUE(r.exited);
  // The child ends by the signal but is reported as exited, with 128 plus the signal number.
  EXPECT_EQ(r.status, 128 + SIGSEGV);
  EXPECT_THAT(Log(), HasSubstr("Description      : Segmentation fault\r\n"));
  EXPECT_THAT(r.err, HasSubstr("Description      : Segmentation fault\r\n"));  // standard error as before

  const std::string report = Seen(r.out, "REPORT-BOX");
  EXPECT_THAT(report, ::testing::StartsWith("APLIKASI ERROR!!!\\r\\n\\r\\nKeterangan : \\tSegmentation fault - "));
  EXPECT_THAT(report, HasSubstr("Posisi Error : \\r\\n"));
  EXPECT_THAT(report, HasSubstr(" Baris ke: "));  // where it failed, from the failing process's stack
  EXPECT_EQ(report, Seen(r.out, "CLIPBOARD") + "\\r\\nFile laporan : " + Dir() +
                        "/VOError.log\\r\\n\\r\\nSimpan error ini ke dalam file gambar JPEG ?");
  EXPECT_NE(Seen(r.out, "REPORT-PROCESS"), Seen(r.out, "FAILING-PROCESS"));
  EXPECT_EQ(Seen(r.out, "BOX"), "Berhasil|File: " + Dir() + "/crash.JPG berhasil dibuat !");
  EXPECT_TRUE(std::filesystem::exists(Dir() + "/crash.JPG"));
}

TEST_F(WindowedChild, OpenFailedYesRetriesUntilTheOpenSucceeds) {
  // After yes the open is retried until it succeeds, so the program ends with 0, the file exists,
  // and no error record is written.
  const ChildResult r = Run({"retry", "yes"});
  ASSERT_FALSE(r.timedOut) << r.out << r.err;
  EXPECT_EQ(r.status, 0);
  EXPECT_THAT(Seen(r.out, "ASK"), ::testing::StartsWith("Open failed|Cannot open file : " + Dir() +
                                                        "/missing/journal.db, try again ?\\r\\n"
                                                        "Error Message: No such file or directory\\r\\n"
                                                        "DOS Error: No such file or directory\\r\\n\\r\\n___"));
  // The question box proposes No as its default button.
  EXPECT_EQ(Seen(r.out, "DEFAULT"), "No");
  EXPECT_THAT(r.out, HasSubstr("opened"));
  EXPECT_TRUE(std::filesystem::exists(Dir() + "/missing/journal.db"));
  EXPECT_FALSE(std::filesystem::exists(Dir() + "/VOError.log"));
}

TEST_F(WindowedChild, OpenFailedNoEndsTheProgram) {
  const ChildResult r = Run({"retry", "no"});
  ASSERT_FALSE(r.timedOut) << r.out << r.err;
  EXPECT_EQ(r.status, 70);
  EXPECT_THAT(r.out, HasSubstr("ASK:Open failed|"));
  EXPECT_THAT(r.out, Not(HasSubstr("opened")));
}

TEST_F(WindowedChild, WriteProtectedYesAsksForARetry) {
  const ChildResult r = Run({"write-protected", "yes"});
  ASSERT_FALSE(r.timedOut) << r.out << r.err;
  EXPECT_EQ(r.status, 0);
  // The write-protected question names the file and the OS error text, and the yes answer ends
  // with status 0 after asking for a retry.
  EXPECT_EQ(Seen(r.out, "ASK"), "Write protected|Write protected disk/diskette !!!\\r\\n" + Dir() +
                                    "/journal.db\\r\\nDOS Error: Read-only file system\\r\\nTry again ?");
  EXPECT_EQ(Seen(r.out, "DEFAULT"), "No");
  EXPECT_THAT(r.out, HasSubstr("retry requested"));
}

}  // namespace
