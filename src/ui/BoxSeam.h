#pragma once
#include <deque>
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "Boxes.h"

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

// A seam for programs that must not wait for an operator: while set, every
// box goes to `answer` instead of the screen. Empty restores the real boxes.
using BoxAnswerer = std::function<BoxReply(const BoxRequest&)>;
void SetBoxAnswerer(BoxAnswerer answer);

// Answers boxes from a script while it lives, and records each box. Answers
// are taken in order; one meant for another kind of box throws
// std::logic_error. Past the script, questions get the default button (No)
// and save dialogs are cancelled.
class BoxScript {
 public:
  BoxScript();
  ~BoxScript();
  BoxScript(const BoxScript&) = delete;
  BoxScript& operator=(const BoxScript&) = delete;

  BoxScript& Yes();
  BoxScript& No();
  BoxScript& SaveAs(std::string fileName);

  const std::vector<BoxRequest>& Shown() const { return shown_; }

 private:
  std::deque<std::pair<BoxRequest::Kind, BoxReply>> replies_;
  std::vector<BoxRequest> shown_;
};

}  // namespace kx
