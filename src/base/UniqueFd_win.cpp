#include <winsock2.h>
#include <io.h>

#include <cerrno>

#include "UniqueFd.h"
#include "WinSocket.h"

namespace kx {

// The descriptors held here are sockets; anything else is a C runtime one.
int CloseDescriptor(int fd) noexcept {
  if (::closesocket(static_cast<SOCKET>(fd)) == 0) return 0;
  const int wsa = ::WSAGetLastError();
  if (wsa != WSAENOTSOCK) return ErrnoFromSocketError(wsa);
  return ::_close(fd) == 0 ? 0 : errno;
}

}  // namespace kx
