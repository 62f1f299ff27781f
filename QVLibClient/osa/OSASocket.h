#pragma once
// Thin wrappers over BSD sockets. Each keeps the system call's arguments,
// results and errno; the calls that may block (select, send, recv) are
// repeated while a signal interrupts them (an interrupted select restarts
// with the same time-out, so signals can lengthen the wait). Nothing is
// logged. No state; any thread, each descriptor used by its owner only.

#include <cstdint>
#include <sys/select.h>
#include <sys/socket.h>
#include <sys/time.h>

// Nothing to prepare on POSIX systems; true.
bool osa_network_init();
void osa_network_cleanup();

// A descriptor, or -1 with errno. Created close-on-exec, as are those
// osa_socket_accept gives.
int osa_socket_create(int family, int type, int protocol);
// 0, or -1 with errno (EINPROGRESS for a non-blocking socket still connecting).
int osa_socket_connect(int socket, const sockaddr* address, uint32_t addressLength);
int osa_socket_bind(int socket, const sockaddr* address, uint32_t addressLength);
int osa_socket_listen(int socket, int backlog);
// The new descriptor or -1; `addressLength` is in/out and may be null with
// a null address.
int osa_socket_accept(int socket, sockaddr* address, uint32_t* addressLength);
// Ready descriptors, 0 on time-out, -1 on errors other than EINTR.
int osa_socket_select(int highestPlusOne, fd_set* readSet, fd_set* writeSet, fd_set* errorSet, timeval* timeout);
// Bytes sent (possibly fewer than asked: the caller resumes) or -1. Sends
// of more than INT32_MAX bytes are cut to that, as the count is 32-bit.
int32_t osa_socket_send(int socket, const void* data, uint64_t length, int flags);
// Bytes received, 0 when the peer closed, or -1. Sizes above INT32_MAX
// are cut to that.
int32_t osa_socket_recv(int socket, void* buffer, uint64_t size, int flags);
// Neither flag: false without a call; read, write or both: shutdown with
// SHUT_RD, SHUT_WR or SHUT_RDWR; true when it returned 0.
bool osa_shutdown_socket(int socket, bool read, bool write);
// 0 or -1.
int osa_close_socket(int socket);
