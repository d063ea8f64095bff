/*
 * Covers the IP field and the single-line edit on a form shown in SetUp. The IP field takes text
 * or typed keys; it reports the normalised address in Text and the input as kept in Typed. An edit
 * with the picture "99999" takes at most five digits and reports its value as a number, while an
 * edit with no picture reports its text.
 */
#include <gtest/gtest.h>

#include <QLineEdit>

#include "IpAddressField.h"
#include "SingleLineEdit.h"
#include "TestWindows.h"

namespace kx {
namespace {

class Edits : public ::testing::Test {
 protected:
  void SetUp() override { form.Show(); }
  test::RecordingForm form{nullptr, Size{535, 371}};
};

TEST_F(Edits, IpFieldTextIsFourNumbersOrEmpty) {
  IpAddressField tcp(form, 118, Rect{40, 29, 72, 12});
  EXPECT_EQ(tcp.Text(), "");  // blank at creation

  struct Case {
    const char* assigned;
    bool accepted;
    const char* text;
  };
  const Case cases[] = {
      {"0.0.0.0", true, "0.0.0.0"},
      {"192.168.1.20", true, "192.168.1.20"},
      {"255.255.255.255", true, "255.255.255.255"},
      {"010.001.000.099", true, "10.1.0.99"},
      {"", true, ""},
      {"256.1.1.1", false, ""},
      {"1.2.3", false, ""},
      {"1.2.3.4.5", false, ""},
      {"1..3.4", false, ""},
      {"a.b.c.d", false, ""},
      {" 1.2.3.4", false, ""},
      {"1.2.3.4x", false, ""},
      {"1234.1.1.1", false, ""},
  };
  for (const Case& c : cases) {
    // Each case starts from a filled field, so an empty result shows that a refused value clears
    // it.
    tcp.SetText("9.9.9.9");
    EXPECT_EQ(tcp.SetText(c.assigned), c.accepted) << c.assigned;
    EXPECT_EQ(tcp.Text(), c.text) << c.assigned;
  }
}

TEST_F(Edits, IpFieldTakesOnlyWhatAnAddressCanHoldWhenTyped) {
  IpAddressField tcp(form, 118, Rect{40, 29, 72, 12});
  auto* edit = static_cast<QLineEdit*>(tcp.Widget());

  QTest::keyClicks(edit, "10.0");
  EXPECT_EQ(tcp.Typed(), "10.0");
  EXPECT_EQ(tcp.Text(), "10.0.0.0");  // left-out numbers count as 0

  edit->clear();
  QTest::keyClicks(edit, "300.1a.2.3.");  // no 300, no letter, no fifth group
  // Keys that would make an invalid address are dropped: the second "0" would make 300, and the
  // "a" and the fourth dot are dropped too.
  EXPECT_EQ(tcp.Typed(), "30.1.2.3");

  edit->clear();
  QTest::keyClicks(edit, "...");
  EXPECT_EQ(tcp.Text(), "");  // dots alone are a blank field
}

TEST_F(Edits, DigitPictureTakesUpToItsDigitsAndNothingElse) {
  SingleLineEdit port(form, 119, Rect{138, 29, 35, 12});
  port.SetPicture("99999");
  auto* edit = static_cast<QLineEdit*>(port.Widget());
  EXPECT_EQ(port.Value(), ControlValue(0));  // empty is 0

  // Only digits are kept, and only the first five, so "1a2-3 45678" gives "12345".
  QTest::keyClicks(edit, "1a2-3 45678");
  EXPECT_EQ(port.Text(), "12345");
  EXPECT_EQ(port.Value(), ControlValue(12345));

  EXPECT_TRUE(port.SetValue(99999));
  EXPECT_EQ(port.Text(), "99999");
  EXPECT_TRUE(port.SetValue(0));
  EXPECT_EQ(port.Text(), "0");
  // 100000 needs six digits. The refused SetText below leaves the field empty.
  EXPECT_FALSE(port.SetValue(100000));
  EXPECT_FALSE(port.SetText("80a"));
  EXPECT_EQ(port.Text(), "");
  EXPECT_THROW(port.SetPicture("99X"), std::invalid_argument);

  SingleLineEdit http(form, 121, Rect{40, 44, 210, 12});
  QTest::keyClicks(static_cast<QLineEdit*>(http.Widget()), "abc 123");
  EXPECT_EQ(http.Value(), ControlValue("abc 123"));  // no picture: the text
}

TEST_F(Edits, PasswordStyleHidesWhatIsTypedButKeepsIt) {
  SingleLineEdit password(form, 120, Rect{224, 29, 88, 12});
  password.SetPassword(true);
  password.SetFont(Font{"Microsoft Sans Serif", 12, true});
  auto* edit = static_cast<QLineEdit*>(password.Widget());
  EXPECT_EQ(edit->echoMode(), QLineEdit::Password);
  EXPECT_TRUE(edit->font().bold());
  EXPECT_EQ(edit->font().pointSize(), 12);

  password.SetText("QWKTNZR");
  QTest::keyClicks(edit, "1");
  EXPECT_EQ(password.Text(), "QWKTNZR1");
  // The display shows masking characters, while Text keeps what was typed.
  EXPECT_NE(edit->displayText().toStdString(), "QWKTNZR1");
}

}  // namespace
}  // namespace kx
