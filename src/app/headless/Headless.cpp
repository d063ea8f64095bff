#include "Headless.h"

#include <cstdio>
#include <cstring>

namespace kx {

bool HeadlessWanted(int argc, char** argv) {
  for (int i = 1; i < argc; ++i)
    if (std::strcmp(argv[i], "--headless") == 0 || std::strcmp(argv[i], "--help") == 0 ||
        std::strcmp(argv[i], "--version") == 0)
      return true;
  return false;
}

int RunHeadless(int, char**) {
  std::fprintf(stderr, "kx-pabx: headless mode is not built yet\n");
  return 2;
}

}  // namespace kx
