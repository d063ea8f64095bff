#pragma once

namespace kx {

// True when the arguments ask for the headless service (or for --help or
// --version), which runs without any display.
bool HeadlessWanted(int argc, char** argv);

// Runs capture without a display until SIGTERM or SIGINT; the exit status.
int RunHeadless(int argc, char** argv);

}  // namespace kx
