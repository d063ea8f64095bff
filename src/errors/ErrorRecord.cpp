#include "ErrorRecord.h"

#include <filesystem>
#include <sys/vfs.h>

namespace kx {
namespace {

// f_type values of the network file systems (see statfs(2)).
constexpr long kNetworkMagics[] = {
    0x6969,               // NFS
    0x517B,               // SMB
    0xFF534D42,           // CIFS
    0xFE534D42,           // SMB2
    0x01021997,           // 9P (v9fs)
    0x65735546,           // FUSE (sshfs and the like)
    0x00C36400,           // Ceph
    0x47504653,           // GPFS
    0x5346414F,           // AFS
};

}  // namespace

bool IsOnNetworkFileSystem(const std::string& fileName) {
  std::filesystem::path path = fileName.empty() ? "." : fileName;
  for (;;) {
    struct statfs fs {};
    if (::statfs(path.c_str(), &fs) == 0) {
      for (long magic : kNetworkMagics)
        if (static_cast<long>(fs.f_type) == magic) return true;
      return false;
    }
    if (!path.has_relative_path() || path.parent_path() == path) return false;
    path = path.has_parent_path() ? path.parent_path() : std::filesystem::path(".");
  }
}

ErrorRecord FileErrorRecord(const std::string& fileName, const std::string& operation, int osCode) {
  const bool network = (osCode == EIO || osCode == ESTALE) && IsOnNetworkFileSystem(fileName);
  return FileErrorRecord(fileName, operation, osCode, network);
}

ErrorRecord FileErrorRecord(const std::string& fileName, const std::string& operation, int osCode,
                            bool onNetworkFileSystem) {
  ErrorRecord e;
  e.OsCode = static_cast<uint32_t>(osCode);
  e.FileName = fileName;
  e.Operation = operation;
  e.SubSystem = "file";
  e.Description = OsErrorText(e.OsCode);
  if (osCode == ESTALE || (osCode == EIO && onNetworkFileSystem)) {
    // The network drive went away under the program: nothing to retry.
    e.GenCode = kGenCodeRead;
    e.Description = "IN PAGE ERROR";
    return e;
  }
  e.CanRetry = true;
  if (osCode == EROFS) {
    e.GenCode = kGenCodeWrite;
    e.SubCode = kSubCodeWriteProtected;
  } else {
    e.GenCode = kGenCodeOpen;
    e.SubCode = kSubCodeOpenFailed;
  }
  return e;
}

}  // namespace kx
