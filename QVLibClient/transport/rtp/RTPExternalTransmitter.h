#pragma once
// A transmitter whose datagrams the session's owner moves itself: outgoing RTP and
// RTCP go to an RTPExternalOutput the owner supplies; received datagrams are handed
// in through the RTPExternalInput named in the transmission info. No sockets, no
// destinations, no filters. One caller at a time; AbortWait (and an injection) may
// come from another thread while WaitForIncomingData waits on the abort pipe
// (RTPSocketIO: poll, then the pipe read until empty).

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <list>

#include "transport/rtp/RTPTransmitter.h"

namespace qvrtp {

class RTPAddress;
class RTPExternalTransmitter;

// Supplied by the owner; not owned by the transmitter.
class RTPExternalOutput {
public:
    virtual ~RTPExternalOutput() = default;
    // True when the datagram went out.
    virtual bool SendRTPPacket(const void* data, size_t len) = 0;
    virtual bool SendRTCPPacket(const void* data, size_t len) = 0;
    // Whether a datagram from this address is the session's own.
    virtual bool IsOwnAddress(const RTPAddress* addr) = 0;
};

// The owner's door for received datagrams; does nothing unless the transmitter is
// initialised and created.
class RTPExternalInput {
public:
    explicit RTPExternalInput(RTPExternalTransmitter& trans) : m_trans(trans) {}
    void InjectRTP(const void* data, size_t len, const RTPAddress& a);
    void InjectRTCP(const void* data, size_t len, const RTPAddress& a);
    // RTCP when the second octet is a type between 200 and 204, else RTP.
    void InjectRTPorRTCP(const void* data, size_t len, const RTPAddress& a);

private:
    RTPExternalTransmitter& m_trans;
};

class RTPExternalTransmissionParams : public RTPTransmissionParams {
public:
    RTPExternalTransmissionParams(RTPExternalOutput* sender, int headeroverhead)
        : RTPTransmissionParams(RTPTransmitter::ExternalProtocol), m_sender(sender), m_headersize(headeroverhead) {}
    RTPExternalOutput* GetSender() const { return m_sender; }
    int GetAdditionalHeaderSize() const { return m_headersize; }

private:
    RTPExternalOutput* m_sender;
    int m_headersize;
};

class RTPExternalTransmissionInfo : public RTPTransmissionInfo {
public:
    explicit RTPExternalTransmissionInfo(RTPExternalInput* input)
        : RTPTransmissionInfo(RTPTransmitter::ExternalProtocol), m_input(input) {}
    RTPExternalInput* GetPacketInjector() const { return m_input; }

private:
    RTPExternalInput* m_input;
};

class RTPExternalTransmitter : public RTPTransmitter {
public:
    explicit RTPExternalTransmitter(RTPMemoryManager* mgr = nullptr);
    ~RTPExternalTransmitter() override;

    int Init(bool threadsafe) override;
    int Create(size_t maxpacksize, const RTPTransmissionParams* transparams) override;
    void Destroy() override;
    RTPTransmissionInfo* GetTransmissionInfo() override;
    void DeleteTransmissionInfo(RTPTransmissionInfo* inf) override;

    int GetLocalHostName(uint8_t* buffer, size_t* bufferlength) override;
    bool ComesFromThisTransmitter(const RTPAddress* addr) override;
    size_t GetPacketOverhead() override;

    int Poll() override;
    int WaitForIncomingData(const RTPTime& delay, bool* dataavailable = nullptr) override;
    int AbortWait() override;

    int SendRTPData(const void* data, size_t len) override;
    int SendRTCPData(const void* data, size_t len) override;

    int AddDestination(const RTPAddress& addr) override;
    int DeleteDestination(const RTPAddress& addr) override;
    void ClearDestinations() override;

    bool SupportsMulticasting() override;
    int JoinMulticastGroup(const RTPAddress& addr) override;
    int LeaveMulticastGroup(const RTPAddress& addr) override;
    void LeaveAllMulticastGroups() override;

    int SetReceiveMode(RTPTransmitter::ReceiveMode m) override;
    int AddToIgnoreList(const RTPAddress& addr) override;
    int DeleteFromIgnoreList(const RTPAddress& addr) override;
    void ClearIgnoreList() override;
    int AddToAcceptList(const RTPAddress& addr) override;
    int DeleteFromAcceptList(const RTPAddress& addr) override;
    void ClearAcceptList() override;
    int SetMaximumPacketSize(size_t s) override;

    bool NewDataAvailable() override;
    RTPRawPacket* GetNextPacket() override;

    void InjectRTP(const void* data, size_t len, const RTPAddress& a);
    void InjectRTCP(const void* data, size_t len, const RTPAddress& a);
    void InjectRTPorRTCP(const void* data, size_t len, const RTPAddress& a);

private:
    void Inject(const void* data, size_t len, const RTPAddress& a, bool rtp);
    void FlushPackets();
    void ClosePipe();

    bool m_init;
    bool m_created;
    // Read by AbortWait and Destroy on another thread while a wait runs.
    std::atomic<bool> m_waitingfordata;
    RTPExternalOutput* m_sender;
    RTPExternalInput m_packetinjector;
    std::list<RTPRawPacket*> m_rawpacketlist;
    uint8_t* m_localhostname;
    size_t m_localhostnamelength;
    size_t m_maxpacksize;
    int m_headersize;
    int m_abortdesc[2];
};

} // namespace qvrtp
