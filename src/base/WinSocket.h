#pragma once

namespace kx {

// Winsock, started once per process; 0 or the errno of the failure.
int StartSockets();

// The errno number for a Winsock error (WSAECONNREFUSED is ECONNREFUSED...),
// so that callers see the same numbers on every system.
int ErrnoFromSocketError(int wsaError);

// ErrnoFromSocketError(WSAGetLastError()).
int LastSocketErrno();

}  // namespace kx
