/*
 * Keeps the reject list in the settings under Filter: loading gives three defaults until a save
 * has set UserType to 1, saving takes the dialog table's non-blank rows, and FilterRejects tests a
 * received line against every entry.
 */
#include "FilterList.h"

#include <cstdio>

#include "ByteText.h"
#include "KxReg.h"
#include "basFilter.h"

namespace kx {
namespace {

constexpr const char* kKey = "Filter";
constexpr const char* kUserType = "UserType";

}  // namespace

std::string FilterValueName(int position) {
  char name[16];
  // Pads to three digits, so position 7 gives Filter_007; 16 bytes hold any name up to position
  // 100.
  std::snprintf(name, sizeof name, "Filter_%03d", position);
  return name;
}

FilterList LoadFilterRead() {
  FilterList list;
  if (KxRegGetWordEx(kKey, kUserType, 0) == 1) {
    // The first missing or empty value ends the list.
    for (int n = 1; n <= kFilterMaxEntries; ++n) {
      std::string entry = KxRegGetStringEx(kKey, FilterValueName(n), "");
      if (entry.empty()) break;
      list.push_back(std::move(entry));
    }
  } else {
    list = {"INCOMING", "DATE", "-------------"};
  }
  return list;
}

FilterList SaveFilterRead(const basFilter& rows) {
  KxRegWriteDword(kKey, kUserType, 1);
  FilterList list;
  const int field = rows.FieldIndex("FILTER");
  for (int recno = 1; recno <= rows.LastRec() && static_cast<int>(list.size()) < kFilterMaxEntries; ++recno) {
    const auto& text = std::get<std::string>(rows.ValueAt(recno, field));
    if (!IsBlank(text)) list.push_back(Trim(text));
  }
  // Walks all 100 positions so values left by a longer earlier list go: saving 3 entries writes
  // Filter_001 to Filter_003 and deletes Filter_004 to Filter_100.
  for (int n = 1; n <= kFilterMaxEntries; ++n) {
    if (n <= static_cast<int>(list.size()))
      KxRegWriteString(kKey, FilterValueName(n), list[n - 1]);
    else
      KxRegDeleteValue(kKey, FilterValueName(n));
  }
  return list;
}

void FillFilterRows(basFilter& rows, const FilterList& list) {
  for (const auto& entry : list) {
    if (!rows.Append()) break;
    rows.FieldPut("FILTER", entry);
    rows.Commit();
  }
}

bool FilterRejects(const FilterList& list, std::string_view line) {
  const std::string upper = UpperLatin1(line);
  for (const auto& entry : list)
    if (!entry.empty() && upper.find(UpperLatin1(entry)) != std::string::npos) return true;
  return false;
}

}  // namespace kx
