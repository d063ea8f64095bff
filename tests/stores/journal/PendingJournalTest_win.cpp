// The journal of pending lines on Windows: bytes kept, order kept, and
// nothing lost when the process is ended without warning.
#include <gtest/gtest.h>

#include <windows.h>

#include <string>

#include "PendingJournal.h"
#include "TempHome.h"

namespace kx {
namespace {

std::vector<std::string> Lines(const PendingJournal& j) {
  std::vector<std::string> out;
  for (const auto& e : j.Load()) out.push_back(e.line);
  return out;
}

// Runs the child on the journal and returns its exit code.
DWORD RunChild(const std::filesystem::path& journal, int lines, int removed) {
  // Both paths are quoted so that spaces survive. The child's arguments are the journal, the count
  // of lines to add, and how many of them to remove grouped.
  std::wstring command = L"\"" + std::filesystem::path(KX_JOURNAL_CHILD).wstring() + L"\" \"" + journal.wstring() +
                         L"\" " + std::to_wstring(lines) + L" " + std::to_wstring(removed);
  STARTUPINFOW start{};
  start.cb = sizeof start;
  PROCESS_INFORMATION child{};
  // command.data() is passed because CreateProcessW may write into the command-line buffer. A
  // failed start returns 1000, a code the child never uses.
  if (!CreateProcessW(nullptr, command.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr, &start, &child))
    return 1000;
  // Only the process handle is needed, for the wait and the exit code.
  CloseHandle(child.hThread);
  DWORD code = 1001;
  // If the child is still running after 20 seconds, the code stays 1001.
  if (WaitForSingleObject(child.hProcess, 20000) == WAIT_OBJECT_0) GetExitCodeProcess(child.hProcess, &code);
  CloseHandle(child.hProcess);
  return code;
}

// This is the POSIX test without the id ordering and the file-mode checks.
TEST(PendingJournal, KeepsLinesInArrivalOrderAcrossReopen) {
  test::TempHome home;
  const std::string eightBit = std::string("12/05 \x8E\xFF ext\0 201", 18);
  {
    auto j = PendingJournal::Open(PendingJournal::DefaultPath());
    ASSERT_TRUE(j);
    int64_t a = 0, b = 0, c = 0;
    ASSERT_TRUE(j->Add("first line of the exchange", a));
    ASSERT_TRUE(j->Add(eightBit, b));
    ASSERT_TRUE(j->Add("third line of the exchange", c));
    ASSERT_TRUE(j->SetError(b, "31/05/2024 08:15:00\r\nrefused"));
    ASSERT_TRUE(j->Remove({a}));
  }
  auto j = PendingJournal::Open(PendingJournal::DefaultPath());
  ASSERT_TRUE(j);
  auto entries = j->Load();
  ASSERT_EQ(entries.size(), 2u);
  EXPECT_EQ(entries[0].line, eightBit);  // bytes unchanged, NUL included
  EXPECT_EQ(entries[0].lastError, "31/05/2024 08:15:00\r\nrefused");
  EXPECT_EQ(entries[1].line, "third line of the exchange");
}

TEST(PendingJournal, SurvivesTheProcessEndedRightAfterAdd) {
  test::TempHome home;
  const auto file = PendingJournal::DefaultPath();
  // 9 is the code the child passes to TerminateProcess, so it means every Add returned true before
  // the process ended.
  ASSERT_EQ(RunChild(file, 50, 0), 9u);
  auto j = PendingJournal::Open(file);
  ASSERT_TRUE(j);
  auto lines = Lines(*j);
  ASSERT_EQ(lines.size(), 50u);
  for (int i = 0; i < 50; ++i) EXPECT_EQ(lines[i], "line number " + std::to_string(i) + " of the burst");
}

TEST(PendingJournal, GroupedRemovalsHoldWhenTheProcessIsEnded) {
  test::TempHome home;
  const auto file = PendingJournal::DefaultPath();
  ASSERT_EQ(RunChild(file, 20, 15), 9u);
  // 20 added minus 15 removed leaves 5.
  EXPECT_EQ(PendingJournal::Open(file)->Count(), 5);
}

}  // namespace
}  // namespace kx
