// Cutting the exchange's text into lines, without any link.
#include <gtest/gtest.h>

#include "Capture.h"
#include "NotifyQueue.h"
#include "RecordingView.h"
#include "StandInUploader.h"
#include "basRead.h"

namespace kx {
namespace {

// The queue's handler ignores every message, so only the work ProcessText does directly is seen.
struct Rig {
  test::RecordingView view;
  basRead read;
  NotifyQueue queue{[](uint32_t, uintptr_t, intptr_t) {}};
  Capture capture{view, read, queue, nullptr};

  std::vector<std::string> Stored() { return test::StoredLines(read); }
};

// Lines of 18 and 19 characters mark the length boundary: 18 is too short to store, while 19 is
// stored.
const std::string k18 = "123456789012345678";
const std::string k19 = "1234567890123456789";

TEST(CaptureLines, CutsAtEveryLineEndAcrossChunks) {
  struct Case {
    const char* name;
    std::vector<std::string> chunks;
    std::vector<std::string> stored;
  };
  // CR LF, a lone LF and a lone CR each end a line, even when CR and LF arrive in different
  // chunks; text after the last line end, such as "third", is not stored yet.
  const Case cases[] = {
      {"crlf split inside the pair", {"01/02 10:00 201 0123", "45\r", "\n02/02 11:00 202 99999\r\n"},
       {"01/02 10:00 201 012345", "02/02 11:00 202 99999"}},
      {"lone lf and lone cr", {"first call line 00001\nsecond call line 0002\rthird"},
       {"first call line 00001", "second call line 0002"}},
      {"18 dropped, 19 kept", {k18 + "\r\n" + k19 + "\r\n"}, {k19}},
      {"blank line of 30 spaces dropped", {std::string(30, ' ') + "\r\n\t" + std::string(25, ' ') + "\n"}, {}},
      {"one byte at a time", {"1", "2", "3", "4", "5", "6", "7", "8", "9", "0", "1", "2", "3", "4", "5", "6", "7",
                               "8", "9", "\r"},
       {k19}},
      {"8-bit bytes kept", {"\x8E\xE9 call from ext 201\xFF\r\n"}, {"\x8E\xE9 call from ext 201\xFF"}},
      {"control characters belong to the line", {"\x01\x02 line with controls \x7F\n"},
       {"\x01\x02 line with controls \x7F"}},
  };
  for (const auto& c : cases) {
    Rig rig;
    for (const auto& chunk : c.chunks) rig.capture.ProcessText(chunk);
    // Stored lines must appear in the order they arrived.
    EXPECT_EQ(rig.Stored(), c.stored) << c.name;
  }
}

TEST(CaptureLines, ShortLinesAreToldNotStoredAndBlankOnesAreNot) {
  Rig rig;
  // The 18-character line and "X\x01" are reported as too short, while empty and all-space lines
  // are dropped without a word.
  rig.capture.ProcessText("\r\n   \r\n" + k18 + "\r\nX\x01\r\n" + k19 + "\r\n");
  EXPECT_EQ(rig.Stored(), std::vector<std::string>{k19});
  EXPECT_EQ(rig.view.tooShort, (std::vector<std::string>{k18, "X\x01"}));
}

TEST(CaptureLines, RejectListDropsHeadersAndSeparators) {
  Rig rig;
  // Upper-case entries still reject "Date" and "incoming", so matching ignores case; the 13-dash
  // entry rejects the longer separator line.
  rig.capture.aFilterRead = {"INCOMING", "DATE", "-------------"};
  rig.capture.ProcessText(
      "  Date     Time   Ext  Line  Number        Dur\r\n"
      "-----------------------------------------------\r\n"
      "incoming call to extension 201 answered\r\n"
      "31/05/24 08:15 201 01 0215551234 00:01:05\r\n");
  EXPECT_EQ(rig.Stored(), std::vector<std::string>{"31/05/24 08:15 201 01 0215551234 00:01:05"});
  EXPECT_EQ(rig.view.rejected.size(), 3u);
}

TEST(CaptureLines, StatusShowsThePartialLineThenRunning) {
  Rig rig;
  rig.capture.ProcessText("31/05/24 08:15");
  // Until a line end arrives, the status shows the partial line after "Read: ".
  EXPECT_EQ(rig.view.statusText, "Read: 31/05/24 08:15");
  EXPECT_EQ(rig.capture.cReadLine, "31/05/24 08:15");
  rig.capture.ProcessText(" 201 01 0215551234\r\n");
  EXPECT_EQ(rig.view.statusText, "Running...");
  EXPECT_EQ(rig.capture.cReadLine, "");
}

TEST(CaptureLines, EndlessStreamWithoutLineEndsStaysBounded) {
  Rig rig;
  const std::string chunk(30, 'x');
  // 300,000 bytes arrive without any line end, but the assembled line stops growing at
  // kMaxAssembledLine.
  for (int i = 0; i < 10000; ++i) rig.capture.ProcessText(chunk);
  EXPECT_EQ(rig.capture.cReadLine.size(), Capture::kMaxAssembledLine);
  rig.capture.ProcessText("\r\nnext call line after the flood\r\n");
  auto stored = rig.Stored();
  ASSERT_EQ(stored.size(), 2u);
  EXPECT_EQ(stored[0], std::string(200, 'x'));  // cut to the field's width
  EXPECT_EQ(stored[1], "next call line after the flood");
}

TEST(CaptureLines, LineCompletedDuringAnUploadIsHeldNotLost) {
  Rig rig;
  test::StandInUploader uploader;
  rig.read.SetUploader(&uploader);
  // While the first line is being uploaded, window events deliver the next.
  uploader.script["first line that starts a pass"].during = [&] {
    rig.capture.ProcessText("second line during the upload\r\n");
  };
  uploader.script["first line that starts a pass"].outcome = LineUploader::Outcome::Accepted;
  rig.capture.ProcessText("first line that starts a pass\r\n");
  // The accepted first line leaves the store, and the second line, completed during that upload,
  // is stored rather than lost; it was also tried after the first.
  EXPECT_EQ(rig.Stored(), std::vector<std::string>{"second line during the upload"});
  EXPECT_EQ(uploader.tried,
            (std::vector<std::string>{"first line that starts a pass", "second line during the upload"}));
}

}  // namespace
}  // namespace kx
