#pragma once
// Interface of every transmitter of the RTP library, with the parameter and
// information records the transmitters derive from.
//
// Results are 0 or a negative code of transport/rtp/RTPErrors.h. The library
// has no locks: the owner decides which thread makes which call (in the
// client the receive side runs on RTPThread and sends run under the RTP
// session's lock). AbortWait is the one call meant for another thread while
// WaitForIncomingData blocks.

#include "transport/rtp/RTPMemoryObject.h"
#include "transport/rtp/RTPTime.h"

#include <cstddef>
#include <cstdint>

namespace qvrtp {

class RTPAddress;
class RTPRawPacket;
class RTPTransmissionParams;
class RTPTransmissionInfo;

class RTPTransmitter : public RTPMemoryObject {
public:
    enum ReceiveMode { AcceptEverything = 0, AcceptListed = 1, IgnoreListed = 2 };
    enum TransmissionProtocol { UDPv4Protocol = 0, UDPv6Protocol = 1, ExternalProtocol = 2, UserProtocol = 3 };

    ~RTPTransmitter() override = default;

    virtual int Init(bool threadsafe) = 0;
    // maxpacksize: largest datagram payload; params may be null for defaults.
    virtual int Create(size_t maxpacksize, const RTPTransmissionParams* params) = 0;
    virtual void Destroy() = 0;

    // New record owned by the caller; give it back to DeleteTransmissionInfo.
    virtual RTPTransmissionInfo* GetTransmissionInfo() = 0;
    virtual void DeleteTransmissionInfo(RTPTransmissionInfo* inf) = 0;

    // Copies the host name (no terminator) into buffer; bufferlength is the
    // room on entry and the name's length on return. Too small: -69.
    virtual int GetLocalHostName(uint8_t* buffer, size_t* bufferlength) = 0;
    virtual bool ComesFromThisTransmitter(const RTPAddress* addr) = 0;
    // Header bytes the transport adds to each packet.
    virtual size_t GetPacketOverhead() = 0;

    virtual int Poll() = 0;
    virtual int WaitForIncomingData(const RTPTime& delay, bool* dataavailable = nullptr) = 0;
    virtual int AbortWait() = 0;
    // For an owner that waits itself (RTPSocketIO's RTPWaitReadable): the
    // RTP and RTCP descriptors whose readability means data for a poll, and
    // a poll that reads only the sockets a wait found readable. A
    // transmitter without such descriptors answers false and polls whole.
    virtual bool GetReceiveDescriptors(int* rtp, int* rtcp) const {
        (void)rtp;
        (void)rtcp;
        return false;
    }
    virtual int PollReadable(bool rtp, bool rtcp) {
        (void)rtp;
        (void)rtcp;
        return Poll();
    }

    virtual int SendRTPData(const void* data, size_t len) = 0;
    virtual int SendRTCPData(const void* data, size_t len) = 0;

    virtual int AddDestination(const RTPAddress& addr) = 0;
    virtual int DeleteDestination(const RTPAddress& addr) = 0;
    virtual void ClearDestinations() = 0;

    virtual bool SupportsMulticasting() = 0;
    virtual int JoinMulticastGroup(const RTPAddress& addr) = 0;
    virtual int LeaveMulticastGroup(const RTPAddress& addr) = 0;
    virtual void LeaveAllMulticastGroups() = 0;

    virtual int SetReceiveMode(RTPTransmitter::ReceiveMode m) = 0;
    virtual int AddToIgnoreList(const RTPAddress& addr) = 0;
    virtual int DeleteFromIgnoreList(const RTPAddress& addr) = 0;
    virtual void ClearIgnoreList() = 0;
    virtual int AddToAcceptList(const RTPAddress& addr) = 0;
    virtual int DeleteFromAcceptList(const RTPAddress& addr) = 0;
    virtual void ClearAcceptList() = 0;
    virtual int SetMaximumPacketSize(size_t s) = 0;

    virtual bool NewDataAvailable() = 0;
    // Oldest queued datagram, handed to the caller (free with RTPDelete and
    // the transmitter's memory manager); null when none.
    virtual RTPRawPacket* GetNextPacket() = 0;

protected:
    explicit RTPTransmitter(RTPMemoryManager* mgr) : RTPMemoryObject(mgr) {}
};

// Base of the transmitters' parameter records; tells which transmitter the
// record is meant for.
class RTPTransmissionParams {
public:
    virtual ~RTPTransmissionParams() = default;
    RTPTransmitter::TransmissionProtocol GetTransmissionProtocol() const { return protocol_; }

protected:
    explicit RTPTransmissionParams(RTPTransmitter::TransmissionProtocol p) : protocol_(p) {}

private:
    RTPTransmitter::TransmissionProtocol protocol_;
};

// Base of the transmitters' information records (sockets, local addresses).
class RTPTransmissionInfo {
public:
    virtual ~RTPTransmissionInfo() = default;
    RTPTransmitter::TransmissionProtocol GetTransmissionProtocol() const { return protocol_; }

protected:
    explicit RTPTransmissionInfo(RTPTransmitter::TransmissionProtocol p) : protocol_(p) {}

private:
    RTPTransmitter::TransmissionProtocol protocol_;
};

} // namespace qvrtp
