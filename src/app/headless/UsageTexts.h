#pragma once

namespace kx {

// The parts of the usage text that name how each system stops the service
// and where it keeps its settings.
struct UsageTexts {
  const char* serviceRuns;       // paragraph of the service program
  const char* headlessOption;    // the --headless option of the window program
  const char* serviceSettings;   // heading of the service's settings
  const char* headlessSettings;  // heading of a headless run's settings
  const char* exitStatus;        // closing paragraph
};

const UsageTexts& PlatformUsageTexts();

}  // namespace kx
