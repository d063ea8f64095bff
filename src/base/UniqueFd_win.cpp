#include <winsock2.h>
#include <io.h>

#include <cerrno>
#include <cstdint>

#include "UniqueFd.h"
#include "WinSocket.h"

namespace kx {

// Three kinds share the number here: a C runtime descriptor (an open entry
// of the runtime's small table), a socket, or a kernel handle such as a
// port's. Sockets and handles are kernel values, not table entries.
int CloseDescriptor(int fd) noexcept {
  if (::_get_osfhandle(fd) != -1) return ::_close(fd) == 0 ? 0 : errno;
  if (::closesocket(static_cast<SOCKET>(fd)) == 0) return 0;
  const int wsa = ::WSAGetLastError();
  if (wsa != WSAENOTSOCK && wsa != WSANOTINITIALISED) return ErrnoFromSocketError(wsa);
  return ::CloseHandle(reinterpret_cast<HANDLE>(static_cast<intptr_t>(fd))) ? 0 : EBADF;
}

}  // namespace kx
