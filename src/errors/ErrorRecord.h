#pragma once
#include <cstdint>
#include <string>

namespace kx {

// Sub codes the handler acts on.
inline constexpr uint32_t kSubCodeOpenFailed = 1101;
inline constexpr uint32_t kSubCodeAssertion = 1053;
inline constexpr uint32_t kSubCodeWriteProtected = 2012;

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
};

// The one global handler. Returns true when the operator asked to try the
// failed operation again (only for records with CanRetry); otherwise the
// report is written and shown and the program ends, so it does not return.
bool MyErrorHandler(const ErrorRecord& error);

// Builds the record for a per-user file the program could not open or write:
// errno 30 (read-only file system) gives sub code 2012, EIO on a network file
// system the "IN PAGE ERROR" description, anything else sub code 1101; all
// with CanRetry. Callers loop: while (!open()) if (!MyErrorHandler(rec)) ...
ErrorRecord FileErrorRecord(const std::string& fileName, const std::string& operation, int osCode);

}  // namespace kx
