#pragma once
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "LineUploader.h"

namespace kx::test {

// Answers each line as its script says; `during` runs inside the upload, as
// the window events do that the HTTP client lets through.
class StandInUploader : public LineUploader {
 public:
  struct Step {
    Outcome outcome = Outcome::Refused;
    std::string report;
    std::function<void()> during;
  };

  Outcome Upload(const std::string& line, std::string& report) override {
    tried.push_back(line);
    auto it = script.find(line);
    Step step = it != script.end() ? it->second : fallback;
    if (step.during) step.during();
    report = step.report;
    return step.outcome;
  }

  std::map<std::string, Step> script;
  Step fallback{Outcome::Skipped, {}, {}};
  std::vector<std::string> tried;
};

}  // namespace kx::test
