// The start switch: the arguments after the program, joined, compared with
// "/START" in any letter case after leading blanks.
#include <gtest/gtest.h>

#include <vector>

#include "StartSwitch.h"

namespace kx {
namespace {

TEST(StartSwitch, ArgumentsAreJoinedAndComparedWhole) {
  struct Case {
    std::vector<const char*> args;  // after the program path
    bool start;
  };
  const Case cases[] = {
      {{"/START"}, true},
      {{"/start"}, true},
      {{"/StArT"}, true},
      {{"   /start"}, true},
      {{"\t/START"}, true},
      {{"", "/START"}, true},  // an empty argument gives a leading blank
      {{}, false},
      {{""}, false},
      {{"/START", "now"}, false},
      {{"/STARTX"}, false},
      {{"/START "}, false},
      {{"-start"}, false},
      {{"START"}, false},
      {{"--headless"}, false},
  };
  for (const Case& c : cases) {
    std::vector<char*> argv{const_cast<char*>("/opt/kx-pabx/bin/kx-pabx")};
    for (const char* a : c.args) argv.push_back(const_cast<char*>(a));
    const std::string tail = CommandTail(static_cast<int>(argv.size()), argv.data());
    EXPECT_EQ(StartSwitchGiven(tail), c.start) << '"' << tail << '"';
  }
}

}  // namespace
}  // namespace kx
