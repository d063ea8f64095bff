/*
 * Decides, before the toolkit starts, whether the window program can open a display. A set DISPLAY
 * or WAYLAND_DISPLAY is enough. Otherwise QT_QPA_PLATFORM or a -platform argument must name a
 * platform that draws without a display server. When all three fail, the message points to the
 * headless programs.
 */
#include "DisplayCheck.h"

#include <cstdlib>
#include <cstring>
#include <string_view>

namespace kx {
namespace {

bool Set(const char* value) { return value && *value; }

// Platforms that need no display server; "xcb" and "wayland" do.
bool DrawsWithoutDisplay(std::string_view platform) {
  // Options after a colon are cut off before comparing, so "vnc:size=800x600" counts as "vnc".
  const std::string_view name = platform.substr(0, platform.find(':'));  // "vnc:size=800x600"
  for (std::string_view own : {"offscreen", "minimal", "minimalegl", "vnc", "linuxfb", "eglfs", "vkkhrdisplay"})
    if (name == own) return true;
  return false;
}

}  // namespace

std::string NoDisplayMessage(const char* display, const char* waylandDisplay, const char* qpaPlatform,
                             int argc, char** argv) {
  if (Set(display) || Set(waylandDisplay)) return {};
  if (Set(qpaPlatform) && DrawsWithoutDisplay(qpaPlatform)) return {};
  // Stopping at i + 1 < argc keeps argv[i + 1] in range, so a -platform with no value after it is
  // ignored.
  for (int i = 1; i + 1 < argc; ++i)
    if (std::strcmp(argv[i], "-platform") == 0 && DrawsWithoutDisplay(argv[i + 1])) return {};
  return "kx-pabx: no display (DISPLAY or WAYLAND_DISPLAY is not set); use kx-pabx --headless or kx-pabxd for "
         "the service";
}

std::string NoDisplayMessage(int argc, char** argv) {
  return NoDisplayMessage(std::getenv("DISPLAY"), std::getenv("WAYLAND_DISPLAY"), std::getenv("QT_QPA_PLATFORM"),
                          argc, argv);
}

}  // namespace kx
