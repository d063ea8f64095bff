// Whether the window program may start: a display, or a platform that draws
// without one; otherwise one plain message instead of the toolkit's abort.
#include <gtest/gtest.h>

#include <vector>

#include "DisplayCheck.h"

namespace kx {
namespace {

TEST(DisplayCheck, WindowsOpenOnlyWhereSomethingCanShowThem) {
  const std::string refused =
      "kx-pabx: no display (DISPLAY or WAYLAND_DISPLAY is not set); use kx-pabx --headless or kx-pabxd for the "
      "service";
  struct Case {
    const char* display;
    const char* wayland;
    const char* platform;
    std::vector<const char*> args;  // after the program
    bool refusedHere;
  };
  const Case cases[] = {
      {nullptr, nullptr, nullptr, {}, true},
      {"", "", "", {}, true},
      {":0", nullptr, nullptr, {}, false},
      {nullptr, "wayland-0", nullptr, {}, false},
      {nullptr, nullptr, "offscreen", {}, false},
      {nullptr, nullptr, "vnc:size=800x600", {}, false},
      {nullptr, nullptr, "xcb", {}, true},  // needs an X server all the same
      {nullptr, nullptr, nullptr, {"-platform", "offscreen"}, false},
      {nullptr, nullptr, nullptr, {"-platform"}, true},
      {nullptr, nullptr, nullptr, {"/START"}, true},
  };
  for (const Case& c : cases) {
    std::vector<char*> argv{const_cast<char*>("kx-pabx")};
    for (const char* a : c.args) argv.push_back(const_cast<char*>(a));
    argv.push_back(nullptr);
    const std::string message =
        NoDisplayMessage(c.display, c.wayland, c.platform, static_cast<int>(argv.size() - 1), argv.data());
    EXPECT_EQ(message, c.refusedHere ? refused : "")
        << (c.display ? c.display : "-") << " " << (c.platform ? c.platform : "-");
  }
}

}  // namespace
}  // namespace kx
