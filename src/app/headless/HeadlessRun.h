#pragma once
#include <chrono>
#include <string>

#include "HeadlessOptions.h"

namespace kx {

// One capture run without a display, from the start (settings from the hive
// and the command line, validated and saved as the window's Start does) to
// the orderly stop on SIGTERM or SIGINT: the link is closed, what it had
// handed over is still queued, and the pending lines stay in the journal.
// Returns the exit status: 0 after a signal, 1 when capture cannot start.
// `program` names the program in the messages on standard error.
int RunCapture(const HeadlessOptions& options, const std::string& password, const std::string& program);

// The retry period: 15 s, or KXPABX_RETRY_MS milliseconds when that is set
// to a positive number (tests shorten it).
std::chrono::milliseconds RetryPeriod();

}  // namespace kx
