// File access of JSONParser. File errors only give false: they put nothing
// into cErrMsg.
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/types.h>
#include <unistd.h>

#include <cerrno>
#include <string>

#include "Interrupted.h"
#include "JSONParser.h"
#include "UniqueFd.h"

namespace kx {
namespace {

// Repeats a read or write until all of `size` bytes went through.
template <class Transfer>
bool Whole(std::size_t size, const Transfer& transfer) {
  std::size_t done = 0;
  while (done < size) {
    const ssize_t moved = RetryOnSignal([&] { return transfer(done, size - done); });
    if (moved <= 0) return false;
    done += static_cast<std::size_t>(moved);
  }
  return true;
}

}  // namespace

bool JSONParser::LoadFromFile(const std::filesystem::path& file) {
  UniqueFd fd(RetryOnSignal([&] { return ::open(file.c_str(), O_RDONLY | O_CLOEXEC); }));
  if (!fd.valid()) return false;
  struct stat info {};
  if (::fstat(fd.get(), &info) != 0 || !S_ISREG(info.st_mode) || info.st_size <= 0) return false;
  std::string data(static_cast<std::size_t>(info.st_size), '\0');
  if (!Whole(data.size(), [&](std::size_t at, std::size_t n) { return ::read(fd.get(), data.data() + at, n); }))
    return false;
  fd.reset();
  return LoadFromMemory(data.data(), data.size());
}

bool JSONParser::SaveToFile(const std::filesystem::path& file, bool formatted) {
  if (!SaveToMemory(formatted) || buffer_.Length() == 0) return false;
  UniqueFd fd(RetryOnSignal([&] { return ::open(file.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644); }));
  if (!fd.valid()) return false;
  const bool written =
      Whole(buffer_.Length(), [&](std::size_t at, std::size_t n) { return ::write(fd.get(), buffer_.Data() + at, n); });
  // A failed close may mean the data did not reach the file.
  const int closeError = fd.reset();
  return (closeError == 0 || closeError == EINTR) && written;
}

}  // namespace kx
