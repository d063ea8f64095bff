#pragma once
#include <string>

namespace kx {

// Whether the window program can open its windows here. With none of
// DISPLAY and WAYLAND_DISPLAY set (null or empty), and no platform chosen
// that draws without one (QT_QPA_PLATFORM or -platform: offscreen, vnc,
// linuxfb, ...), the toolkit would abort: the message to say instead.
// Empty when a display is there.
std::string NoDisplayMessage(const char* display, const char* waylandDisplay, const char* qpaPlatform,
                             int argc, char** argv);
// The same from the process environment.
std::string NoDisplayMessage(int argc, char** argv);

}  // namespace kx
