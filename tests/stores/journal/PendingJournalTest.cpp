/*
 * These tests check the file journal of pending lines. Added lines get rising ids that are never
 * reused, keep their bytes and their order, and survive both reopening and a SIGKILL of a forked
 * child. Removals made with RemoveGrouped are committed at once, but they are counted by Unflushed
 * until a Flush, an Add, or a removal made later than kGroupAge clears the count. Each test makes
 * its own TempHome before it opens DefaultPath.
 */
#include "PendingJournal.h"

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <thread>

#include "TempHome.h"

namespace kx {
namespace {

std::vector<std::string> Lines(const PendingJournal& j) {
  std::vector<std::string> out;
  for (const auto& e : j.Load()) out.push_back(e.line);
  return out;
}

TEST(PendingJournal, KeepsLinesInArrivalOrderAcrossReopen) {
  test::TempHome home;
  // The explicit length keeps the embedded NUL and the bytes after it, which the C-string
  // constructor would cut off.
  const std::string eightBit = std::string("12/05 \x8E\xFF ext\0 201", 18);
  {
    auto j = PendingJournal::Open(PendingJournal::DefaultPath());
    ASSERT_TRUE(j);
    int64_t a = 0, b = 0, c = 0;
    ASSERT_TRUE(j->Add("first line of the exchange", a));
    ASSERT_TRUE(j->Add(eightBit, b));
    ASSERT_TRUE(j->Add("third line of the exchange", c));
    EXPECT_LT(a, b);
    EXPECT_LT(b, c);
    ASSERT_TRUE(j->SetError(b, "31/05/2024 08:15:00\r\nrefused"));
    ASSERT_TRUE(j->Remove({a}));
  }
  auto j = PendingJournal::Open(PendingJournal::DefaultPath());
  ASSERT_TRUE(j);
  auto entries = j->Load();
  // Line a is removed; b and c remain in the order they were added.
  ASSERT_EQ(entries.size(), 2u);
  EXPECT_EQ(entries[0].line, eightBit);  // bytes unchanged, NUL included
  EXPECT_EQ(entries[0].lastError, "31/05/2024 08:15:00\r\nrefused");
  EXPECT_EQ(entries[1].line, "third line of the exchange");
  EXPECT_EQ(entries[1].lastError, "");

  struct stat st {};
  ASSERT_EQ(::stat(PendingJournal::DefaultPath().c_str(), &st), 0);
  // Only the owner may read and write the file.
  EXPECT_EQ(st.st_mode & 0777, 0600u);
}

TEST(PendingJournal, IdsAreNeverReusedAfterRemoval) {
  test::TempHome home;
  auto j = PendingJournal::Open(PendingJournal::DefaultPath());
  int64_t a = 0, b = 0;
  ASSERT_TRUE(j->Add("a line that is long enough", a));
  ASSERT_TRUE(j->Remove({a}));
  ASSERT_TRUE(j->Add("another line, long enough", b));
  // Even though a's row is gone, the next id is still higher.
  EXPECT_GT(b, a);
}

TEST(PendingJournal, SurvivesKillRightAfterAdd) {
  test::TempHome home;
  // The child adds lines and then kills itself with SIGKILL, so no destructors or exit handlers
  // run; each Add must already be durable when it returns. If an Add fails, _exit(2) makes
  // WIFSIGNALED false in the parent.
  pid_t child = ::fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    auto j = PendingJournal::Open(PendingJournal::DefaultPath());
    for (int i = 0; i < 50; ++i) {
      int64_t id = 0;
      if (!j->Add("line number " + std::to_string(i) + " of the burst", id)) ::_exit(2);
    }
    ::kill(::getpid(), SIGKILL);
  }
  int status = 0;
  ASSERT_EQ(::waitpid(child, &status, 0), child);
  ASSERT_TRUE(WIFSIGNALED(status));
  auto j = PendingJournal::Open(PendingJournal::DefaultPath());
  auto lines = Lines(*j);
  ASSERT_EQ(lines.size(), 50u);
  for (int i = 0; i < 50; ++i) EXPECT_EQ(lines[i], "line number " + std::to_string(i) + " of the burst");
}

// Removals of uploaded lines share their disk flush: some wait for it, never
// a whole group, never one from long ago, none after a flush or any other
// write; each is committed at once, for another connection to see.
TEST(PendingJournal, GroupedRemovalsWaitForAFlushNeverAWholeGroup) {
  test::TempHome home;
  auto j = PendingJournal::Open(PendingJournal::DefaultPath());
  constexpr int kGroup = PendingJournal::kGroupLines;
  std::vector<int64_t> ids(3 * kGroup);
  for (auto& id : ids) ASSERT_TRUE(j->Add("a line that is long enough", id));

  int most = 0;
  // Two groups' worth of removals; most records the largest count that was waiting at any one
  // time.
  for (int i = 0; i < 2 * kGroup; ++i) {
    ASSERT_TRUE(j->RemoveGrouped(ids[i]));
    most = std::max(most, j->Unflushed());
  }
  EXPECT_GT(most, 1);
  EXPECT_LT(most, kGroup);
  // A fresh connection already sees 3k - 2k = k rows, so removals count before they are flushed.
  EXPECT_EQ(PendingJournal::Open(PendingJournal::DefaultPath())->Count(), kGroup);

  ASSERT_TRUE(j->Flush());
  EXPECT_EQ(j->Unflushed(), 0);
  ASSERT_TRUE(j->RemoveGrouped(ids[2 * kGroup]));
  EXPECT_EQ(j->Unflushed(), 1);
  int64_t another = 0;
  ASSERT_TRUE(j->Add("one more line, long enough", another));
  // An Add flushes the removals that were waiting.
  EXPECT_EQ(j->Unflushed(), 0);
  ASSERT_TRUE(j->RemoveGrouped(ids[2 * kGroup + 1]));
  std::this_thread::sleep_for(PendingJournal::kGroupAge + std::chrono::milliseconds(10));
  ASSERT_TRUE(j->RemoveGrouped(ids[2 * kGroup + 2]));
  // The removal that arrives after kGroupAge flushes the older one together with itself.
  EXPECT_EQ(j->Unflushed(), 0) << "a removal waited longer than the group's age";
}

TEST(PendingJournal, GroupedRemovalsHoldWhenTheProcessIsKilled) {
  test::TempHome home;
  pid_t child = ::fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    auto j = PendingJournal::Open(PendingJournal::DefaultPath());
    std::vector<int64_t> ids(20);
    for (auto& id : ids)
      if (!j->Add("a line that is long enough", id)) ::_exit(2);
    for (int i = 0; i < 15; ++i)
      if (!j->RemoveGrouped(ids[i])) ::_exit(2);
    // Exit code 3 makes WIFSIGNALED fail in the parent, rather than the test passing without
    // proving anything.
    if (j->Unflushed() == 0) ::_exit(3);  // nothing left to prove
    ::kill(::getpid(), SIGKILL);
  }
  int status = 0;
  ASSERT_EQ(::waitpid(child, &status, 0), child);
  ASSERT_TRUE(WIFSIGNALED(status)) << status;
  // 20 added minus 15 removed leaves 5.
  EXPECT_EQ(PendingJournal::Open(PendingJournal::DefaultPath())->Count(), 5);
}

}  // namespace
}  // namespace kx
