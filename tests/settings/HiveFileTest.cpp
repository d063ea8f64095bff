// The hive file itself: its mode, failures to open it, and two processes
// writing it at once.
#include <gtest/gtest.h>
#include <sqlite3.h>

#include <cerrno>
#include <cstdlib>
#include <fstream>
#include <string>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include "Registry.h"
#include "SqliteHive.h"
#include "TempHome.h"

namespace kx {
namespace {

namespace fs = std::filesystem;

// Keeps the permission bits and the setuid, setgid and sticky bits, dropping the file-type bits.
// It gives 0 when stat fails, so a missing file never equals 0600.
mode_t ModeOf(const fs::path& path) {
  struct stat st {};
  return ::stat(path.c_str(), &st) == 0 ? (st.st_mode & 07777) : 0;
}

// Reads the whole file as raw bytes.
std::string Slurp(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// Each test gets a fresh TempHome, and HivePath names the hive file inside it.
class HiveFile : public ::testing::Test {
 protected:
  fs::path HivePath() const { return home.path() / SqliteHive::kFileName; }
  test::TempHome home;
};

TEST_F(HiveFile, IsCreatedForTheOwnerOnly) {
  // With umask 0, the 0600 the test expects must come from the code that creates the file, not
  // from the process mask clearing bits. The old mask is restored before the assertions, so a
  // failed assert does not leave umask at 0.
  const mode_t old = ::umask(0);
  Class_HKCU reg;
  const uint32_t rc = reg.WriteString("Setting", "TCPPassword", "secret");
  ::umask(old);
  ASSERT_EQ(rc, kRegSuccess);
  EXPECT_EQ(ModeOf(HivePath()), 0600u);
}

// The hive file folds ASCII letters only (the system's registry folds the
// others too): these are two different names.
TEST_F(HiveFile, OnlyAsciiLettersFold) {
  Class_HKCU reg;
  // Both names are single bytes outside ASCII. The second write must not overwrite the first
  // value.
  ASSERT_EQ(reg.WriteString("K", "\xC9", "upper"), kRegSuccess);
  ASSERT_EQ(reg.WriteString("K", "\xE9", "lower"), kRegSuccess);
  EXPECT_EQ(reg.GetString("K", "\xC9"), "upper");
}

// The empty 0644 file is tightened by a mere read, which finds no value and returns the default.
TEST_F(HiveFile, LooserModeIsTightenedOnFirstUse) {
  { std::ofstream touch(HivePath()); }
  ASSERT_EQ(::chmod(HivePath().c_str(), 0644), 0);
  Class_HKCU reg;
  EXPECT_EQ(reg.GetValueString("Setting", "Port", "none"), "none");
  EXPECT_EQ(ModeOf(HivePath()), 0600u);
}

TEST_F(HiveFile, SomethingElseNamedLikeTheHiveIsLeftAlone) {
  const std::string junk = std::string(4096, 'x');
  { std::ofstream(HivePath(), std::ios::binary) << junk; }
  int asked = 0;
  // The callback would allow two retries, but `asked` must stay 0: a file that is not a database
  // makes the call fail with kRegHiveCorrupt without asking. The file's bytes must also stay
  // untouched.
  Class_HKCU reg(std::make_shared<SqliteHive>([&](const ErrorRecord&) { return ++asked < 3; }));
  EXPECT_EQ(reg.WriteString("Setting", "Port", "COM1"), kRegHiveCorrupt);
  EXPECT_EQ(reg.GetValueString("Setting", "Port", "none"), "none");
  EXPECT_EQ(reg.LastError(), kRegHiveCorrupt);
  EXPECT_EQ(asked, 0);
  EXPECT_EQ(Slurp(HivePath()), junk);
}

// Root passes by directory permissions, so the per-user directory is made
// unreachable by a regular file standing where its parent should be.
class UnreachableHome : public HiveFile {
 protected:
  // Every path under the regular file fails with ENOTDIR.
  void SetUp() override {
    blocker = home.path() / "blocker";
    { std::ofstream touch(blocker); }
    ::setenv("KXPABX_HOME", (blocker / "home").c_str(), 1);
  }
  fs::path blocker;
};

TEST_F(UnreachableHome, RetryAfterTheOperatorFixedTheDirectory) {
  std::vector<ErrorRecord> asked;
  // The callback removes the blocker and allows a retry, so exactly one ask is expected. The retry
  // then creates the directories and a 0600 hive file.
  auto hive = std::make_shared<SqliteHive>([&](const ErrorRecord& error) {
    asked.push_back(error);
    fs::remove(blocker);
    return true;
  });
  Class_HKCU reg(hive);
  EXPECT_EQ(reg.WriteString("Setting", "Port", "COM4"), kRegSuccess);
  ASSERT_EQ(asked.size(), 1u);
  EXPECT_TRUE(asked[0].CanRetry);
  EXPECT_EQ(asked[0].OsCode, static_cast<uint32_t>(ENOTDIR));
  EXPECT_EQ(asked[0].SubCode, kSubCodeOpenFailed);
  EXPECT_EQ(reg.GetString("Setting", "Port"), "COM4");
  EXPECT_EQ(ModeOf(blocker / "home" / SqliteHive::kFileName), 0600u);
}

TEST_F(UnreachableHome, GivingUpFailsTheCall) {
  int asked = 0;
  // The callback always refuses. The write, the read and the enumeration each fail and ask once,
  // which makes the three asks.
  Class_HKCU reg(std::make_shared<SqliteHive>([&](const ErrorRecord&) {
    ++asked;
    return false;
  }));
  EXPECT_EQ(reg.WriteString("Setting", "Port", "COM4"), kRegHiveUnavailable);
  EXPECT_EQ(reg.GetValueString("Setting", "Port", "none"), "none");
  EXPECT_EQ(reg.LastError(), kRegHiveUnavailable);
  EXPECT_TRUE(reg.Get_Subkey_ValueNames("").empty());
  EXPECT_NE(reg.LastError(), kRegSuccess);
  EXPECT_EQ(asked, 3);
}

std::string IntegrityOf(const fs::path& path) {
  sqlite3* db = nullptr;
  std::string result = "cannot open";
  if (sqlite3_open_v2(path.c_str(), &db, SQLITE_OPEN_READONLY, nullptr) == SQLITE_OK) {
    sqlite3_stmt* stmt = nullptr;
    if (sqlite3_prepare_v2(db, "PRAGMA integrity_check", -1, &stmt, nullptr) == SQLITE_OK &&
        sqlite3_step(stmt) == SQLITE_ROW)
      result = reinterpret_cast<const char*>(sqlite3_column_text(stmt, 0));
    sqlite3_finalize(stmt);
  }
  sqlite3_close(db);
  return result;
}

// Each writer adds its own values and makes keys in a shared tree.
int WriteMany(const char* who, int count) {
  Class_HKCU reg;
  int failures = 0;
  for (int i = 0; i < count; ++i) {
    const std::string name = std::string(who) + "_" + std::to_string(i);
    if (reg.WriteString("Software\\Torvex\\Kx-PABX\\Setting", name, name + "-value") != kRegSuccess) ++failures;
    if (reg.WriteWord("Software\\Torvex\\Shared\\K" + std::to_string(i % 10), who, i) != kRegSuccess) ++failures;
  }
  return failures;
}

TEST_F(HiveFile, TwoProcessesWriteWithoutLoss) {
  constexpr int kCount = 60;
  // The pipe is a start signal that makes both processes write at about the same time.
  int go[2];
  ASSERT_EQ(::pipe(go), 0);
  const pid_t child = ::fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    ::close(go[1]);
    char byte;
    // A failed read of the start signal adds 100. The exit code is capped at 100 to fit the 8-bit
    // exit status, and _exit skips the test framework's exit handlers in the child.
    int failures = ::read(go[0], &byte, 1) == 1 ? 0 : 100;
    failures += WriteMany("Child", kCount);
    ::_exit(failures > 100 ? 100 : failures);
  }
  ::close(go[0]);
  ASSERT_EQ(::write(go[1], "g", 1), 1);
  ::close(go[1]);
  EXPECT_EQ(WriteMany("Parent", kCount), 0);
  int status = 0;
  ASSERT_EQ(::waitpid(child, &status, 0), child);
  ASSERT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), 0);

  Class_HKCU reg;
  // All 120 string values must be present, and every shared key must hold a value from each
  // writer.
  for (const char* who : {"Parent", "Child"}) {
    for (int i = 0; i < kCount; ++i) {
      const std::string name = std::string(who) + "_" + std::to_string(i);
      EXPECT_EQ(reg.GetString("Software\\Torvex\\Kx-PABX\\Setting", name), name + "-value");
    }
    for (int k = 0; k < 10; ++k)
      EXPECT_EQ(reg.GetWord("Software\\Torvex\\Shared\\K" + std::to_string(k), who) % 10, static_cast<uint32_t>(k));
  }
  EXPECT_EQ(reg.Get_Subkey_ValueNames("Software\\Torvex\\Shared").size(), 10u);
  // Exactly ten shared keys must exist, and the database must pass its integrity check.
  EXPECT_EQ(IntegrityOf(HivePath()), "ok");
}

}  // namespace
}  // namespace kx
