#pragma once
#include <filesystem>
#include <functional>
#include <string>

namespace kx {

// The file system a directory lives on, as far as start-up cares.
struct FileSystemInfo {
  enum class Status {
    Known,         // `type` names it
    Undetermined,  // the system could not tell
    NoRoot,        // the directory does not exist
  };
  Status status = Status::Undetermined;
  std::string type;  // as the mount table names it: "ext4", "nfs4", "fuse.sshfs"
};

using FileSystemProbe = std::function<FileSystemInfo(const std::filesystem::path& dir)>;

// Looks the directory up in the mount table (the longest mount point that
// holds it).
FileSystemInfo ProbeFileSystem(const std::filesystem::path& dir);

// Replaces the probe (tests: no network mount exists where they run); an
// empty probe restores the real one. Returns the probe installed before.
FileSystemProbe SetFileSystemProbe(FileSystemProbe probe);

// True for file systems whose files come over the network: NFS, SMB/CIFS,
// AFS and the like, and FUSE network mounts such as sshfs.
bool IsNetworkFileSystem(const std::string& type);

// The verdict on the directory the program runs from: refused when it is on
// a network file system. `message` is what the operator must be shown
// (empty when nothing): the refusal, or a warning when the file system
// could not be told, after which start-up goes on.
struct LocationVerdict {
  bool allowed = true;
  std::string message;
};
LocationVerdict CheckProgramLocation(const std::filesystem::path& programDir);

// The refusal, with its CR LF line breaks.
extern const char kNetworkRefusal[];

}  // namespace kx
