/*
 * Starts Winsock once for the whole process and turns Winsock error numbers into errno values.
 * Socket code can then report failures with the same numbers it uses on other systems.
 */
#include "WinSocket.h"

#include <winsock2.h>

#include <cerrno>

namespace kx {

int StartSockets() {
  // Never cleaned up: sockets may be closed until the process ends.
  static const int result = [] {
    WSADATA data;
    const int rc = ::WSAStartup(MAKEWORD(2, 2), &data);
    // WSAStartup returns its error directly instead of through WSAGetLastError, so rc itself is
    // mapped.
    return rc == 0 ? 0 : ErrnoFromSocketError(rc);
  }();
  return result;
}

int ErrnoFromSocketError(int wsaError) {
  switch (wsaError) {
    // No error stays 0, so callers can test the result as a plain failure flag.
    case 0: return 0;
    case WSAEWOULDBLOCK: return EAGAIN;
    case WSAEINPROGRESS: return EINPROGRESS;
    case WSAEALREADY: return EALREADY;
    case WSAEINTR: return EINTR;
    case WSAEBADF:
    case WSAENOTSOCK: return EBADF;
    case WSAEACCES: return EACCES;
    case WSAEFAULT: return EFAULT;
    case WSAEINVAL: return EINVAL;
    case WSAEMFILE: return EMFILE;
    case WSAEMSGSIZE: return EMSGSIZE;
    case WSAEAFNOSUPPORT: return EAFNOSUPPORT;
    case WSAEADDRINUSE: return EADDRINUSE;
    case WSAEADDRNOTAVAIL: return EADDRNOTAVAIL;
    case WSAENETDOWN: return ENETDOWN;
    case WSAENETUNREACH: return ENETUNREACH;
    case WSAENETRESET: return ENETRESET;
    case WSAECONNABORTED: return ECONNABORTED;
    case WSAECONNRESET: return ECONNRESET;
    case WSAENOBUFS: return ENOBUFS;
    case WSAEISCONN: return EISCONN;
    case WSAENOTCONN: return ENOTCONN;
    // A send after shutdown is reported like a write to a closed pipe.
    case WSAESHUTDOWN: return EPIPE;
    case WSAETIMEDOUT: return ETIMEDOUT;
    case WSAECONNREFUSED: return ECONNREFUSED;
    case WSAEHOSTUNREACH: return EHOSTUNREACH;
    case WSAEHOSTDOWN: return EHOSTUNREACH;
    // Winsock not started, or not ready, is treated as a network that is down.
    case WSANOTINITIALISED:
    case WSASYSNOTREADY: return ENETDOWN;
    // Any unmapped Winsock number becomes EIO, so callers never receive a raw Winsock value.
    default: return EIO;
  }
}

int LastSocketErrno() { return ErrnoFromSocketError(::WSAGetLastError()); }

}  // namespace kx
