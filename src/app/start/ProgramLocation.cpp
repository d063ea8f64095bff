/*
 * Decides whether the program is running from a network file system. It finds the mount that holds
 * the program's directory in /proc/self/mountinfo and checks that mount's type against known
 * network clients. CheckProgramLocation turns the probe's answer into a verdict whose flag is
 * false only for a network type, which comes with kNetworkRefusal. A directory that cannot be
 * resolved yields a message and call stack with the flag still true. SetFileSystemProbe can
 * install a replacement that ProbeFileSystem calls instead of reading the mount table.
 */
#include "ProgramLocation.h"

#include <array>
#include <fstream>
#include <sstream>
#include <string_view>
#include <system_error>

#include "CallStack.h"

namespace kx {

const char kNetworkRefusal[] =
    "Aplikasi ini tidak boleh dijalankan langsung melalui Network,\r\n"
    "Anda mesti menginstall aplikasi ini pada Local Drive, dan menjalankannya dari Local Drive,\r\n"
    "kemudian baru boleh buka data melalui Network\r\n"
    "\r\n"
    "Bagaimana cara membuka data melalui Network, dapat anda baca melalui Help/Bantuan!";

namespace {

// A function-local static, so the replaceable probe exists on first use; while it is empty, the
// real mount table is read.
FileSystemProbe& Probe() {
  static FileSystemProbe probe;
  return probe;
}

// Mount points escape blanks, tabs, newlines and backslashes as \ooo.
std::string Unescape(std::string_view field) {
  std::string out;
  for (size_t i = 0; i < field.size(); ++i) {
    if (field[i] == '\\' && i + 3 < field.size() &&
        field.substr(i + 1, 3).find_first_not_of("01234567") == std::string_view::npos) {
      // Three octal digits make one byte: "\040" gives 0*64 + 4*8 + 0 = 32, a blank.
      out += static_cast<char>((field[i + 1] - '0') * 64 + (field[i + 2] - '0') * 8 + (field[i + 3] - '0'));
      i += 3;
    } else {
      out += field[i];
    }
  }
  return out;
}

// True when `mountPoint` is `dir` or one of its parents.
bool Holds(const std::string& mountPoint, const std::string& dir) {
  // The root holds every path.
  if (mountPoint == "/") return true;
  // The '/' check keeps "/mnt/da" from counting as a parent of "/mnt/data".
  return dir.compare(0, mountPoint.size(), mountPoint) == 0 &&
         (dir.size() == mountPoint.size() || dir[mountPoint.size()] == '/');
}

FileSystemInfo RealProbe(const std::filesystem::path& dir) {
  std::error_code ec;
  // canonical resolves symbolic links and "..", so the path compares with mount points as the
  // kernel lists them.
  const std::filesystem::path real = std::filesystem::canonical(dir, ec);
  if (ec) {
    // A missing path or a non-directory component counts as NoRoot, and any other failure as
    // Undetermined.
    const bool missing = ec == std::errc::no_such_file_or_directory || ec == std::errc::not_a_directory;
    return {missing ? FileSystemInfo::Status::NoRoot : FileSystemInfo::Status::Undetermined, {}};
  }
  std::ifstream table("/proc/self/mountinfo");
  if (!table) return {};
  // id parent major:minor root mount-point options [optional...] - type source super-options
  FileSystemInfo best;
  size_t bestLength = 0;
  std::string line;
  while (std::getline(table, line)) {
    std::istringstream fields(line);
    std::string skip, mountPoint;
    // The mount point is the fifth field; the type comes after the " - " separator because the
    // optional fields before it vary in number.
    fields >> skip >> skip >> skip >> skip >> mountPoint;
    const size_t dash = line.find(" - ");
    if (mountPoint.empty() || dash == std::string::npos) continue;
    std::istringstream tail(line.substr(dash + 3));
    std::string type;
    tail >> type;
    mountPoint = Unescape(mountPoint);
    // Later lines of the same point are mounts on top: they win.
    if (Holds(mountPoint, real.string()) && mountPoint.size() >= bestLength) {
      bestLength = mountPoint.size();
      best = {FileSystemInfo::Status::Known, type};
    }
  }
  return best;
}

}  // namespace

FileSystemInfo ProbeFileSystem(const std::filesystem::path& dir) {
  return Probe() ? Probe()(dir) : RealProbe(dir);
}

FileSystemProbe SetFileSystemProbe(FileSystemProbe probe) {
  // The previous probe is returned so that a caller can put it back.
  FileSystemProbe before = std::move(Probe());
  Probe() = std::move(probe);
  return before;
}

bool IsNetworkFileSystem(const std::string& type) {
  // Kernel clients of network file systems.
  static constexpr std::array<std::string_view, 15> kKernel = {
      "nfs",  "nfs4", "cifs",      "smb3",   "smbfs", "ncpfs",   "ncp",    "afs",
      "coda", "ceph", "glusterfs", "lustre", "davfs", "orangefs", "pvfs2"};
  // FUSE clients show as "fuse.<program>".
  static constexpr std::array<std::string_view, 14> kFuse = {
      "sshfs",   "rclone",   "s3fs",   "gcsfuse",    "glusterfs", "ceph-fuse", "curlftpfs",
      "davfs2",  "smbnetfs", "juicefs", "mfs",       "gvfsd-fuse", "sftpfs",   "httpfs2"};
  const std::string_view name(type);
  for (std::string_view k : kKernel)
    if (name == k) return true;
  constexpr std::string_view kFusePrefix = "fuse.";
  // "fuse.sshfs" yields "sshfs" and matches, while a bare "fuse" or "fuse.unknown" does not.
  if (name.substr(0, kFusePrefix.size()) == kFusePrefix) {
    const std::string_view program = name.substr(kFusePrefix.size());
    for (std::string_view f : kFuse)
      if (program == f) return true;
  }
  return false;
}

LocationVerdict CheckProgramLocation(const std::filesystem::path& programDir) {
  const FileSystemInfo fs = ProbeFileSystem(programDir);
  switch (fs.status) {
    case FileSystemInfo::Status::Undetermined:
      // A directory whose file system cannot be determined does not stop the start; the verdict
      // only carries the message.
      return {true, "Drive cannot be determined !\r\n\r\n" + CallStackEx(1)};
    case FileSystemInfo::Status::NoRoot:
      return {true, "The root path is invalid or does not exist !\r\n\r\n" + CallStackEx(1)};
    case FileSystemInfo::Status::Known:
      if (IsNetworkFileSystem(fs.type)) return {false, kNetworkRefusal};
      return {true, {}};
  }
  // Reached only when the status holds none of the three listed values.
  return {true, {}};
}

}  // namespace kx
