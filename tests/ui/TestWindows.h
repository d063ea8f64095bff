#pragma once
// Small windows the tests build their controls on.
#include <QTest>
#include <chrono>
#include <functional>
#include <vector>

#include "DialogWindow.h"
#include "FormWindow.h"

namespace kx::test {

// Records what reaches Dispatch and how often Close runs.
template <typename Base>
class Recording : public Base {
 public:
  using Base::Base;

  void Dispatch(const Event& event) override {
    events.push_back(event);
    if (onEvent) onEvent(event);
    Base::Dispatch(event);
  }
  void Close() override {
    ++closes;
    if (allowClose) Base::Close();
  }
  void PostInit() override { ++postInits; }

  std::vector<Event> events;
  std::function<void(const Event&)> onEvent;
  int closes = 0;
  int postInits = 0;
  bool allowClose = true;
};

using RecordingForm = Recording<FormWindow>;
using RecordingDialog = Recording<DialogWindow>;

// Runs events until `done` holds or the deadline passes.
inline bool WaitFor(const std::function<bool()>& done, std::chrono::milliseconds deadline = std::chrono::seconds(5)) {
  return QTest::qWaitFor(done, static_cast<int>(deadline.count()));
}

}  // namespace kx::test
