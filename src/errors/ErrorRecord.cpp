/*
 * Turns a failed file operation's errno into an ErrorRecord. The three-argument form looks up the
 * file system only when the code makes it matter, and the four-argument form picks one of three
 * outcomes.
 */
#include "ErrorRecord.h"

#include "ErrorsPlatform.h"

namespace kx {

ErrorRecord FileErrorRecord(const std::string& fileName, const std::string& operation, int osCode) {
  const bool network = (osCode == EIO || osCode == kEstale) && IsOnNetworkFileSystem(fileName);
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
  // kEstale always lands here, but EIO does so only with the network flag. So EIO on a local disk
  // falls through to the retryable open-failed case.
  if (osCode == kEstale || (osCode == EIO && onNetworkFileSystem)) {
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
