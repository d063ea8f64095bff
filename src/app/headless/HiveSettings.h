#pragma once
#include "CaptureView.h"
#include "HeadlessOptions.h"

namespace kx {

// The command line's settings over the saved ones (CaptureSettings::Load).
void ApplyOptions(const HeadlessOptions& options, const std::string& password, CaptureSettings& settings);

}  // namespace kx
