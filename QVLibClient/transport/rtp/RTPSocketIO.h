// Waiting, waking and reading for the transmitters: the one way the IPv4,
// IPv6 and external transmitters wait for data (poll, so descriptors above
// FD_SETSIZE work), wake a waiting thread (one byte into an abort pipe whose
// ends never block), empty that pipe, and take every datagram waiting on a
// socket (read until the socket is empty, never asking FIONREAD first: on
// Linux it gives the size of the first queued datagram, so an empty datagram
// at the head would look like an empty socket and stall reception).
//
// Threads: a transmitter's owner calls these for it; only RTPWriteAbortByte
// is called from another thread, while a wait sits in RTPWaitReadable.
#pragma once

#include <sys/socket.h>

#include <cstddef>
#include <cstdint>
#include <functional>

#include "transport/rtp/RTPTime.h"

namespace qvrtp {

// A pipe with both ends non-blocking and close-on-exec; false (fds set to
// -1) when it cannot be made.
bool RTPOpenAbortPipe(int fds[2]);
// Closes both ends that are open and sets them to -1.
void RTPCloseAbortPipe(int fds[2]);
// One wake-up byte. A full pipe is already readable: the byte is not needed.
void RTPWriteAbortByte(int writefd);
// Reads the pipe until it is empty, 256 bytes at a time.
void RTPDrainAbortPipe(int readfd);

// Waits until one of the count descriptors is readable or the delay ends;
// readable[i] says which (all false after a time-out or a signal). Returns
// the number of readable descriptors, or -1 when poll failed.
int RTPWaitReadable(const int* fds, size_t count, const RTPTime& delay, bool* readable);

// One datagram as it left the socket: the wall-clock receive time and the
// millisecond receive stamp are read just before it was taken.
struct RTPDatagram {
    const uint8_t* data;
    size_t length; // above 0: empty datagrams are skipped
    const sockaddr_storage* source;
    RTPTime receivetime;
    uint32_t receivestamp;
};

// Takes every datagram waiting on sock into buffer, one by one, and hands
// each to take; a negative result of take ends the loop with that result.
// Failed reads (a queued ICMP error is reported once) are skipped, a few in a
// row at most, and one call takes at most kRTPMaxDatagramsPerPoll datagrams,
// so a flood cannot hold the polling thread. Returns 0 or take's error.
constexpr int kRTPMaxDatagramsPerPoll = 4096;
int RTPReceiveAll(int sock, uint8_t* buffer, size_t size, const std::function<int(const RTPDatagram&)>& take);

} // namespace qvrtp
