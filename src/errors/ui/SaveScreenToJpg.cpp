#include "ErrorUi.h"

#include "ErrorPresenter.h"
#include "ReportTexts.h"

#include <QFile>
#include <QFileDialog>
#include <QImageWriter>

namespace kx {

void SaveScreenToJpg(QWidget* owner, const QImage* bitmap) {
  QFileDialog dialog(owner, QString::fromStdString(JpegDialogCaption()));
  dialog.setAcceptMode(QFileDialog::AcceptSave);
  dialog.setFileMode(QFileDialog::AnyFile);
  // The name is changed to end in .JPG below and an existing file replaced.
  dialog.setOption(QFileDialog::DontConfirmOverwrite);
  dialog.selectFile(QString::fromStdString(JpegProposedName(Date::Today())));
  if (dialog.exec() != QDialog::Accepted) return;
  const QString chosen = dialog.selectedFiles().value(0);
  if (chosen.isEmpty()) return;

  const QString name = QString::fromStdString(JpegFileName(chosen.toStdString()));
  QFile::remove(name);
  const QImage picture = bitmap ? *bitmap : CopyScreenToBitmap(0, 0, 0, 0);
  QImageWriter writer(name, "jpeg");
  if (picture.isNull() || !writer.write(picture)) {
    const QString reason = picture.isNull() ? QStringLiteral("no picture of the screen") : writer.errorString();
    BoxError(owner, "Cannot write file: " + name.toStdString() + " (" + reason.toStdString() + ")");
    return;
  }
  BoxInfo(owner, JpegSavedCaption(), JpegSavedText(name.toStdString()));
}

}  // namespace kx
