/*
 * Checks the scripted boxes first and then the real ones. For a real box, a zero-delay timer is
 * queued before the blocking call. It fires inside the box's modal event loop, finds the box as
 * the active modal widget, reads it and answers it as an operator would. Only after that does the
 * blocking call return.
 */
#include <gtest/gtest.h>

#include <QApplication>
#include <QFileDialog>
#include <QMessageBox>
#include <QPushButton>
#include <QTimer>
#include <fstream>

#include "BoxScript.h"
#include "CallbackTimer.h"
#include "TempHome.h"
#include "TestWindows.h"

namespace kx {
namespace {

using test::WaitFor;

TEST(BoxScript, AnswersQuestionsAndRecordsEveryBox) {
  FormWindow owner(nullptr, Size{100, 50});
  BoxScript boxes;
  // The script holds Yes, then a save answer, then Yes.
  boxes.Yes().SaveAs("/tmp/x.JPG").Yes();

  EXPECT_TRUE(YesNoBox(&owner, "Hapus?", "Apakah anda mau menghapus list-item yang dipilih ini ?"));
  // The script's next answer is not for a question.
  EXPECT_THROW(YesNoBox(&owner, "Delete?", "Delete selected items ?"), std::logic_error);
  ErrorBox(nullptr, "Port not found");
  InfoBox(&owner, "Berhasil", "File: a.JPG berhasil dibuat !");
  EXPECT_EQ(SaveFileDialog(nullptr, "20240102.JPG", "Isikan nama file"), "/tmp/x.JPG");
  EXPECT_TRUE(YesNoBox(&owner, "Delete?", "Delete selected items ?"));
  // Past the script: the default button, a cancelled dialog.
  EXPECT_FALSE(YesNoBox(&owner, "Delete?", "Delete selected items ?"));
  EXPECT_EQ(SaveFileDialog(nullptr, "20240102.JPG", "Isikan nama file"), "");

  const auto& shown = boxes.Shown();
  // Eight boxes are recorded, the question that threw among them: 0 and 1 are the first two
  // questions, 2 the error, 3 the info, 4 the first save dialog, 5 and 6 the last two questions,
  // and 7 the cancelled save dialog.
  ASSERT_EQ(shown.size(), 8u);
  EXPECT_EQ(shown[0].kind, BoxRequest::Kind::YesNo);
  EXPECT_EQ(shown[0].owner, &owner);
  EXPECT_EQ(shown[0].title, "Hapus?");
  // A YesNoBox called without an icon is recorded with the question icon.
  EXPECT_EQ(shown[0].icon, BoxIcon::Question);
  EXPECT_EQ(shown[2].kind, BoxRequest::Kind::Error);
  EXPECT_EQ(shown[2].owner, nullptr);
  EXPECT_EQ(shown[2].text, "Port not found");
  EXPECT_EQ(shown[3].kind, BoxRequest::Kind::Info);
  EXPECT_EQ(shown[3].title, "Berhasil");
  EXPECT_EQ(shown[4].kind, BoxRequest::Kind::SaveFile);
  EXPECT_EQ(shown[4].title, "Isikan nama file");
  EXPECT_EQ(shown[4].text, "20240102.JPG");
}

// The real box, answered the way an operator would.
QMessageBox* OpenBox() {
  QMessageBox* box = nullptr;
  // Returns null if no message box becomes modal before the wait times out.
  WaitFor([&] { return (box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget())) != nullptr; });
  return box;
}

TEST(RealBoxes, YesNoDefaultsToNoAndTimersTickWhileItIsOpen) {
  FormWindow owner(nullptr, Size{100, 50});
  owner.Show();
  int ticks = 0;
  CallbackTimer capture(20, [&] { ++ticks; });
  std::string title, text;
  bool noIsDefault = false;
  QTimer::singleShot(0, [&] {
    QMessageBox* box = OpenBox();
    ASSERT_NE(box, nullptr);
    title = box->windowTitle().toStdString();
    text = box->text().toStdString();
    noIsDefault = box->defaultButton() == box->button(QMessageBox::No);
    EXPECT_EQ(box->icon(), QMessageBox::Question);
    // Keeping the box open until three ticks have passed shows that the timer keeps running inside
    // the modal loop.
    WaitFor([&] { return ticks >= 3; });
    QTest::keyClick(box, Qt::Key_Return);  // the default button
  });
  // Return presses the default button, No, so the call returns false.
  EXPECT_FALSE(YesNoBox(&owner, "Delete?", "Delete selected items ?"));
  EXPECT_EQ(title, "Delete?");
  EXPECT_EQ(text, "Delete selected items ?");
  EXPECT_TRUE(noIsDefault);
  EXPECT_GE(ticks, 3);

  capture.Stop();
  EXPECT_FALSE(capture.IsActive());
  const int stopped = ticks;
  // After Stop, no tick arrives within 60 ms.
  QTest::qWait(60);
  EXPECT_EQ(ticks, stopped);

  QTimer::singleShot(0, [&] {
    QMessageBox* box = OpenBox();
    ASSERT_NE(box, nullptr);
    box->button(QMessageBox::Yes)->click();
  });
  // A box with no owner and the stop icon; clicking Yes makes the call return true.
  EXPECT_TRUE(YesNoBox(nullptr, "Error", "APLIKASI ERROR!!!", BoxIcon::Stop));
}

TEST(RealBoxes, ErrorBoxShowsItsTextUntilAnswered) {
  std::string text;
  QTimer::singleShot(0, [&] {
    QMessageBox* box = OpenBox();
    ASSERT_NE(box, nullptr);
    text = box->text().toStdString();
    EXPECT_EQ(box->icon(), QMessageBox::Critical);
    QTest::keyClick(box, Qt::Key_Return);
  });
  ErrorBox(nullptr, "Drive cannot be determined !");
  EXPECT_EQ(text, "Drive cannot be determined !");
}

TEST(RealBoxes, SaveDialogProposesTheNameUnderItsCaption) {
  test::TempHome home;
  const std::string proposed = (home.path() / "20240102.JPG").string();
  std::string title;
  QStringList offered;
  auto answer = [&](bool accept) {
    // accept is copied because the lambda runs after answer has returned. The other captures refer
    // to locals that live until the test ends.
    QTimer::singleShot(0, [&, accept] {
      QFileDialog* dialog = nullptr;
      WaitFor([&] { return (dialog = qobject_cast<QFileDialog*>(QApplication::activeModalWidget())) != nullptr; });
      ASSERT_NE(dialog, nullptr);
      title = dialog->windowTitle().toStdString();
      // The dialog offers the proposed full path as its single selection.
      offered = dialog->selectedFiles();
      accept ? static_cast<QDialog*>(dialog)->accept() : dialog->reject();
    });
  };
  answer(false);
  EXPECT_EQ(SaveFileDialog(nullptr, proposed, "Isikan nama file"), "");
  EXPECT_EQ(title, "Isikan nama file");
  ASSERT_EQ(offered.size(), 1);
  EXPECT_EQ(offered[0].toStdString(), proposed);

  answer(true);
  // Accepting the dialog returns that path unchanged, whatever the caption.
  EXPECT_EQ(SaveFileDialog(nullptr, proposed, "Fillup file name"), proposed);
}

}  // namespace
}  // namespace kx
