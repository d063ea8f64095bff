#include "Boxes.h"

#include <QApplication>
#include <QFile>
#include <QFileDialog>
#include <QMessageBox>
#include <stdexcept>

#include "BoxSeam.h"
#include "QtBridge.h"
#include "Window.h"

namespace kx {

namespace {

BoxAnswerer& Answerer() {
  static BoxAnswerer answerer;
  return answerer;
}

QWidget* Parent(Window* owner) { return owner ? owner->Widget() : nullptr; }

QMessageBox::Icon IconOf(BoxIcon icon) {
  switch (icon) {
    case BoxIcon::Error:
    case BoxIcon::Stop: return QMessageBox::Critical;
    case BoxIcon::Information: return QMessageBox::Information;
    case BoxIcon::Question: return QMessageBox::Question;
  }
  return QMessageBox::NoIcon;
}

QMessageBox::StandardButton Show(Window* owner, BoxIcon icon, const std::string& title,
                                 const std::string& text, QMessageBox::StandardButtons buttons,
                                 QMessageBox::StandardButton defaultButton) {
  QMessageBox box(IconOf(icon), ToQt(title), ToQt(text), buttons, Parent(owner));
  box.setTextFormat(Qt::PlainText);
  box.setDefaultButton(defaultButton);
  return static_cast<QMessageBox::StandardButton>(box.exec());
}

}  // namespace

void SetBoxAnswerer(BoxAnswerer answer) { Answerer() = std::move(answer); }

void ErrorBox(Window* owner, const std::string& text) {
  if (Answerer()) {
    Answerer()(BoxRequest{BoxRequest::Kind::Error, owner, "Error", text, BoxIcon::Error});
    return;
  }
  Show(owner, BoxIcon::Error, "Error", text, QMessageBox::Ok, QMessageBox::Ok);
}

void InfoBox(Window* owner, const std::string& caption, const std::string& text) {
  if (Answerer()) {
    Answerer()(BoxRequest{BoxRequest::Kind::Info, owner, caption, text, BoxIcon::Information});
    return;
  }
  Show(owner, BoxIcon::Information, caption, text, QMessageBox::Ok, QMessageBox::Ok);
}

bool YesNoBox(Window* owner, const std::string& title, const std::string& text, BoxIcon icon) {
  QApplication::beep();
  if (Answerer()) return Answerer()(BoxRequest{BoxRequest::Kind::YesNo, owner, title, text, icon}).yes;
  return Show(owner, icon, title, text, QMessageBox::Yes | QMessageBox::No, QMessageBox::No) ==
         QMessageBox::Yes;
}

std::string SaveFileDialog(Window* owner, const std::string& proposedName, const std::string& caption) {
  if (Answerer())
    return Answerer()(BoxRequest{BoxRequest::Kind::SaveFile, owner, caption, proposedName, BoxIcon::Question})
        .fileName;
  const QString chosen = QFileDialog::getSaveFileName(Parent(owner), ToQt(caption), QFile::decodeName(proposedName.c_str()),
                                                      QString(), nullptr, QFileDialog::DontConfirmOverwrite);
  return QFile::encodeName(chosen).toStdString();
}

BoxScript::BoxScript() {
  SetBoxAnswerer([this](const BoxRequest& request) {
    shown_.push_back(request);
    const bool answers = request.kind == BoxRequest::Kind::YesNo || request.kind == BoxRequest::Kind::SaveFile;
    if (!answers || replies_.empty()) return BoxReply{};
    if (replies_.front().first != request.kind)
      throw std::logic_error("box script: the next answer is for another kind of box than \"" + request.title +
                             "\"");
    BoxReply reply = std::move(replies_.front().second);
    replies_.pop_front();
    return reply;
  });
}

BoxScript::~BoxScript() { SetBoxAnswerer({}); }

BoxScript& BoxScript::Yes() {
  replies_.emplace_back(BoxRequest::Kind::YesNo, BoxReply{true, {}});
  return *this;
}

BoxScript& BoxScript::No() {
  replies_.emplace_back(BoxRequest::Kind::YesNo, BoxReply{false, {}});
  return *this;
}

BoxScript& BoxScript::SaveAs(std::string fileName) {
  replies_.emplace_back(BoxRequest::Kind::SaveFile, BoxReply{false, std::move(fileName)});
  return *this;
}

}  // namespace kx
