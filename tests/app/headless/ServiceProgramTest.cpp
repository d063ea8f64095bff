// kx-pabxd stands without Qt: a server installs no desktop stack for it.
#include <gtest/gtest.h>

#include "RunningChild.h"

namespace kx {
namespace {

std::vector<std::string> Libraries(const std::string& program) {
  test::RunningChild ldd("/usr/bin/ldd", {program});
  EXPECT_EQ(test::DescribeStatus(ldd.Wait()), "exit 0") << ldd.Err();
  return ldd.OutLines();
}

bool Mentions(const std::vector<std::string>& lines, const std::string& text) {
  for (const auto& line : lines)
    if (line.find(text) != std::string::npos) return true;
  return false;
}

TEST(ServiceProgram, LinksNoQt) {
  const auto service = Libraries(KX_PABXD_PROGRAM);
  ASSERT_TRUE(Mentions(service, "libc.so")) << "ldd said nothing useful";
  EXPECT_FALSE(Mentions(service, "libQt")) << "kx-pabxd links Qt";
  EXPECT_FALSE(Mentions(service, "libGL")) << "kx-pabxd links GL";
  // The check itself sees Qt where it is.
  EXPECT_TRUE(Mentions(Libraries(KX_PABX_PROGRAM), "libQt6Widgets"));
}

}  // namespace
}  // namespace kx
