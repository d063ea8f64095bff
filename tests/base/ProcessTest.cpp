// Process-wide values and formatting conventions.
#include <gtest/gtest.h>

#include "Date.h"
#include "Process.h"

namespace kx {
namespace {

// Ret_Build joins the application name and the release text with ", Release : ". Language 2 counts
// as English and 1 does not.
TEST(Process, ReleaseTextAndBuild) {
  ApplicationNameSet("Kx-PABX");
  AppReleaseSet(BuildReleaseText());
  EXPECT_EQ(BuildReleaseText(), "8 Build 2018.05.26");
  EXPECT_EQ(Ret_Build(), "Kx-PABX, Release : 8 Build 2018.05.26");
  LanguageSet(2);
  EXPECT_TRUE(LanguageIsEnglish());
  LanguageSet(1);
  EXPECT_FALSE(LanguageIsEnglish());
}

// Leap years follow the Gregorian rule, so 2000 has 29 February and 1900 has not. A default Date
// is invalid and formats as blanks with the slashes kept. Two-digit years below 70 become 20xx, 70
// and above become 19xx, and four-digit years are unchanged.
TEST(Dates, ValidityAndText) {
  EXPECT_TRUE((Date{2024, 2, 29}.IsValid()));
  EXPECT_FALSE((Date{2023, 2, 29}.IsValid()));
  EXPECT_TRUE((Date{2000, 2, 29}.IsValid()));
  EXPECT_FALSE((Date{1900, 2, 29}.IsValid()));
  EXPECT_FALSE((Date{2023, 4, 31}.IsValid()));
  EXPECT_FALSE(Date{}.IsValid());
  EXPECT_EQ(fmt::Date({2024, 5, 31}), "31/05/2024");
  EXPECT_EQ(fmt::Date({}), "  /  /    ");
  EXPECT_EQ(fmt::ExpandYear(69), 2069);
  EXPECT_EQ(fmt::ExpandYear(70), 1970);
  EXPECT_EQ(fmt::ExpandYear(2018), 2018);
}

// A period groups thousands and a comma marks decimals. -0.001 rounds to "0,00" without a minus
// sign, a negative decimal count shows no decimals, and 1e30 prints the exact value of the double.
TEST(Numbers, GroupedWithCommaDecimals) {
  struct Case {
    double value;
    int decimals;
    bool group;
    const char* text;
  } cases[] = {
      {1500.5, 2, true, "1.500,50"},
      {1500.5, 2, false, "1500,50"},
      {-1234567.0, 0, true, "-1.234.567"},
      {999.0, 0, true, "999"},
      {-0.001, 2, true, "0,00"},
      {0.125, -1, true, "0"},
      {1e30, 0, true, "1.000.000.000.000.000.019.884.624.838.656"},
  };
  for (const auto& c : cases) EXPECT_EQ(fmt::Number(c.value, c.decimals, c.group), c.text) << c.value;
  // 1e300 has 301 integer digits; with the comma and two decimals that makes 304 characters.
  EXPECT_EQ(fmt::Number(1e300, 2, false).size(), 301u + 3u);
}

}  // namespace
}  // namespace kx
