#pragma once
#include <cerrno>
#include <cstdint>
#include <string>

namespace kx {

// Sub codes the handler acts on.
inline constexpr uint32_t kSubCodeOpenFailed = 1101;
inline constexpr uint32_t kSubCodeAssertion = 1053;
inline constexpr uint32_t kSubCodeWriteProtected = 2012;

// General error classes of this program (the record's GenCode).
inline constexpr uint32_t kGenCodeNone = 0;
inline constexpr uint32_t kGenCodeException = 1;  // an exception nobody caught
inline constexpr uint32_t kGenCodeTerminate = 2;  // std::terminate without an exception
inline constexpr uint32_t kGenCodeSignal = 3;     // a fatal signal
inline constexpr uint32_t kGenCodeQtFatal = 4;    // a fatal message of Qt
inline constexpr uint32_t kGenCodeOpen = 5;
inline constexpr uint32_t kGenCodeWrite = 6;
inline constexpr uint32_t kGenCodeRead = 7;

// Argument type codes (ArgType, ArgTypeReq).
inline constexpr uint32_t kArgTypeNone = 0;
inline constexpr uint32_t kArgTypeInteger = 1;
inline constexpr uint32_t kArgTypeFloat = 2;
inline constexpr uint32_t kArgTypeLogic = 3;
inline constexpr uint32_t kArgTypeString = 4;
inline constexpr uint32_t kArgTypeDate = 5;
inline constexpr uint32_t kArgTypePointer = 6;
inline constexpr uint32_t kArgTypeObject = 7;
inline constexpr uint32_t kArgTypeArray = 8;

// The description of one run-time failure handed to MyErrorHandler. Fields
// that C++ cannot know stay empty or zero.
struct ErrorRecord {
  uint32_t GenCode = 0;
  uint32_t SubCode = 0;
  std::string SubSystem;
  uint32_t OsCode = 0;  // errno
  bool CanDefault = false;
  bool CanRetry = false;
  std::string Operation;
  std::string Description;
  std::string FileName;
  uint32_t Tries = 0;
  intptr_t FileHandle = 0;
  std::string SubCodeText;
  std::string Arg;
  uint32_t ArgType = 0;
  uint32_t ArgTypeReq = 0;
  uint32_t ArgNum = 0;
  std::string FuncSym;
  uintptr_t FuncPtr = 0;
  std::string CallFuncSym;
  uint32_t MaxSize = 0;
  std::string MethodSelf;  // class name of the object whose method failed
};

// Standard texts of the codes: "Open error", "Segmentation fault" style.
std::string GenCodeText(uint32_t genCode);
std::string ArgTypeName(uint32_t argType);
// The system's text of an errno value; empty for 0.
std::string OsErrorText(uint32_t osCode);

// The one global handler. Returns true when the operator asked to try the
// failed operation again (only for records with CanRetry); otherwise the
// report is written and shown and the program ends, so it does not return.
bool MyErrorHandler(const ErrorRecord& error);

// Builds the record for a file the program could not open or write:
//  - EROFS (read-only file system): sub code 2012 with CanRetry, the
//    "Write protected" question;
//  - ESTALE, or EIO on a network file system: the description
//    "IN PAGE ERROR" (the network drive is gone), no retry;
//  - anything else: sub code 1101 with CanRetry, the "Open failed" question.
ErrorRecord FileErrorRecord(const std::string& fileName, const std::string& operation, int osCode);
// The same with the file system's kind given instead of looked up.
ErrorRecord FileErrorRecord(const std::string& fileName, const std::string& operation, int osCode,
                            bool onNetworkFileSystem);

// True when the file, or the nearest existing folder above it, lies on NFS,
// SMB/CIFS or another network file system.
bool IsOnNetworkFileSystem(const std::string& fileName);

// Runs `attempt` (which returns false and leaves errno set on failure) until
// it succeeds, asking the operator through MyErrorHandler after each failure.
// Returns true once it succeeded; an operator's No ends the program.
template <class Attempt>
bool RetryFileOperation(const std::string& fileName, const std::string& operation, Attempt&& attempt) {
  for (uint32_t tries = 1;; ++tries) {
    if (attempt()) return true;
    ErrorRecord record = FileErrorRecord(fileName, operation, errno);
    record.Tries = tries;
    if (!MyErrorHandler(record)) return false;
  }
}

}  // namespace kx
