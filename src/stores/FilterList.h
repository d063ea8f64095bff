#pragma once
#include <string>
#include <string_view>
#include <vector>

namespace kx {

class basFilter;

// The reject list: fragments that drop a received line that contains any of
// them. Kept under the settings sub key "Filter" as "UserType" (1 once the
// operator has saved a list) and Filter_001 ... Filter_100.
using FilterList = std::vector<std::string>;

inline constexpr int kFilterMaxEntries = 100;

// The list as last saved, or the three defaults while none has been saved.
FilterList LoadFilterRead();

// Saves the non-blank rows of the table, trimmed, numbered without gaps;
// values beyond the list are deleted. Returns the list now in force.
FilterList SaveFilterRead(const basFilter& rows);

// Fills the table with the list, one row per entry.
void FillFilterRows(basFilter& rows, const FilterList& list);

// True when an entry occurs anywhere in the line, ignoring letter case.
// An empty entry matches nothing.
bool FilterRejects(const FilterList& list, std::string_view line);

// "Filter_" and the position with three digits.
std::string FilterValueName(int position);

}  // namespace kx
