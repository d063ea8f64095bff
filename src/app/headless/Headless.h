#pragma once
#include <string>

namespace kx {

// True when the arguments ask for the headless service (or for --help or
// --version), which runs without any display.
bool HeadlessWanted(int argc, char** argv);

// Runs capture without a display until SIGTERM or SIGINT; the exit status.
// `program` is the name the messages and --help give: "kx-pabx" for the
// window program's --headless, "kx-pabxd" for the service program.
int RunHeadless(int argc, char** argv, const std::string& program = "kx-pabx");

}  // namespace kx
