#pragma once
#include <chrono>
#include <filesystem>
#include <string>
#include <vector>

namespace kx::test {

// How a child program ended and what it printed.
struct ChildResult {
  bool exited = false;  // false: killed by a signal, or still running at the deadline
  int status = -1;      // exit status, or the signal number
  bool timedOut = false;
  std::string out;
  std::string err;
};

// Runs `program` with `args`, its output caught in files under `workDir`;
// waits until it ends or `timeout` passes (then kills it).
ChildResult RunChild(const std::filesystem::path& program, const std::vector<std::string>& args,
                     const std::filesystem::path& workDir,
                     std::chrono::milliseconds timeout = std::chrono::seconds(30));

std::string ReadFile(const std::filesystem::path& path);

}  // namespace kx::test
