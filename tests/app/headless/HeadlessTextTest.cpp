// How the headless service writes what it sees: one line per event,
// whatever bytes the exchange or the server sent.
#include <gtest/gtest.h>

#include <cerrno>
#include <cstdio>

#include "HeadlessView.h"

namespace kx {
namespace {

// Printable ASCII passes through, and each byte from 0x80 up is read as one Latin-1 character and
// written in UTF-8, so 0xE9 becomes C3 A9 and 0xFF becomes C3 BF. Control bytes, DEL, NUL and the
// backslash itself become \xHH escapes, so a tab or an escape sequence from the exchange cannot
// act on a terminal or split the line.
TEST(HeadlessText, ExchangeBytesStayOneReadableLine) {
  EXPECT_EQ(PrintableLine("31/05/24 08:15 201 Caf\xE9"), "31/05/24 08:15 201 Caf\xC3\xA9");
  // The length 13 is passed so the embedded NUL and the byte after it reach the function.
  EXPECT_EQ(PrintableLine(std::string("a\x1B[2Jb\tc\\d\x7F\0e", 13)), "a\\x1B[2Jb\\x09c\\x5Cd\\x7F\\x00e");
  EXPECT_EQ(PrintableLine("\xFF\x80"), "\xC3\xBF\xC2\x80");
}

// The headline is the line after a leading date-and-time line, otherwise the first line; a lone
// date is kept, and an empty report stays empty.
TEST(HeadlessText, FailureReportsAreShortenedToTheirMessage) {
  const struct {
    std::string report, headline;
  } cases[] = {
      {"12/12/2026 16:49:19\r\nHTTP: Connect error/_uploadrec.php\r\nHTTP: Connect error/_uploadrec.php", "HTTP: Connect error/_uploadrec.php"},
      {"12/12/2026 16:49:19\r\nERROR: server busy\r\n", "ERROR: server busy"},
      {"ERROR: server busy\r\nmore", "ERROR: server busy"},
      {"12/12/2026 16:49:19", "12/12/2026 16:49:19"},
      {"", ""},
  };
  for (const auto& c : cases) EXPECT_EQ(ReportHeadline(c.report), c.headline);
}

TEST(HeadlessText, LinkStatusNamesTheSystemError) {
  EXPECT_EQ(LinkStatusText(TcpStatus::Connected, 0), "connected");
  // The errno value is turned into the system's message text after the status words.
  EXPECT_EQ(LinkStatusText(TcpStatus::ConnectFailed, ECONNREFUSED), "connect failed: Connection refused");
  EXPECT_EQ(LinkStatusText(TcpStatus::ConnectionLost, ECONNRESET), "connection lost: Connection reset by peer");
}

// The pending count is printed on the first pass and after passes that saw an event. The second
// PassEnded(0) and the second PassEnded(1) print nothing, while the third pass repeats 0 because a
// line was accepted and uploaded in between.
TEST(HeadlessText, PendingCountFollowsPassesThatDidSomething) {
  char* text = nullptr;
  std::size_t size = 0;
  std::FILE* out = open_memstream(&text, &size);
  HeadlessView view({}, out, stderr);
  // This source supplies the 42 in the uploaded line.
  view.SetStoredIdSource([] { return int64_t{42}; });
  view.PassEnded(0);  // the first count is always told
  view.PassEnded(0);  // a quiet retry tick
  view.LineQueued("line one", false);
  view.UploadAccepted("line one");
  view.PassEnded(0);
  // The failure is told by the report's headline, without its date or its repeated line.
  view.UploadFailed("line two", "12/12/2026 16:49:19\r\nERROR: busy\r\nERROR: busy");
  view.PassEnded(1);
  view.PassEnded(1);  // nothing tried
  view.LineRejected("  DATE  TIME");
  view.LinkStatus(TcpStatus::Connected, 0);
  view.LoginAnswer("SMDR OK \x01");
  // The stream must be closed before text and size are read, since open_memstream only updates
  // them on flush or close.
  std::fclose(out);
  EXPECT_EQ(std::string(text, size),
            "pending: 0\naccepted: line one\nuploaded: ID 42: line one\npending: 0\n"
            "upload failed: ERROR: busy: line two\npending: 1\nrejected:   DATE  TIME\nlink: connected\n"
            "login answer: SMDR OK \\x01\n");
  std::free(text);
}

}  // namespace
}  // namespace kx
