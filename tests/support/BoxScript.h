#pragma once
#include <deque>
#include <string>
#include <utility>
#include <vector>

#include "Messages.h"

namespace kx {

// What a box would have shown.
struct BoxRequest {
  enum class Kind { Error, Info, YesNo, SaveFile };
  Kind kind = Kind::Error;
  Window* owner = nullptr;
  std::string title;  // "Error" for the error box
  std::string text;   // the proposed name for the save dialog
  BoxIcon icon = BoxIcon::Error;
};

struct BoxReply {
  bool yes = false;      // Yes/No boxes
  std::string fileName;  // save dialog; "" cancels
};

// The program's messages and questions while it lives: answers them from a
// script and records each one. Answers are taken in order; one meant for
// another kind of box throws std::logic_error. Past the script, questions
// get the default button (No) and save dialogs are cancelled.
class BoxScript : public Messages {
 public:
  BoxScript();
  ~BoxScript() override;
  BoxScript(const BoxScript&) = delete;
  BoxScript& operator=(const BoxScript&) = delete;

  BoxScript& Yes();
  BoxScript& No();
  BoxScript& SaveAs(std::string fileName);

  const std::vector<BoxRequest>& Shown() const { return shown_; }

  void Error(Window* owner, const std::string& caption, const std::string& text) override;
  void Info(Window* owner, const std::string& caption, const std::string& text) override;
  bool YesNo(Window* owner, const std::string& title, const std::string& text, BoxIcon icon) override;
  std::string SaveFile(Window* owner, const std::string& proposedName, const std::string& caption) override;

 private:
  BoxReply Answer(const BoxRequest& request);

  Messages* previous_;
  std::deque<std::pair<BoxRequest::Kind, BoxReply>> replies_;
  std::vector<BoxRequest> shown_;
};

}  // namespace kx
