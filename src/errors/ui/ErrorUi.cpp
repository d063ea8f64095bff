#include "ErrorUi.h"

#include "ErrorPresenter.h"
#include "QtFatalMessages.h"

#include <QApplication>
#include <QClipboard>
#include <QMessageBox>
#include <QThread>
#include <QTimer>

#include <type_traits>

namespace kx {
namespace {

QString Text(const std::string& text) { return QString::fromStdString(text); }

// Widgets live on the UI thread: a call from another thread waits there.
template <class F>
auto OnUiThread(F f) -> decltype(f()) {
  QCoreApplication* app = QCoreApplication::instance();
  if (QThread::currentThread() == app->thread()) return f();
  if constexpr (std::is_void_v<decltype(f())>) {
    QMetaObject::invokeMethod(app, f, Qt::BlockingQueuedConnection);
  } else {
    decltype(f()) result{};
    QMetaObject::invokeMethod(app, [&] { result = f(); }, Qt::BlockingQueuedConnection);
    return result;
  }
}

bool HaveWidgets() { return qobject_cast<QApplication*>(QCoreApplication::instance()) != nullptr; }

void ShowBox(QWidget* owner, QMessageBox::Icon icon, const std::string& caption, const std::string& text) {
  QMessageBox box(icon, Text(caption), Text(text), QMessageBox::Ok, owner ? owner->window() : nullptr);
  box.setWindowModality(Qt::ApplicationModal);
  box.exec();
}

class QtPresenter final : public ErrorPresenter {
 public:
  bool Ask(const std::string& caption, const std::string& text) override {
    if (!HaveWidgets()) return HeadlessPresenter().Ask(caption, text);
    return OnUiThread([&] {
      QMessageBox box(QMessageBox::Question, Text(caption), Text(text), QMessageBox::Yes | QMessageBox::No);
      box.setDefaultButton(QMessageBox::Yes);
      box.setWindowModality(Qt::ApplicationModal);
      return box.exec() == QMessageBox::Yes;
    });
  }

  void ShowError(QWidget* owner, const std::string& caption, const std::string& text) override {
    if (!HaveWidgets()) return HeadlessPresenter().ShowError(owner, caption, text);
    OnUiThread([&] { ShowBox(owner, QMessageBox::Critical, caption, text); });
  }

  void ShowInfo(QWidget* owner, const std::string& caption, const std::string& text) override {
    if (!HaveWidgets()) return HeadlessPresenter().ShowInfo(owner, caption, text);
    OnUiThread([&] { ShowBox(owner, QMessageBox::Information, caption, text); });
  }

  void CopyToClipboard(const std::string& text) override {
    if (!HaveWidgets()) return;
    OnUiThread([&] { QGuiApplication::clipboard()->setText(Text(text)); });
  }

  void ShowReport(const std::string& report, const std::string& boxText) override {
    if (!HaveWidgets()) return HeadlessPresenter().ShowReport(report, boxText);
    // Standard error gets the report too: the box may never be answered.
    HeadlessPresenter().ShowReport(report, boxText);
    OnUiThread([&] {
      QGuiApplication::clipboard()->setText(Text(report));
      QTimer timer;
      timer.setInterval(500);
      QObject::connect(&timer, &QTimer::timeout, &ErrorWindowTimer);
      timer.start();
      QApplication::beep();
      QMessageBox box(QMessageBox::Critical, QStringLiteral("Error"), Text(boxText),
                      QMessageBox::Yes | QMessageBox::No);
      box.setDefaultButton(QMessageBox::No);
      box.setWindowModality(Qt::ApplicationModal);
      const int answer = box.exec();
      timer.stop();
      if (answer == QMessageBox::Yes) {
        // Yes before the first tick: the screen is taken when saving.
        const QImage capture = ErrorWindowCaptureGet();
        SaveScreenToJpg(nullptr, capture.isNull() ? nullptr : &capture);
      }
    });
  }
};

}  // namespace

void InstallErrorUi() {
  static QtPresenter presenter;
  ErrorPresenterSet(&presenter);
  InstallQtFatalHandler();
}

}  // namespace kx
