// Feeds arbitrary bytes to the reader; whatever it accepts must be written as
// pure ASCII that reads back to the same tree, in both layouts.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "JSONParser.h"

namespace {

void Fail(const char* what, const std::string& detail) {
  std::fprintf(stderr, "%s\n%s\n", what, detail.substr(0, 2000).c_str());
  std::abort();
}

bool PureAscii(const std::string& text) {
  for (unsigned char c : text)
    if ((c < 32 || c > 126) && c != '\r' && c != '\n') return false;
  return true;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string input(reinterpret_cast<const char*>(data), size);
  kx::JSONParser parser;
  if (!parser.LoadFromString(input)) {
    if (parser.cErrMsg.empty()) Fail("failure without a report", input);
    // What was read before the fault must still be writable.
    parser.SaveToString(false);
    return 0;
  }
  if (!parser.cErrMsg.empty()) Fail("success with a report", parser.cErrMsg);

  const std::string once = parser.SaveToString(false);
  if (!PureAscii(once)) Fail("writer output is not pure ASCII", once);
  kx::JSONParser again;
  if (!again.LoadFromString(once)) Fail("written text does not read back", again.cErrMsg + "\n" + once);
  if (again.SaveToString(false) != once) Fail("reading back changed the tree", once);

  parser.lEscapeSlashesOnOutput = true;
  const std::string formatted = parser.SaveToString(true);
  if (!PureAscii(formatted)) Fail("formatted output is not pure ASCII", formatted);
  kx::JSONParser third;
  if (!third.LoadFromString(formatted)) Fail("formatted text does not read back", third.cErrMsg + "\n" + formatted);
  if (third.SaveToString(false) != once) Fail("formatted text reads back differently", formatted);
  return 0;
}
