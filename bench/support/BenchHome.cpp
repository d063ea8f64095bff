/*
 * Clears the proxy variables from the environment and makes a fresh, uniquely named directory that
 * becomes KXPABX_HOME for the benchmark.
 */
#include "BenchHome.h"

#include <cstdio>
#include <cstdlib>
#include <string>

#include <unistd.h>

namespace kx::bench {

void DropProxySettings() {
  for (const char* name : {"http_proxy", "HTTP_PROXY", "https_proxy", "HTTPS_PROXY", "all_proxy", "ALL_PROXY"})
    ::unsetenv(name);
}

std::filesystem::path MakeBenchHome(const char* name, std::filesystem::path base) {
  // An empty base means $TMPDIR, else /tmp; when mkdtemp fails the path is empty and KXPABX_HOME
  // stays unchanged.
  if (base.empty()) base = std::getenv("TMPDIR") ? std::getenv("TMPDIR") : "/tmp";
  std::string pattern = (base / (std::string(name) + "-XXXXXX")).string();
  if (!::mkdtemp(pattern.data())) {
    std::perror("mkdtemp");
    return {};
  }
  ::setenv("KXPABX_HOME", pattern.c_str(), 1);
  return pattern;
}

}  // namespace kx::bench
