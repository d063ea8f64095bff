// The refusal to run from a network file system: which file systems count
// as network, the verdict for each answer of the probe, and the real probe.
#include <gtest/gtest.h>

#include <filesystem>

#include "Process.h"
#include "ProgramLocation.h"
#include "TempHome.h"

namespace kx {
namespace {

// Names are matched whole, so a prefix or substring match would fail the second loop: near misses
// such as fuse.sshfsx, nfsd, plain fuse and the empty type must stay local.
TEST(ProgramLocation, NetworkFileSystemsAreTold) {
  for (const char* type : {"nfs", "nfs4", "cifs", "smb3", "smbfs", "afs", "ceph", "fuse.sshfs", "fuse.rclone"})
    EXPECT_TRUE(IsNetworkFileSystem(type)) << type;
  for (const char* type : {"ext4", "xfs", "btrfs", "tmpfs", "overlay", "fuseblk", "fuse", "fuse.ntfs-3g",
                           "fuse.sshfsx", "nfsd", "9p", ""})
    EXPECT_FALSE(IsNetworkFileSystem(type)) << type;
}

class ProgramLocationVerdict : public ::testing::Test {
 protected:
  // Replaces the real probe with one that gives the same answer for every directory and records
  // the directory it was asked about in asked.
  void Probe(FileSystemInfo answer) {
    SetFileSystemProbe([answer, this](const std::filesystem::path& dir) {
      asked = dir;
      return answer;
    });
  }
  // The warning for an undetermined drive must name the program, and this is the name it is
  // checked against.
  void SetUp() override { ApplicationNameSet("Kx-PABX"); }
  // An empty function is passed so the canned answer does not carry over into other tests.
  void TearDown() override { SetFileSystemProbe({}); }
  std::filesystem::path asked;
};

TEST_F(ProgramLocationVerdict, NetworkIsRefusedWithTheExactText) {
  Probe({FileSystemInfo::Status::Known, "nfs4"});
  const LocationVerdict v = CheckProgramLocation("/net/server/kx");
  EXPECT_EQ(asked, "/net/server/kx");
  EXPECT_FALSE(v.allowed);
  // Compared whole, CRLF line ends and the blank line included.
  EXPECT_EQ(v.message,
            "Aplikasi ini tidak boleh dijalankan langsung melalui Network,\r\n"
            "Anda mesti menginstall aplikasi ini pada Local Drive, dan menjalankannya dari Local Drive,\r\n"
            "kemudian baru boleh buka data melalui Network\r\n\r\n"
            "Bagaimana cara membuka data melalui Network, dapat anda baca melalui Help/Bantuan!");
}

TEST_F(ProgramLocationVerdict, LocalRunsQuietlyAndUnknownRunsWithAWarning) {
  Probe({FileSystemInfo::Status::Known, "ext4"});
  EXPECT_TRUE(CheckProgramLocation("/opt/kx").allowed);
  EXPECT_EQ(CheckProgramLocation("/opt/kx").message, "");

  // Only a known network type refuses; an undetermined or missing root still lets the program run,
  // with a warning whose first line tells which case it was.
  Probe({FileSystemInfo::Status::Undetermined, ""});
  LocationVerdict v = CheckProgramLocation("/opt/kx");
  EXPECT_TRUE(v.allowed);
  EXPECT_EQ(v.message.rfind("Drive cannot be determined !\r\n", 0), 0u) << v.message;
  EXPECT_NE(v.message.find("Kx-PABX"), std::string::npos) << "the programmer block names the program";

  Probe({FileSystemInfo::Status::NoRoot, ""});
  v = CheckProgramLocation("/opt/kx");
  EXPECT_TRUE(v.allowed);
  EXPECT_EQ(v.message.rfind("The root path is invalid or does not exist !\r\n", 0), 0u) << v.message;
}

TEST(ProgramLocationProbe, RealDirectoriesAreFoundInTheMountTable) {
  test::TempHome home;
  // The blank in the name checks that the probe copes with a space in the path.
  const std::filesystem::path dir = home.path() / "dir with blank";
  std::filesystem::create_directories(dir);
  const FileSystemInfo here = ProbeFileSystem(dir);
  EXPECT_EQ(here.status, FileSystemInfo::Status::Known);
  EXPECT_FALSE(here.type.empty());
  EXPECT_FALSE(IsNetworkFileSystem(here.type)) << here.type;

  EXPECT_EQ(ProbeFileSystem("/proc/self").type, "proc");
  // A path that does not exist yields NoRoot rather than Undetermined.
  EXPECT_EQ(ProbeFileSystem(home.path() / "missing").status, FileSystemInfo::Status::NoRoot);
}

}  // namespace
}  // namespace kx
