/*
 * Builds each control on a fresh form whose template is 535 by 371 dialog units, and gives each
 * control a number and a rectangle in those units. Each test then checks both what the control
 * reports and the state of the Qt widget it wraps, reached through Widget(). Tests that type,
 * click or set focus show the form first, because input only reaches shown widgets.
 */
#include <gtest/gtest.h>

#include <QComboBox>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScrollBar>

#include "ComboList.h"
#include "CustomControl.h"
#include "Label.h"
#include "MultiLineEdit.h"
#include "PushButton.h"
#include "TestWindows.h"

namespace kx {
namespace {

class Controls : public ::testing::Test {
 protected:
  test::RecordingForm form{nullptr, Size{535, 371}};
};

TEST_F(Controls, ListKeepsOrderStartsUnselectedAndTakesNoTypedText) {
  ComboList parity(form, 116, Rect{304, 14, 42, 99});
  parity.AddItem("Odd", 1);
  parity.AddItem("Even", 2);
  parity.AddItem("None", 0);
  auto* combo = static_cast<QComboBox*>(parity.Widget());
  EXPECT_FALSE(combo->isEditable());
  EXPECT_EQ(combo->lineEdit(), nullptr);
  ASSERT_EQ(parity.ItemCount(), 3);
  EXPECT_EQ(parity.ItemText(2), "None");

  // Adding items selects none of them, so the value is none and the text is empty.
  EXPECT_TRUE(parity.Value().IsNone());
  EXPECT_EQ(parity.Text(), "");

  // Typing only picks among the items; no typed text appears.
  form.Show();
  // Typing a letter selects the first item that starts with it. The item count shows that nothing
  // typed was added.
  QTest::keyClicks(combo, "E");
  EXPECT_EQ(parity.Text(), "Even");
  EXPECT_EQ(parity.Value(), ControlValue(2));
  EXPECT_EQ(parity.ItemCount(), 3);
}

TEST_F(Controls, ListValueIsThatOfTheSelectedItemOrNone) {
  ComboList baud(form, 114, Rect{136, 14, 58, 266});
  for (int rate : {110, 300, 9600, 128000}) baud.AddItem(std::to_string(rate), rate);
  ComboList port(form, 113, Rect{40, 14, 45, 266});
  // With no value given, an item's value is its text, as the AsText check on COM2 shows.
  port.AddItem("COM1");
  port.AddItem("COM2");

  // SelectValue matches the value given with AddItem, here the number itself.
  EXPECT_TRUE(baud.SelectValue(9600));
  EXPECT_EQ(baud.Value(), ControlValue(9600));
  EXPECT_EQ(baud.Text(), "9600");
  EXPECT_EQ(baud.Value().AsNumber(), 9600);

  // A value no item has leaves the list without selection.
  EXPECT_FALSE(baud.SelectValue(0));
  EXPECT_TRUE(baud.Value().IsNone());
  // A number never matches a text item, nor the other way round.
  EXPECT_FALSE(baud.SelectValue("9600"));
  EXPECT_TRUE(baud.Value().IsNone());

  EXPECT_TRUE(port.SelectValue("COM2"));
  EXPECT_EQ(port.Value().AsText(), "COM2");
  EXPECT_FALSE(port.SelectValue("COM21"));
  // The failed match clears the selection, leaving index -1.
  EXPECT_EQ(port.SelectedIndex(), -1);
  // Items added to a list with a selection keep that selection.
  port.SelectIndex(0);
  port.AddItem("COM3");
  EXPECT_EQ(port.Value().AsText(), "COM1");
  // SetText selects by item text; COM3, added last, is at index 2.
  EXPECT_TRUE(port.SetText("COM3"));
  EXPECT_EQ(port.SelectedIndex(), 2);
}

TEST_F(Controls, LabelShowsBytesAsPlainTextWithItsFontAndColours) {
  Label status(form, 112, Rect{464, 4, 66, 60}, "Running...", Align::Center);
  status.SetFont(Font{"Microsoft Sans Serif", 8, true});
  status.SetTextColor(Color{255, 255, 0});
  status.SetBackground(Color{0, 0, 0});
  auto* label = static_cast<QLabel*>(status.Widget());
  EXPECT_EQ(status.Text(), "Running...");
  EXPECT_TRUE(label->alignment() & Qt::AlignHCenter);
  EXPECT_TRUE(label->font().bold());
  // The text colour goes to the palette's WindowText role and the background to its Window role.
  // The background only paints because autoFillBackground is on.
  EXPECT_EQ(label->palette().color(QPalette::WindowText), QColor(255, 255, 0));
  EXPECT_EQ(label->palette().color(QPalette::Window), QColor(0, 0, 0));
  EXPECT_TRUE(label->autoFillBackground());

  // A line from the exchange: markup-like text and 8-bit bytes come back as sent.
  const std::string line = "<b>EXT 201</b> \xE9\xFF\x01 &amp;";
  status.SetText(line);
  EXPECT_EQ(status.Text(), line);
  // The plain text format keeps the markup from being interpreted.
  EXPECT_EQ(label->textFormat(), Qt::PlainText);
}

TEST_F(Controls, MultiLineEditIsReadOnlyWithBothScrollBarsAndItsBackground) {
  MultiLineEdit info(form, 125, Rect{394, 64, 136, 83});
  info.SetBackground(Color{255, 128, 128});
  // CRLF and a lone CR each end a line, which gives three blocks. Text reports each break as a
  // single "\n".
  info.SetText("first line\r\nsecond line\rthird");
  auto* edit = static_cast<QPlainTextEdit*>(info.Widget());
  EXPECT_TRUE(edit->isReadOnly());
  EXPECT_EQ(edit->horizontalScrollBarPolicy(), Qt::ScrollBarAlwaysOn);
  EXPECT_EQ(edit->verticalScrollBarPolicy(), Qt::ScrollBarAlwaysOn);
  EXPECT_EQ(edit->palette().color(QPalette::Base), QColor(255, 128, 128));
  EXPECT_EQ(edit->blockCount(), 3);
  EXPECT_EQ(info.Text(), "first line\nsecond line\nthird");

  // Typing changes nothing.
  form.Show();
  info.SetFocus();
  QTest::keyClicks(edit, "typed");
  EXPECT_EQ(info.Text(), "first line\nsecond line\nthird");
}

TEST_F(Controls, ButtonRunsItsHandlerOnlyWhenEnabled) {
  PushButton start(form, 123, Rect{338, 44, 83, 12}, "Start");
  int clicks = 0;
  start.OnClick([&] {
    ++clicks;
    // The handler may change the text of its own button.
    start.SetText("Stop");
  });
  form.Show();
  QTest::mouseClick(start.Widget(), Qt::LeftButton);
  EXPECT_EQ(clicks, 1);
  EXPECT_EQ(start.Text(), "Stop");

  start.Disable();
  EXPECT_FALSE(start.IsEnabled());
  // While the button is disabled, neither a real click nor Click() runs the handler.
  QTest::mouseClick(start.Widget(), Qt::LeftButton);
  start.Click();
  EXPECT_EQ(clicks, 1);
  start.Enable();
  start.Click();
  EXPECT_EQ(clicks, 2);
}

TEST_F(Controls, CustomControlHostsAWidgetThatFillsItsArea) {
  CustomControl area(form, 124, Rect{5, 64, 389, 100});
  auto* hosted = new QWidget;
  // The hosted widget takes the area's widget as its parent and is sized to fill it.
  area.Host(hosted);
  form.Show();
  ASSERT_TRUE(test::WaitFor([&] { return hosted->isVisible(); }));
  EXPECT_EQ(area.Hosted(), hosted);
  EXPECT_EQ(hosted->parentWidget(), area.Widget());
  EXPECT_EQ(hosted->size(), area.Widget()->size());
  // Geometry is in pixels, so it equals the template rectangle converted with the form's units.
  EXPECT_EQ(area.Geometry(), form.Units().ToPixels(Rect{5, 64, 389, 100}));
}

TEST_F(Controls, ControlsFollowTheirAnchorsWhenTheWindowIsResized) {
  Label fixed(form, 101, Rect{16, 14, 21, 12}, "Port :");
  CustomControl stretched(form, 127, Rect{5, 164, 525, 202});
  stretched.SetAnchor(kAnchorAll);
  PushButton moved(form, 126, Rect{394, 147, 136, 17}, "Delete");
  moved.SetAnchor(Anchor::Right | Anchor::Top);
  CustomControl wide(form, 100, Rect{5, 2, 424, 62});
  wide.SetAnchor(Anchor::Left | Anchor::Right | Anchor::Top);

  const Rect fixed0 = fixed.Geometry(), stretched0 = stretched.Geometry(), moved0 = moved.Geometry(),
             wide0 = wide.Geometry();
  form.Show();
  const Size before = form.ClientSize();
  // The window grows by 100 by 60 pixels. Anchored on all sides, the stretched area grows by both.
  // The right-and-top button moves 100 to the right, the left-right-top area grows only in width,
  // and the label with its default anchoring stays put.
  form.Widget()->resize(form.Widget()->width() + 100, form.Widget()->height() + 60);
  ASSERT_TRUE(test::WaitFor([&] { return form.ClientSize().width == before.width + 100; }));
  // The height change is measured from the client area rather than assumed, and is then checked
  // against 60.
  const int dw = 100, dh = form.ClientSize().height - before.height;
  ASSERT_EQ(dh, 60);

  EXPECT_EQ(fixed.Geometry(), fixed0);
  EXPECT_EQ(stretched.Geometry(), (Rect{stretched0.x, stretched0.y, stretched0.width + dw, stretched0.height + dh}));
  EXPECT_EQ(moved.Geometry(), (Rect{moved0.x + dw, moved0.y, moved0.width, moved0.height}));
  EXPECT_EQ(wide.Geometry(), (Rect{wide0.x, wide0.y, wide0.width + dw, wide0.height}));

  // Back to the template's size: everything where the template puts it.
  form.Widget()->resize(form.Widget()->width() - 100, form.Widget()->height() - 60);
  ASSERT_TRUE(test::WaitFor([&] { return form.ClientSize() == before; }));
  // Shrinking the window back restores the original geometries exactly, with no drift.
  EXPECT_EQ(stretched.Geometry(), stretched0);
  EXPECT_EQ(moved.Geometry(), moved0);
}

TEST_F(Controls, EveryControlEnablesFocusesAndHides) {
  Label label(form, 1, Rect{0, 0, 10, 10}, "a");
  PushButton button(form, 2, Rect{0, 20, 10, 10}, "b");
  form.Show();
  // The window must be active for SetFocus to take effect.
  QApplication::setActiveWindow(form.Widget());
  // Each call goes through the Control base type, so every kind of control shares this behaviour.
  for (Control* c : std::vector<Control*>{&label, &button}) {
    c->Disable();
    EXPECT_FALSE(c->IsEnabled());
    c->Enable();
    EXPECT_TRUE(c->IsEnabled());
    c->Hide();
    EXPECT_FALSE(c->IsVisible());
    c->Show();
    EXPECT_TRUE(c->IsVisible());
  }
  button.SetFocus();
  EXPECT_TRUE(test::WaitFor([&] { return button.HasFocus(); }));
}

}  // namespace
}  // namespace kx
