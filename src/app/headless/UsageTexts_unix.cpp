/*
 * Supplies the usage paragraphs for Unix-like systems, where a run stops on SIGTERM or SIGINT and
 * the settings live under $KXPABX_HOME or ~/.config. The static is built on the first call and
 * returned by reference for the rest of the program.
 */
#include "UsageTexts.h"

namespace kx {

const UsageTexts& PlatformUsageTexts() {
  static const UsageTexts texts{
      "Runs without a display until SIGTERM or SIGINT, one line per event on standard\n"
      "output.\n"
      "\n",
      "  --headless            capture without a display until SIGTERM or SIGINT, one\n"
      "                        line per event on standard output\n",
      "Settings; each replaces the saved one and is saved when capture starts\n"
      "(in $KXPABX_HOME, else ~/.config/kx-pabx):\n",
      "Settings of a headless run; each replaces the saved one and is saved when\n"
      "capture starts (in $KXPABX_HOME, else ~/.config/kx-pabx):\n",
      "Exit status: 0 after SIGTERM or SIGINT, 1 when capture cannot start, 2 for a\n"
      "bad command line.\n"};
  return texts;
}

}  // namespace kx
