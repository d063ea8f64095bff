// How lines enter the received-line store and survive restarts and crashes.
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include "ReadStoreFixture.h"

namespace kx::test {
namespace {

using Lines_ = std::vector<std::string>;

// Writes one line per event, as a headless run would print them.
class EventLog : public PendingLineObserver {
 public:
  void LineQueued(const std::string& line, bool held) override {
    events.push_back((held ? "held " : "queued ") + line);
  }
  void UploadAccepted(const std::string& line) override { events.push_back("accepted " + line); }
  void UploadFailed(const std::string& line, const std::string& report) override {
    events.push_back("failed " + line + ": " + report);
  }
  void PassEnded(int pending) override { events.push_back("pending " + std::to_string(pending)); }
  Lines_ events;
};

TEST_F(ReadStoreTest, LinesArrivingDuringAPassAreJournaledAndAppendedAfterIt) {
  auto store = OpenStore();
  EventLog log;
  store->SetObserver(&log);
  store->AcceptLine(Smdr(1));  // no uploader yet: stays pending
  store->SetUploader(&uploader);
  uploader.fallback = {Outcome::Refused, "refused", {}};
  uploader.script[Smdr(3)] = {Outcome::Accepted, {}, {}};
  uploader.script[Smdr(2)] = {Outcome::Accepted, {}, [&] {
                                store->AcceptLine(Smdr(3));
                                store->AcceptLine(Smdr(4));
                                EXPECT_EQ(Lines(*store), (Lines_{Smdr(1), Smdr(2)}));
                                EXPECT_EQ(store->PendingCount(), 4);
                                EXPECT_EQ(DiskLines(), (Lines_{Smdr(1), Smdr(2), Smdr(3), Smdr(4)}));
                              }};

  store->AcceptLine(Smdr(2));

  // A further pass took the held lines, in arrival order; the line already
  // offered in this period is left to the retry timer.
  EXPECT_EQ(uploader.tried, (Lines_{Smdr(1), Smdr(2), Smdr(3), Smdr(4)}));
  EXPECT_EQ(Lines(*store), (Lines_{Smdr(1), Smdr(4)}));
  EXPECT_EQ(DiskLines(), Lines(*store));
  EXPECT_EQ(log.events, (Lines_{"queued " + Smdr(1), "pending 1", "queued " + Smdr(2),
                                "failed " + Smdr(1) + ": refused", "held " + Smdr(3), "held " + Smdr(4),
                                "accepted " + Smdr(2), "accepted " + Smdr(3),
                                "failed " + Smdr(4) + ": refused", "pending 2"}));
}

TEST_F(ReadStoreTest, PendingLinesComeBackAtStartInTheirOrder) {
  {
    auto journal = PendingJournal::Open(PendingJournal::DefaultPath());
    int64_t id = 0;
    for (int i = 1; i <= 3; ++i) ASSERT_TRUE(journal->Add(Smdr(i), id));
    ASSERT_TRUE(journal->SetError(id - 1, "31/05/2024 08:15:00\r\nrefused"));
  }
  {
    auto store = OpenStore();
    EXPECT_EQ(Lines(*store), (Lines_{Smdr(1), Smdr(2), Smdr(3)}));
    EXPECT_EQ(Reports(*store), (Lines_{"", "31/05/2024 08:15:00\r\nrefused", ""}));
    // Deletes reach the disk, one record or several at once; new lines go
    // behind the rest.
    store->AcceptLine(Smdr(4));
    store->AcceptLine(Smdr(5));
    ASSERT_TRUE(store->GoTo(1));
    ASSERT_TRUE(store->Delete());
    ASSERT_EQ(store->DeleteIds({store->RecordId(2), store->RecordId(4)}), 2);
  }
  auto store = OpenStore();
  EXPECT_EQ(Lines(*store), (Lines_{Smdr(2), Smdr(4)}));
  EXPECT_EQ(Reports(*store), (Lines_{"31/05/2024 08:15:00\r\nrefused", ""}));
}

// A run killed in the middle of a pass, with a line accepted, one refused,
// one being sent and two held, leaves every unaccepted line once, in order.
TEST_F(ReadStoreTest, AKilledRunLosesNoLineAndRepeatsNone) {
  pid_t child = ::fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    auto store = std::make_unique<basRead>(PendingJournal::Open(PendingJournal::DefaultPath()));
    for (int i = 1; i <= 5; ++i) store->AcceptLine(Smdr(i));
    uploader.script[Smdr(1)] = {Outcome::Accepted, {}, {}};
    uploader.script[Smdr(2)] = {Outcome::Refused, "refused 2", {}};
    uploader.script[Smdr(3)] = {Outcome::Accepted, {}, [&] {
                                  store->AcceptLine(Smdr(6));
                                  store->AcceptLine(Smdr(7));
                                  ::kill(::getpid(), SIGKILL);
                                }};
    store->SetUploader(&uploader);
    store->SendData();
    ::_exit(3);
  }
  int status = 0;
  ASSERT_EQ(::waitpid(child, &status, 0), child);
  ASSERT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL) << status;

  auto store = OpenStore();
  EXPECT_EQ(Lines(*store), (Lines_{Smdr(2), Smdr(3), Smdr(4), Smdr(5), Smdr(6), Smdr(7)}));
  EXPECT_EQ(Reports(*store), (Lines_{"refused 2", "", "", "", "", ""}));
}

}  // namespace
}  // namespace kx::test
