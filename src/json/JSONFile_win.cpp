// File access of JSONParser. File errors only give false: they put nothing
// into cErrMsg.
#include <windows.h>

#include <limits>
#include <string>

#include "JSONParser.h"

namespace kx {
namespace {

struct Handle {
  HANDLE h;
  explicit Handle(HANDLE handle) : h(handle) {}
  ~Handle() {
    if (h != INVALID_HANDLE_VALUE) CloseHandle(h);
  }
  Handle(const Handle&) = delete;
  Handle& operator=(const Handle&) = delete;
  bool valid() const { return h != INVALID_HANDLE_VALUE; }
  // False when closing failed: the data may not have reached the file.
  bool Close() {
    const bool ok = CloseHandle(h) != 0;
    h = INVALID_HANDLE_VALUE;
    return ok;
  }
};

constexpr DWORD kChunk = 1u << 30;

}  // namespace

bool JSONParser::LoadFromFile(const std::filesystem::path& file) {
  Handle fd(CreateFileW(file.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_EXISTING,
                        FILE_ATTRIBUTE_NORMAL, nullptr));
  if (!fd.valid()) return false;
  LARGE_INTEGER size{};
  if (GetFileType(fd.h) != FILE_TYPE_DISK || !GetFileSizeEx(fd.h, &size) || size.QuadPart <= 0) return false;
  if (static_cast<unsigned long long>(size.QuadPart) > std::numeric_limits<std::size_t>::max() / 2) return false;
  std::string data(static_cast<std::size_t>(size.QuadPart), '\0');
  for (std::size_t done = 0; done < data.size();) {
    DWORD got = 0;
    const DWORD want = static_cast<DWORD>(std::min<std::size_t>(data.size() - done, kChunk));
    if (!ReadFile(fd.h, data.data() + done, want, &got, nullptr) || got == 0) return false;
    done += got;
  }
  fd.Close();
  return LoadFromMemory(data.data(), data.size());
}

bool JSONParser::SaveToFile(const std::filesystem::path& file, bool formatted) {
  if (!SaveToMemory(formatted) || buffer_.Length() == 0) return false;
  Handle fd(CreateFileW(file.c_str(), GENERIC_WRITE, FILE_SHARE_READ, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL,
                        nullptr));
  if (!fd.valid()) return false;
  bool written = true;
  for (std::size_t done = 0; written && done < buffer_.Length();) {
    DWORD put = 0;
    const DWORD want = static_cast<DWORD>(std::min<std::size_t>(buffer_.Length() - done, kChunk));
    written = WriteFile(fd.h, buffer_.Data() + done, want, &put, nullptr) && put > 0;
    done += put;
  }
  return fd.Close() && written;
}

}  // namespace kx
