// Placeholder until the error report lands: prints the record and ends.
#include "ErrorRecord.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace kx {

bool MyErrorHandler(const ErrorRecord& error) {
  std::fprintf(stderr, "Kx-PABX error: %s %s (%u: %s)\n", error.Description.c_str(), error.FileName.c_str(),
               error.OsCode, std::strerror(static_cast<int>(error.OsCode)));
  std::exit(1);
}

ErrorRecord FileErrorRecord(const std::string& fileName, const std::string& operation, int osCode) {
  ErrorRecord e;
  e.SubCode = osCode == 30 ? kSubCodeWriteProtected : kSubCodeOpenFailed;
  e.CanRetry = true;
  e.OsCode = static_cast<uint32_t>(osCode);
  e.FileName = fileName;
  e.Operation = operation;
  e.Description = std::strerror(osCode);
  return e;
}

}  // namespace kx
