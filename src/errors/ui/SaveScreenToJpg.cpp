/*
 * Saves a picture as a JPEG under a name the user chooses, then confirms or reports the failure in
 * a box.
 */
#include "ErrorUi.h"

#include "ErrorPresenter.h"
#include "ReportTexts.h"

#include <QFile>
#include <QImageWriter>

namespace kx {

void SaveScreenToJpg(Window* owner, const QImage* bitmap) {
  // The name is changed to end in .JPG below and an existing file replaced.
  const std::string chosen = SaveFileDialog(owner, JpegProposedName(Date::Today()), JpegDialogCaption());
  // An empty name ends here with nothing written.
  if (chosen.empty()) return;

  const std::string name = JpegFileName(chosen);
  const QString file = QFile::decodeName(name.c_str());
  QFile::remove(file);
  // Without a given picture the whole primary screen is captured now, since a right and bottom of
  // 0 mean the screen's edge.
  const QImage picture = bitmap ? *bitmap : CopyScreenToBitmap(0, 0, 0, 0);
  QImageWriter writer(file, "jpeg");
  if (picture.isNull() || !writer.write(picture)) {
    const QString reason = picture.isNull() ? QStringLiteral("no picture of the screen") : writer.errorString();
    BoxError(owner, "Cannot write file: " + name + " (" + reason.toStdString() + ")");
    return;
  }
  BoxInfo(owner, JpegSavedCaption(), JpegSavedText(name));
}

}  // namespace kx
