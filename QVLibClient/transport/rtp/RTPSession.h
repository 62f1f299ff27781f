#pragma once
// The RTP library session: one transmitter, the source table, the RTP packet
// builder, the RTCP scheduler and the RTCP packet builder. The owner sends data
// through it, calls Poll to take in datagrams (which also sends RTCP reports, BYEs
// and handles SSRC collisions), and reads received packets from its source table.
//
// No threads and no locks: every call comes from the owner, one at a time (the
// client's RTP thread polls; sends happen under the client's session lock). Every
// failure is a negative code of RTPErrors.h; the session never logs.

#include <cstddef>
#include <cstdint>
#include <list>

#include "transport/rtp/RTCPPacketBuilder.h"
#include "transport/rtp/RTCPScheduler.h"
#include "transport/rtp/RTPCollisionList.h"
#include "transport/rtp/RTPMemoryObject.h"
#include "transport/rtp/RTPPacketBuilder.h"
#include "transport/rtp/RTPSessionParams.h"
#include "transport/rtp/RTPSessionSources.h"
#include "transport/rtp/RTPTime.h"
#include "transport/rtp/RTPTransmitter.h"

namespace qvrtp {

class RTPAddress;
class RTPClock;
class RTPPacket;
class RTPRandom;
class RTPSourceData;
class RTPTransmissionInfo;
class RTPTransmissionParams;
class RTCPAPPPacket;
class RTCPCompoundPacket;
class RTCPPacket;

class RTPSession : public RTPMemoryObject {
public:
    // Most queued BYE packets (one per SSRC change): a sender spoofing many
    // addresses with our SSRC cannot grow the queue without bound.
    static constexpr size_t kMaxQueuedBYEPackets = 32;

    // Without a generator the session makes its own (/dev/urandom, else rand48).
    explicit RTPSession(RTPRandom* rnd = nullptr, RTPMemoryManager* mgr = nullptr);
    ~RTPSession() override;

    RTPSession(const RTPSession&) = delete;
    RTPSession& operator=(const RTPSession&) = delete;

    int Create(const RTPSessionParams& sessparams, const RTPTransmissionParams* transparams = nullptr,
               RTPTransmitter::TransmissionProtocol proto = RTPTransmitter::UDPv4Protocol);
    // The transmitter stays the caller's; it must be initialised and created.
    int Create(const RTPSessionParams& sessparams, RTPTransmitter* transmitter);
    void Destroy();
    // Sends a BYE (if anything went out with the current SSRC), waiting at most
    // maxWaitTime for the scheduler to let it go, then tears down as Destroy does.
    void BYEDestroy(const RTPTime& maxWaitTime, const void* reason, size_t reasonlength);
    bool IsActive() const { return m_created; }

    uint32_t GetLocalSSRC();

    int AddDestination(const RTPAddress& addr);
    int DeleteDestination(const RTPAddress& addr);
    void ClearDestinations();
    bool SupportsMulticasting();
    int JoinMulticastGroup(const RTPAddress& addr);
    int LeaveMulticastGroup(const RTPAddress& addr);
    void LeaveAllMulticastGroups();

    int SendPacket(const void* data, size_t len);
    int SendPacket(const void* data, size_t len, uint8_t pt, bool mark, uint32_t timestampinc);
    int SendPacketEx(const void* data, size_t len, uint16_t hdrextID, const void* hdrextdata, size_t numhdrextwords);
    int SendPacketEx(const void* data, size_t len, uint8_t pt, bool mark, uint32_t timestampinc, uint16_t hdrextID,
                     const void* hdrextdata, size_t numhdrextwords);
    // Returns the compound packet's length on success.
    int SendRTCPAPPPacket(uint8_t subtype, const uint8_t name[4], const void* appdata, size_t appdatalen);

    int SetDefaultPayloadType(uint8_t pt);
    int SetDefaultMark(bool m);
    int SetDefaultTimestampIncrement(uint32_t timestampinc);
    int IncrementTimestamp(uint32_t inc);
    int IncrementTimestampDefault();
    int SetPreTransmissionDelay(const RTPTime& delay);

    RTPTransmissionInfo* GetTransmissionInfo();
    void DeleteTransmissionInfo(RTPTransmissionInfo* inf);

    int Poll();
    // Poll reading only the sockets an owner's own wait found readable (the
    // rest of the round, timeouts and RTCP, as Poll); with the descriptors
    // to wait on. False: the transmitter has none, Poll reads all.
    int Poll(bool readRTP, bool readRTCP);
    bool GetReceiveDescriptors(int* rtp, int* rtcp) const;
    int WaitForIncomingData(const RTPTime& delay, bool* dataavailable = nullptr);
    int AbortWait();
    RTPTime GetRTCPDelay();

