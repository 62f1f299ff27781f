#pragma once
// Sockets on 127.0.0.1 for tests that play a peer (a UDP proxy, a server
// that is not up yet, a port for a program that cannot take port 0).
// No state; any thread.

#include <cstdint>
#include <netinet/in.h>

namespace vltest {

// 127.0.0.1:port as a socket address.
sockaddr_in LoopbackAddress(uint16_t port);

// A socket of `type` (SOCK_DGRAM, SOCK_STREAM) bound to 127.0.0.1:port, 0
// asking for any free port; -1 with errno when it cannot be made or bound.
// *boundPort, when given, gets the port it holds. The caller closes it.
int BindLoopbackSocket(int type, uint16_t port, uint16_t* boundPort);

} // namespace vltest
