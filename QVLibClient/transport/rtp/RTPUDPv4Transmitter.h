#pragma once
// UDP over IPv4 transmitter of the RTP library: two sockets on adjacent local
// ports (RTP on the even port base, RTCP on port base + 1), a destination
// list every packet goes to in insertion order, an accept or ignore list for
// incoming datagrams, IPv4 multicast groups and the local host name.
//
// Results are 0 or a negative code of RTPErrors.h. No locks (Init with
// thread safety gives -2). The receive side (Poll, WaitForIncomingData,
// NewDataAvailable, GetNextPacket) and the send side (SendRTPData,
// SendRTCPData) share only the sockets, so the owner may drive them from two
// threads (RTPThread polls, senders hold the session lock); every other call
// must not overlap either. AbortWait may be called from any thread while
// WaitForIncomingData blocks.

#include "transport/rtp/RTPHashTable.h"
#include "transport/rtp/RTPKeyHashTable.h"
#include "transport/rtp/RTPTransmitter.h"

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <list>
#include <netinet/in.h>

namespace qvrtp {

class RTPUDPv4TransmissionParams : public RTPTransmissionParams {
public:
    RTPUDPv4TransmissionParams() : RTPTransmissionParams(RTPTransmitter::UDPv4Protocol) {}

    // Must be even; RTCP uses portbase + 1.
    void SetPortbase(uint16_t pbase) { portbase_ = pbase; }
    uint16_t GetPortbase() const { return portbase_; }
    // Host byte order; 0 binds to any address.
    void SetBindIP(uint32_t ip) { bindip_ = ip; }
    uint32_t GetBindIP() const { return bindip_; }
    // Host byte order; 0 lets the kernel pick the interface.
    void SetMulticastInterfaceIP(uint32_t ip) { mcastifaceip_ = ip; }
    uint32_t GetMulticastInterfaceIP() const { return mcastifaceip_; }
    // Addresses (host order) that count as this host for
    // ComesFromThisTransmitter and the host name; empty means 127.0.0.1.
    void SetLocalIPList(const std::list<uint32_t>& iplist) { localIPs_ = iplist; }
    void ClearLocalIPList() { localIPs_.clear(); }
    const std::list<uint32_t>& GetLocalIPList() const { return localIPs_; }
    void SetMulticastTTL(uint8_t mcastTTL) { mcastTTL_ = mcastTTL; }
    uint8_t GetMulticastTTL() const { return mcastTTL_; }
    // Socket buffer sizes in bytes.
    void SetRTPSendBuffer(int s) { rtpsendbuf_ = s; }
    void SetRTPReceiveBuffer(int s) { rtprecvbuf_ = s; }
    void SetRTCPSendBuffer(int s) { rtcpsendbuf_ = s; }
    void SetRTCPReceiveBuffer(int s) { rtcprecvbuf_ = s; }
    int GetRTPSendBuffer() const { return rtpsendbuf_; }
    int GetRTPReceiveBuffer() const { return rtprecvbuf_; }
    int GetRTCPSendBuffer() const { return rtcpsendbuf_; }
    int GetRTCPReceiveBuffer() const { return rtcprecvbuf_; }

private:
    uint16_t portbase_ = 5000;
    uint32_t bindip_ = 0;
    uint32_t mcastifaceip_ = 0;
    std::list<uint32_t> localIPs_;
    uint8_t mcastTTL_ = 1;
    int rtpsendbuf_ = 32768;
    int rtprecvbuf_ = 32768;
    int rtcpsendbuf_ = 32768;
    int rtcprecvbuf_ = 32768;
};

class RTPUDPv4TransmissionInfo : public RTPTransmissionInfo {
public:
    RTPUDPv4TransmissionInfo(const std::list<uint32_t>& iplist, int rtpsock, int rtcpsock)
        : RTPTransmissionInfo(RTPTransmitter::UDPv4Protocol), localIPlist_(iplist), rtpsocket_(rtpsock),
          rtcpsocket_(rtcpsock) {}

    const std::list<uint32_t>& GetLocalIPList() const { return localIPlist_; }
    int GetRTPSocket() const { return rtpsocket_; }
    int GetRTCPSocket() const { return rtcpsocket_; }

private:
    std::list<uint32_t> localIPlist_;
    int rtpsocket_;
    int rtcpsocket_;
};

// One destination: the address and its RTP and RTCP (port + 1) socket
// addresses, prepared once in network byte order.
class RTPIPv4Destination {
public:
    RTPIPv4Destination(uint32_t ip = 0, uint16_t rtpport = 0);
    uint32_t GetIP() const { return ip_; }
    uint16_t GetRTPPort() const { return rtpport_; }
    const sockaddr_in* GetRTPSockAddr() const { return &rtpaddr_; }
    const sockaddr_in* GetRTCPSockAddr() const { return &rtcpaddr_; }
    bool operator==(const RTPIPv4Destination& d) const { return ip_ == d.ip_ && rtpport_ == d.rtpport_; }

private:
    uint32_t ip_;
    uint16_t rtpport_;
    sockaddr_in rtpaddr_;
    sockaddr_in rtcpaddr_;
};

constexpr unsigned int RTPUDPV4TRANS_HASHSIZE = 8317;

// The port takes no part: all destinations of one host share a bucket.
inline unsigned int RTPUDPv4Trans_GetHashIndex_IPv4Dest(const RTPIPv4Destination& d) {
    return d.GetIP() % RTPUDPV4TRANS_HASHSIZE;
}

inline unsigned int RTPUDPv4Trans_GetHashIndex_uint32_t(const uint32_t& k) { return k % RTPUDPV4TRANS_HASHSIZE; }

class RTPUDPv4Transmitter : public RTPTransmitter {
public:
    explicit RTPUDPv4Transmitter(RTPMemoryManager* mgr = nullptr);
    ~RTPUDPv4Transmitter() override;

