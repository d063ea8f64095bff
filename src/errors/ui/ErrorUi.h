#pragma once
#include <QImage>

namespace kx {

class Window;

// Shows the error report with Qt widgets, makes the toolkit's boxes the
// program's messages and questions (ui/Boxes.h), and sends Qt's fatal
// messages into the handler. Call once after the QApplication exists.
// Without a QApplication the texts go to standard error, as in headless use.
void InstallErrorUi();

// The report-only mode (ReportProgram.h): a program whose main sees
// ErrorReportWanted creates its QApplication, returns RunErrorReport() and
// nothing else. It reads the report from standard input, copies it to the
// clipboard, shows the box with the snapshot offer; 0 once shown.
bool ErrorReportWanted(int argc, char** argv);
int RunErrorReport();

// A copy of the screen rectangle; negative left/top become 0, a right or
// bottom of 0 or beyond the screen becomes the screen's edge. Where the
// platform cannot read the screen (offscreen, some Wayland sessions) the
// application's own visible top-level windows are drawn at their places.
QImage CopyScreenToBitmap(int left, int top, int right, int bottom);

// Timer callback of the report box: replaces the last capture by a new one.
void ErrorWindowTimer();
// The last capture (null before the first tick).
QImage ErrorWindowCaptureGet();

// Asks for a file name and writes the picture (or, when none is given, the
// screen as it is now) as JPEG, then confirms it.
void SaveScreenToJpg(Window* owner, const QImage* bitmap);

}  // namespace kx
