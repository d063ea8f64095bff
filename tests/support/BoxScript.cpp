/*
 * Stands in for the program's message boxes while it lives: the constructor installs it through
 * MessagesSet and keeps what that call returns, and the destructor puts that back. Every box
 * passes through Answer, which records it in shown_. Only Yes/No questions and save dialogs take a
 * reply, in the order that Yes, No and SaveAs queued them.
 */
#include "BoxScript.h"

#include <stdexcept>

namespace kx {

BoxScript::BoxScript() : previous_(MessagesSet(this)) {}

BoxScript::~BoxScript() { MessagesSet(previous_); }

BoxReply BoxScript::Answer(const BoxRequest& request) {
  shown_.push_back(request);
  const bool answers = request.kind == BoxRequest::Kind::YesNo || request.kind == BoxRequest::Kind::SaveFile;
  // Error and info boxes never use up a reply. An empty queue gives the default BoxReply, which
  // reads as No or as a cancelled dialog.
  if (!answers || replies_.empty()) return BoxReply{};
  // When this throws, the request has already been recorded and the reply stays in the queue.
  if (replies_.front().first != request.kind)
    throw std::logic_error("box script: the next answer is for another kind of box than \"" + request.title + "\"");
  BoxReply reply = std::move(replies_.front().second);
  replies_.pop_front();
  return reply;
}

void BoxScript::Error(Window* owner, const std::string& caption, const std::string& text) {
  Answer(BoxRequest{BoxRequest::Kind::Error, owner, caption, text, BoxIcon::Error});
}

void BoxScript::Info(Window* owner, const std::string& caption, const std::string& text) {
  Answer(BoxRequest{BoxRequest::Kind::Info, owner, caption, text, BoxIcon::Information});
}

bool BoxScript::YesNo(Window* owner, const std::string& title, const std::string& text, BoxIcon icon) {
  return Answer(BoxRequest{BoxRequest::Kind::YesNo, owner, title, text, icon}).yes;
}

std::string BoxScript::SaveFile(Window* owner, const std::string& proposedName, const std::string& caption) {
  return Answer(BoxRequest{BoxRequest::Kind::SaveFile, owner, caption, proposedName, BoxIcon::Question}).fileName;
}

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