    int BeginDataAccess();
    bool GotoFirstSource();
    bool GotoNextSource();
    bool GotoPreviousSource();
    bool GotoFirstSourceWithData();
    bool GotoNextSourceWithData();
    bool GotoPreviousSourceWithData();
    RTPSourceData* GetCurrentSourceInfo();
    RTPSourceData* GetSourceInfo(uint32_t ssrc);
    // The caller owns the packet and frees it with DeletePacket.
    RTPPacket* GetNextPacket();
    void DeletePacket(RTPPacket* p);
    int EndDataAccess();

    int SetReceiveMode(RTPTransmitter::ReceiveMode m);
    int AddToIgnoreList(const RTPAddress& addr);
    int DeleteFromIgnoreList(const RTPAddress& addr);
    void ClearIgnoreList();
    int AddToAcceptList(const RTPAddress& addr);
    int DeleteFromAcceptList(const RTPAddress& addr);
    void ClearAcceptList();

    int SetMaximumPacketSize(size_t s);
    int SetSessionBandwidth(double bw);
    int SetTimestampUnit(double u);

    void SetNameInterval(int count);
    void SetEMailInterval(int count);
    void SetLocationInterval(int count);
    void SetPhoneInterval(int count);
    void SetToolInterval(int count);
    void SetNoteInterval(int count);
    int SetLocalName(const void* s, size_t len);
    int SetLocalEMail(const void* s, size_t len);
    int SetLocalLocation(const void* s, size_t len);
    int SetLocalPhone(const void* s, size_t len);
    int SetLocalTool(const void* s, size_t len);
    int SetLocalNote(const void* s, size_t len);

    // "login@host" into buffer (in: its size; out: the CNAME's length, at most 255).
    int CreateCNAME(uint8_t* buffer, size_t* bufferlength, bool resolve);
    // The non-resolving form from given parts (login null: the fixed user word),
    // so the layout can be checked without the machine's own names.
    static void ComposeCNAME(uint8_t* buffer, size_t* bufferlength, const char* login, const char* hostname);

    // Seam for tests: the clock the session, its scheduler and builders read;
    // null restores the system clock.
    void SetClock(const RTPClock* clock);
    // Read-only views for tests and diagnostics.
    size_t GetQueuedBYECount() const { return m_byepackets.size(); }
    const RTPSources& GetSources() const { return m_sources; }
    RTPSources& GetSources() { return m_sources; }

protected:
    virtual RTPTransmitter* NewUserDefinedTransmitter() { return nullptr; }
    virtual void OnRTPPacket(RTPPacket*, const RTPTime&, const RTPAddress*) {}
    virtual void OnRTCPCompoundPacket(RTCPCompoundPacket*, const RTPTime&, const RTPAddress*) {}
    virtual void OnSSRCCollision(RTPSourceData*, const RTPAddress*, bool) {}
    virtual void OnCNAMECollision(RTPSourceData*, const RTPAddress*, const uint8_t*, size_t) {}
    virtual void OnNewSource(RTPSourceData*) {}
    virtual void OnRemoveSource(RTPSourceData*) {}
    virtual void OnTimeout(RTPSourceData*) {}
    virtual void OnBYETimeout(RTPSourceData*) {}
    virtual void OnAPPPacket(RTCPAPPPacket*, const RTPTime&, const RTPAddress*) {}
    virtual void OnUnknownPacketType(RTCPPacket*, const RTPTime&, const RTPAddress*) {}
    virtual void OnUnknownPacketFormat(RTCPPacket*, const RTPTime&, const RTPAddress*) {}
    virtual void OnNoteTimeout(RTPSourceData*) {}
    virtual void OnBYEPacket(RTPSourceData*) {}
    virtual void OnSendRTCPCompoundPacket(RTCPCompoundPacket*) {}

private:
    friend class RTPSessionSources;

    int InternalCreate(const RTPSessionParams& sessparams);
    int ProcessPolledData();
    RTPTime Now() const;
    void QueueBYE(RTCPCompoundPacket* pack);
    void ClearBYEQueue();

    RTPRandom* m_rtprnd;
    bool m_deletertprnd;
    RTPTransmitter* m_rtptrans;
    bool m_created;
    bool m_deletetransmitter;
    bool m_usingpollthread;
    bool m_acceptownpackets;
    bool m_useSR_BYEifpossible;
    size_t m_maxpacksize;
    double m_sessionbandwidth;
    double m_controlfragment;
    double m_sendermultiplier;
    double m_byemultiplier;
    double m_membermultiplier;
    double m_collisionmultiplier;
    double m_notemultiplier;
    bool m_sentpackets;
    RTPSessionSources m_sources;
    RTPPacketBuilder m_packetbuilder;
    RTCPScheduler m_rtcpsched;
    RTCPPacketBuilder m_rtcpbuilder;
    RTPCollisionList m_collisionlist;
    std::list<RTCPCompoundPacket*> m_byepackets;
    const RTPClock* m_clock;
};

} // namespace qvrtp
