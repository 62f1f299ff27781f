// The engine's record of one connection (one peer). The engine's connection
// list holds the records by value; an owner builds a template record and
// AddConnection copies it into the list.
//
// Records change on the engine thread only, except: the byte counters (their
// own locks), the last ping time (checked and stamped by whichever thread
// sends over TCP: engine, network or input thread) and the fields the input
// path reads (RTP wait counter, TCP threshold, handshake), which are atomics.
#pragma once

#include "transport/BandwidthMeasurement.h"
#include "engine/QVPackets.h"
#include "osa/RollingWindow.h"
#include "transport/QVNetHeader.h"

#include <atomic>
#include <cstdint>
#include <list>
#include <vector>

class CCoder;
class CIRTPSession;
class CQVConnection;

// An atomic that copies by value, so records holding it stay copyable.
template <class T> class CQVCopyableAtomic {
public:
    CQVCopyableAtomic(T v = T()) : m_v(v) {}
    CQVCopyableAtomic(const CQVCopyableAtomic& o) : m_v(o.m_v.load()) {}
    CQVCopyableAtomic& operator=(const CQVCopyableAtomic& o) {
        m_v.store(o.m_v.load());
        return *this;
    }
    CQVCopyableAtomic& operator=(T v) {
        m_v.store(v);
        return *this;
    }
    operator T() const { return m_v.load(); }
    T operator++() { return ++m_v; }
    T operator--() { return --m_v; }
    bool CompareExchange(T& expected, T desired) { return m_v.compare_exchange_strong(expected, desired); }

private:
    std::atomic<T> m_v;
};

// Milliseconds between pings of one connection (periodic and piggy-backed).
constexpr int32_t QV_PING_INTERVAL_MS = 5001;
// Longer round trips are logged but kept out of the ping statistics.
constexpr int32_t QV_PING_MAX_KEPT_MS = 1000;

struct tEngineConnectInfo {
    CQVConnection* m_pConnection = nullptr; // owned by the engine once in the list
    // Threads other than the engine thread (input) that are sending with this
    // record; taken under the connections lock, dropped without it.
    CQVCopyableAtomic<int32_t> m_iPins = 0;
    uint32_t m_uEntityType = 0; // tQVEntityTypes of the peer
    uint8_t m_uVersionMajor = 0;
    uint8_t m_uVersionMinor = 0;
    uint8_t m_uVersionPatch = 0;
    uint16_t m_uInputPacketIndex = 0;
    // Coder output packets handed to this connection, either transport.
    CQVCopyableAtomic<int32_t> iRTPPacketWaitCounter{0};
    int32_t m_iStreamQuality = 0;
    uint32_t m_uOwnHelloNumber = 0; // random, never 0
    uint32_t m_uPeerHelloNumber = 0; // 0 until the peer's hello gave it
    int32_t m_iHelloCount = 0;
    CQVCopyableAtomic<bool> m_bHaveHandshake{false};
    uint32_t m_uLastHelloTime = 0;
    // Round trips of the last 8 pings in ms (engine thread adds; the
    // diagnostics read it).
    RollingWindow<int32_t, 8> m_pingStatistics;
    CQVCopyableAtomic<uint32_t> m_uLastPingTime{0};
    uint32_t m_uAddedTime = 0;
    std::vector<int32_t> m_aiPlayerIndexes;
    tQVPacketInputSetup m_inputSetup;
    std::list<CCoder*> m_videoCoders;
    std::list<CCoder*> m_audioCoders;
    std::list<CCoder*> m_outputCoders;
    int32_t m_aiOutputOff[2] = {0, 0}; // video, audio: 1 keeps coder output of that class away
    CBandwidthMeasurement m_bytesOut;
    CBandwidthMeasurement m_bytesIn;
    CQVCopyableAtomic<int32_t> m_iTCPPackets{0};

    // True when a ping is due at nowMs (at least 5001 ms since the last one,
    // by magnitude of the wrapping difference); a yes stamps nowMs as the new
    // last ping time, so of two threads asking at once only one gets it.
    bool CheckPingDue(uint32_t nowMs);

    // Coder output and input may use RTP: the wait counter has reached the
    // TCP threshold, the threshold is not -1, a session is given and the
    // handshake is done.
    bool RTPAllowed(const CIRTPSession* session) const;

    // Sends one packet over RTP when allowed, else (or when the RTP send
    // fails) over TCP through the connection, without counting bytes or
    // adding a ping. Engine thread or the thread submitting input.
    bool TransmitPacketOnRTPIfPossible(CIRTPSession* session, int queue, const tQVNetHeader* header,
                                       const unsigned char* data);
};
