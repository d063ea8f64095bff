#pragma once
#include "CaptureView.h"
#include "HeadlessOptions.h"

namespace kx {

// The capture settings as the main window loads them from the hive
// (sub key "Setting"): a stored number that its list does not offer counts
// as not selected; parity and stop bits default to none and one.
CaptureSettings LoadCaptureSettings();

// The command line's settings over the loaded ones.
void ApplyOptions(const HeadlessOptions& options, const std::string& password, CaptureSettings& settings);

}  // namespace kx
