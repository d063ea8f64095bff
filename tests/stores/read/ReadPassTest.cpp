// The upload pass of the received lines against a stand-in uploader and a
// real journal file.
#include <algorithm>

#include "ReadStoreFixture.h"

namespace kx::test {
namespace {

using Lines_ = std::vector<std::string>;

TEST_F(ReadStoreTest, PassOverAnEmptyStoreDoesNothing) {
  auto store = OpenStore();
  store->SetUploader(&uploader);
  store->SendData();
  EXPECT_TRUE(uploader.tried.empty());
  EXPECT_FALSE(store->lOnProcess());
  EXPECT_EQ(store->LastRec(), 0);
}

// The pass must remove exactly the accepted lines whatever order the grid
// shows the store in.
class ReadPassOrder : public ReadStoreTest, public ::testing::WithParamInterface<bool> {};

TEST_P(ReadPassOrder, LeavesTheRefusedLinesInTheirOrder) {
  auto store = OpenStore();
  for (int i = 1; i <= 5; ++i) store->AcceptLine(Smdr(i));
  if (GetParam()) {
    ASSERT_TRUE(store->OrderSetActive(store->OrderCreate(FieldKey("BACA"), true)));
  }
  uploader.fallback = {Outcome::Refused, "refused", {}};
  uploader.script[Smdr(2)] = {Outcome::Accepted, {}, {}};
  uploader.script[Smdr(4)] = {Outcome::Accepted, {}, {}};
  store->SetUploader(&uploader);

  store->SendData();

  EXPECT_EQ(uploader.tried, (Lines_{Smdr(1), Smdr(2), Smdr(3), Smdr(4), Smdr(5)}));
  EXPECT_EQ(Lines(*store), (Lines_{Smdr(1), Smdr(3), Smdr(5)}));
  EXPECT_EQ(Reports(*store), (Lines_{"refused", "refused", "refused"}));
  EXPECT_EQ(DiskLines(), Lines(*store));
  EXPECT_EQ(DiskReports(), Reports(*store));
  EXPECT_FALSE(store->lOnProcess());
}

INSTANTIATE_TEST_SUITE_P(NaturalAndSorted, ReadPassOrder, ::testing::Bool());

TEST_F(ReadStoreTest, APassInsideAPassReturnsAtOnce) {
  auto store = OpenStore();
  store->AcceptLine(Smdr(1));
  store->AcceptLine(Smdr(2));
  uploader.script[Smdr(1)] = {Outcome::Refused, "refused", [&] {
                                EXPECT_TRUE(store->lOnProcess());
                                store->SendData();
                                EXPECT_EQ(uploader.tried.size(), 1u);
                              }};
  uploader.script[Smdr(2)] = {Outcome::Refused, "refused", {}};
  store->SetUploader(&uploader);
  store->SendData();
  EXPECT_EQ(uploader.tried, (Lines_{Smdr(1), Smdr(2)}));
  EXPECT_FALSE(store->lOnProcess());

  // The inner call was a retry tick: it started a period. The line offered
  // before it is due at the next tick; the one offered after it has had its
  // turn in that period and waits for the tick after.
  uploader.script.clear();
  uploader.fallback = {Outcome::Refused, "refused", {}};
  uploader.tried.clear();
  store->SendData();
  EXPECT_EQ(uploader.tried, (Lines_{Smdr(1)}));
  store->SendData();
  EXPECT_EQ(uploader.tried, (Lines_{Smdr(1), Smdr(1), Smdr(2)}));
}

TEST_F(ReadStoreTest, WithoutAnUploadAddressEveryLineAndReportStays) {
  {
    auto journal = PendingJournal::Open(PendingJournal::DefaultPath());
    int64_t a = 0, b = 0;
    ASSERT_TRUE(journal->Add(Smdr(1), a));
    ASSERT_TRUE(journal->Add(Smdr(2), b));
    ASSERT_TRUE(journal->SetError(a, "earlier report"));
  }
  auto store = OpenStore();
  store->SetUploader(&uploader);  // skips every line, as with no address
  store->SendData();
  store->SendData();
  EXPECT_EQ(uploader.tried.size(), 4u);
  EXPECT_EQ(Lines(*store), (Lines_{Smdr(1), Smdr(2)}));
  EXPECT_EQ(Reports(*store), (Lines_{"earlier report", ""}));
  EXPECT_EQ(DiskReports(), Reports(*store));
}

TEST_F(ReadStoreTest, NoAnswerEndsThePassAndLeavesTheRestUntouched) {
  {
    auto journal = PendingJournal::Open(PendingJournal::DefaultPath());
    int64_t id = 0;
    for (int i = 1; i <= 4; ++i) ASSERT_TRUE(journal->Add(Smdr(i), id));
    ASSERT_TRUE(journal->SetError(id - 1, "old report of 3"));
  }
  auto store = OpenStore();
  uploader.script[Smdr(1)] = {Outcome::Refused, "refused 1", {}};
  uploader.script[Smdr(2)] = {Outcome::NoAnswer, "no answer\r\nconnection refused",
                              [&] { store->AcceptLine(Smdr(6)); }};
  store->SetUploader(&uploader);

  store->SendData();

  // The line held meanwhile is queued, but a dead server is not asked again
  // at once: the retry timer comes back for it.
  EXPECT_EQ(uploader.tried, (Lines_{Smdr(1), Smdr(2)}));
  EXPECT_EQ(Lines(*store), (Lines_{Smdr(1), Smdr(2), Smdr(3), Smdr(4), Smdr(6)}));
  EXPECT_EQ(Reports(*store), (Lines_{"refused 1", "no answer\r\nconnection refused", "old report of 3", "", ""}));
  EXPECT_EQ(DiskLines(), Lines(*store));
  EXPECT_EQ(DiskReports(), Reports(*store));
  EXPECT_FALSE(store->lOnProcess());
}

TEST_F(ReadStoreTest, LinesAndReportsAreCutToTheirWidthsByteForByte) {
  std::string line = std::string("\x8E\xFF\x00\xB3 IBM ASCII ", 16);
  while (line.size() < 250) line += static_cast<char>(0x80 + line.size() % 0x80);
  std::string report(700, 'r');
  report.replace(0, 8, "refused\n");
  auto store = OpenStore();
  store->SetUploader(&uploader);
  uploader.fallback = {Outcome::Refused, report, {}};

  store->AcceptLine(line);

  ASSERT_EQ(store->LastRec(), 1);
  EXPECT_EQ(Lines(*store)[0], line.substr(0, 200));
  EXPECT_EQ(Reports(*store)[0], report.substr(0, 500));
  EXPECT_EQ(uploader.tried, (Lines_{line.substr(0, 200)}));
  EXPECT_EQ(DiskLines(), Lines(*store));
  EXPECT_EQ(DiskReports(), Reports(*store));
}

TEST_F(ReadStoreTest, OperatorDeletesDuringAPassDoNotDisturbIt) {
  auto store = OpenStore();
  for (int i = 1; i <= 5; ++i) store->AcceptLine(Smdr(i));
  auto select = [&](int n) {
    auto lines = Lines(*store);
    auto at = std::find(lines.begin(), lines.end(), Smdr(n));
    ASSERT_NE(at, lines.end());
    store->GoTo(static_cast<int>(at - lines.begin()) + 1);
  };
  auto remove = [&](int n) {
    select(n);
    store->Delete();
  };
  // Line 1 goes while line 2 is sent: every later record number moves up.
  uploader.script[Smdr(2)] = {Outcome::Accepted, {}, [&] { remove(1); }};
  // The cursor moves away while line 3 is refused: the report stays with 3.
  uploader.script[Smdr(3)] = {Outcome::Refused, "refused 3", [&] { select(5); }};
  // The line being sent is deleted, then accepted: nothing else may go.
  uploader.script[Smdr(4)] = {Outcome::Accepted, {}, [&] { remove(4); select(5); }};
  store->SetUploader(&uploader);

  store->SendData();

  EXPECT_EQ(Lines(*store), (Lines_{Smdr(3), Smdr(5)}));
  EXPECT_EQ(Reports(*store), (Lines_{"refused 3", ""}));
  EXPECT_EQ(store->FieldGetString("BACA"), Smdr(5));  // where the operator left the cursor
  EXPECT_EQ(DiskLines(), Lines(*store));
  EXPECT_EQ(DiskReports(), Reports(*store));
}

}  // namespace
}  // namespace kx::test
