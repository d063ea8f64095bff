/*
 * Writes the error log. Small helpers turn record codes into names, OpenErrorLog appends to the
 * file with blank lines between records, and WriteLogRecord writes one record through a
 * SafeWriter. A record holds a header, the local time, the record fields or the message, the call
 * stack and the remarks. The helpers return views of static tables or of the system's error text,
 * and the public ...Text functions copy these into std::string for callers.
 */
#include "ErrorLog.h"

#include "ErrorSettings.h"

#include "ErrorsPlatform.h"

namespace kx {
namespace {

std::string_view YesNo(bool value) { return value ? "Yes" : "No"; }

// Code 0 means no OS error and gives an empty field. An error with no text gives "Unknown error".
std::string_view OsText(uint32_t code) {
  if (code == 0) return {};
  const char* text = OsErrorDescription(static_cast<int>(code));
  return text ? text : "Unknown error";
}

// Strips leading spaces only, not tabs.
std::string_view TrimLeft(std::string_view s) {
  while (!s.empty() && s.front() == ' ') s.remove_prefix(1);
  return s;
}

// Indexed by the generation code: 3 gives "Fatal signal", 0 gives an empty name, and 8 or more
// gives "Unknown error class".
std::string_view GenCodeName(uint32_t code) {
  static constexpr std::string_view kNames[] = {"",           "Unhandled exception", "Program terminated",
                                                "Fatal signal", "Qt fatal error",      "Open error",
                                                "Write error",  "Read error"};
  return code < std::size(kNames) ? kNames[code] : std::string_view("Unknown error class");
}

// Nine entries: 4 gives "String", and 9 or more gives "Unknown".
std::string_view ArgTypeNameView(uint32_t code) {
  static constexpr std::string_view kNames[] = {"",     "Integer", "Float",  "Logic", "String",
                                                "Date", "Pointer", "Object", "Array"};
  return code < std::size(kNames) ? kNames[code] : std::string_view("Unknown");
}

// The labels are padded to the same width, so the values line up in one column.
void WriteRecordFields(SafeWriter& out, const ErrorRecord& e) {
  out.Put("Argument         : ").Line(TrimLeft(e.Arg));
  out.Put("Argument Number  : ").Dec(e.ArgNum).Line();
  out.Put("Argument Type    : ").Line(ArgTypeNameView(e.ArgType));
  out.Put("Arg Type Required: ").Line(ArgTypeNameView(e.ArgTypeReq));
  out.Put("Call Func Sym    : ").Line(e.CallFuncSym);
  out.Put("Description      : ").Line(e.Description);
  out.Put("DOS Error        : ").Line(OsText(e.OsCode));
  out.Put("Sub Code         : ").Dec(e.SubCode).Line();
  out.Put("Sub Code Text    : ").Line(e.SubCodeText);
  out.Put("Sub System       : ").Line(e.SubSystem);
  out.Put("Generated Code   : ").Line(GenCodeName(e.GenCode));
  out.Put("Operation        : ").Line(e.Operation);
  out.Put("File Handle      : ").SignedDec(e.FileHandle).Line();
  out.Put("File Name        : ").Line(e.FileName);
  // The pointer is written twice, in hex and in decimal.
  out.Put("Func PTR         : ").Hex(e.FuncPtr, 16).Put("  ").Dec(e.FuncPtr).Line();
  out.Put("Func Symbol      : ").Line(e.FuncSym);
  out.Put("Maximum Size     : ").Dec(e.MaxSize).Line();
  out.Put("Method Self      : ").Line(e.MethodSelf);
}

}  // namespace

std::string GenCodeText(uint32_t genCode) { return std::string(GenCodeName(genCode)); }
std::string ArgTypeName(uint32_t argType) { return std::string(ArgTypeNameView(argType)); }
std::string OsErrorText(uint32_t osCode) { return std::string(OsText(osCode)); }

// A negative result from the open is returned as -1. The six bytes are three CR LF pairs, written
// only when earlier records exist, so a new file starts without blank lines.
int OpenErrorLog(const char* path) {
  int fd = OpenForAppend(path);
  if (fd < 0) return -1;
  if (FileSizeOf(fd) > 0) WriteAll(fd, "\r\n\r\n\r\n", 6);
  return fd;
}

// A failed open gives a UniqueFd holding -1, which the caller's test treats as no log.
UniqueFd MyErrorLog() { return UniqueFd(OpenErrorLog(ErrorLogPath().string().c_str())); }

void WriteLogRecord(SafeWriter& out, const ReportValues& values, const ErrorRecord* error,
                    std::string_view message, const StackFrame* frames, size_t frameCount, int64_t utcSeconds) {
  // The date is written as day/month/year, then the time. Each part is zero-padded to its width:
  // day 5 gives "05", and the year takes four digits.
  const LocalTime t = ToLocalTime(values, utcSeconds);
  out.Line("************************* ERROR *************************");
  out.Line(values.retBuild);
  out.Line(values.runtime);
  out.Put("Computer : ").Line(values.computer);
  out.Line(values.system);
  out.Dec(t.day, 2).Put('/').Dec(t.month, 2).Put('/').Dec(t.year, 4).Put(' ');
  out.Dec(t.hour, 2).Put(':').Dec(t.minute, 2).Put(':').Dec(t.second, 2).Line();
  out.Line();
  out.Line("Error message:");
  out.Line("--------------");
  // With neither a record nor a message, no error line is written at all.
  if (error)
    WriteRecordFields(out, *error);
  else if (!message.empty())
    out.Put("Error            : ").Line(message);
  // No data tables here: an empty alias and zeros.
  out.Put("Alias            : ").Put("").Put("   Recno: ").Dec(0).Put("   LastRec: ").Dec(0).Line();
  out.Line("Call Stack:");
  for (size_t i = 0; i < frameCount && frames[i].line != 0; ++i) {
    // The module name is padded to 30 columns so the function names line up.
    out.Put("   - ").Padded(frames[i].module, 30).Put(": ").Put(frames[i].function);
    out.Put(" (Line: ").Dec(static_cast<uint64_t>(frames[i].line)).Line(")");
  }
  // The retry counters exist only in a record, so a message-only report leaves them out.
  if (error) {
    out.Put("Can Default      : ").Line(YesNo(error->CanDefault));
    out.Put("Can Retry        : ").Line(YesNo(error->CanRetry));
    out.Put("Tries            : ").Dec(error->Tries).Line();
  }
  out.Put("Remarks          : ").Line(values.remark);
  out.Flush();
}

}  // namespace kx
