#pragma once
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace kx::demo {

// One finished call as the demo exchange prints it and the demo server
// reads it back.
struct CallRecord {
  int year = 2000, month = 1, day = 1;  // four-digit year
  int hour = 0, minute = 0;             // 24-hour clock
  std::string ext;                      // extension that made the call
  std::string line;                     // exchange line (CO) it went out on
  std::string number;                   // dialled number
  int durationSeconds = 0;
  int64_t cost = 0;  // rupiah
};

// The exchange's page header and the rule under it.
std::string PageHeader();
std::string SeparatorLine();

// "31/05/24 08:15AM 201   01  0215551234    ...  00:01'05"     1250"
std::string FormatCallLine(const CallRecord& call);

// Reads a call line back; on failure `why` says what did not fit.
std::optional<CallRecord> ParseCallLine(std::string_view line, std::string& why);

// 00:01'05" for 65 seconds.
std::string DurationText(int seconds);

// The kind of call by its dialled number, as a Jakarta site names it:
// "Internasional", "Seluler", "Interlokal" or "Lokal".
std::string Description(const std::string& number);

}  // namespace kx::demo