    RTPUDPv4Transmitter(const RTPUDPv4Transmitter&) = delete;
    RTPUDPv4Transmitter& operator=(const RTPUDPv4Transmitter&) = delete;

    int Init(bool threadsafe) override;
    // maxpacksize must stay below 65536; params null means defaults.
    int Create(size_t maxpacksize, const RTPTransmissionParams* params) override;
    void Destroy() override;
    RTPTransmissionInfo* GetTransmissionInfo() override;
    void DeleteTransmissionInfo(RTPTransmissionInfo* inf) override;

    int GetLocalHostName(uint8_t* buffer, size_t* bufferlength) override;
    bool ComesFromThisTransmitter(const RTPAddress* addr) override;
    // 20 bytes of IPv4 header and 8 of UDP header.
    size_t GetPacketOverhead() override { return 28; }

    // Reads every datagram waiting on both sockets into the queue, each with
    // its receive time and a stamp read just before it was read.
    int Poll() override;
    int WaitForIncomingData(const RTPTime& delay, bool* dataavailable = nullptr) override;
    int AbortWait() override;
    // The two sockets, while created.
    bool GetReceiveDescriptors(int* rtp, int* rtcp) const override;
    // Poll reading only the sockets named.
    int PollReadable(bool rtp, bool rtcp) override;

    // One sendto per destination, in insertion order. -97 above the maximum
    // packet size. 0 also without destinations; when every destination
    // failed, ERR_RTP_TRANS_SENDERROR.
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

    // Covered ports of one source address: with allports clear exactly the
    // listed ports, with allports set every port except the listed ones.
    class PortInfo {
    public:
        std::list<uint16_t> portlist;
        bool all = false;
    };

private:
    using DestinationTable =
        RTPHashTable<RTPIPv4Destination, RTPUDPv4Trans_GetHashIndex_IPv4Dest, RTPUDPV4TRANS_HASHSIZE>;
    using MulticastTable = RTPHashTable<uint32_t, RTPUDPv4Trans_GetHashIndex_uint32_t, RTPUDPV4TRANS_HASHSIZE>;
    using AcceptIgnoreTable =
        RTPKeyHashTable<const uint32_t, PortInfo*, RTPUDPv4Trans_GetHashIndex_uint32_t, RTPUDPV4TRANS_HASHSIZE>;

    int CommonChecks() const;
    int CheckAddress(const RTPAddress& addr) const;
    int SendData(int sock, const void* data, size_t len, bool rtp);
    int PollSocket(bool rtp);
    bool ShouldAcceptData(uint32_t srcip, uint16_t srcport);
    // Adds or deletes addr on the list of listMode; refused in another mode.
    int EditList(const RTPAddress& addr, ReceiveMode listMode, bool add);
    // Empties the list when the transmitter is in listMode.
    void ClearList(ReceiveMode listMode);
    int ProcessAddAcceptIgnoreEntry(uint32_t ip, uint16_t port);
    int ProcessDeleteAcceptIgnoreEntry(uint32_t ip, uint16_t port);
    void ClearAcceptIgnoreInfo();
    void FlushPackets();
    bool SetMulticastTTL(uint8_t ttl);
    void CreateLocalIPList();
    void AddLoopbackAddress();
    void CloseSockets();
    void ClosePipe();

    bool init_ = false;
    // Both read by a waiting thread while AbortWait or Destroy run on another.
    std::atomic<bool> created_{false};
    std::atomic<bool> waitingfordata_{false};
    int rtpsock_ = -1;
    int rtcpsock_ = -1;
    uint32_t bindIP_ = 0;
    uint32_t mcastifaceIP_ = 0;
    std::list<uint32_t> localIPs_;
    uint16_t portbase_ = 0;
    uint8_t multicastTTL_ = 1;
    RTPTransmitter::ReceiveMode receivemode_ = AcceptEverything;
    uint8_t* localhostname_ = nullptr;
    size_t localhostnamelength_ = 0;
    DestinationTable destinations_;
    MulticastTable multicastgroups_;
    std::list<RTPRawPacket*> rawpacketlist_;
    bool supportsmulticasting_ = false;
    size_t maxpacksize_ = 0;
    AcceptIgnoreTable acceptignoreinfo_;
    int abortdesc_[2] = {-1, -1};
    // One 65535-byte receive buffer, allocated by Create.
    uint8_t* recvbuffer_ = nullptr;
};

} // namespace qvrtp
