/*
 * Supplies the usage paragraphs for Windows, where Ctrl+C, Ctrl+Break or closing the console stops
 * a run and the settings live under the current user's registry key. The static is built on the
 * first call and returned by reference, with its fields in UsageTexts order.
 */
#include "UsageTexts.h"

namespace kx {

const UsageTexts& PlatformUsageTexts() {
  static const UsageTexts texts{
      "Runs in its console window until Ctrl+C or Ctrl+Break (or the console closes),\n"
      "one line per event on standard output.\n"
      "\n",
      "  --headless            capture without a window until Ctrl+C or Ctrl+Break,\n"
      "                        one line per event on standard output\n",
      "Settings; each replaces the saved one and is saved when capture starts (in\n"
      "the registry, HKEY_CURRENT_USER\\Software\\Torvex\\Kx-PABX):\n",
      "Settings of a headless run; each replaces the saved one and is saved when\n"
      "capture starts (in the registry, HKEY_CURRENT_USER\\Software\\Torvex\\Kx-PABX):\n",
      "Exit status: 0 after Ctrl+C or Ctrl+Break, 1 when capture cannot start, 2 for\n"
      "a bad command line.\n"};
  return texts;
}

}  // namespace kx
