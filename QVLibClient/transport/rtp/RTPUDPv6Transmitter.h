#pragma once
// RTP and RTCP over UDP on IPv6: two sockets on adjacent local ports (RTP on the
// even port base, RTCP on base + 1), a destination list every outgoing datagram
// goes to, accept/ignore filtering of senders, IPv6 multicast membership, and a
// queue of received datagrams with their receive time and millisecond stamp.
// No locks: one caller at a time; AbortWait may come from another thread while
// WaitForIncomingData waits (RTPSocketIO: poll, and every datagram read until
// the socket is empty).

#include <netinet/in.h>

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <list>

#include "transport/rtp/RTPHashTable.h"
#include "transport/rtp/RTPKeyHashTable.h"
#include "transport/rtp/RTPTransmitter.h"

namespace qvrtp {

class RTPUDPv6TransmissionParams : public RTPTransmissionParams {
public:
    RTPUDPv6TransmissionParams();

    void SetBindIP(const in6_addr& ip) { m_bindIP = ip; }
    in6_addr GetBindIP() const { return m_bindIP; }
    void SetMulticastInterfaceIndex(uint32_t idx) { m_mcastIfIndex = idx; }
    uint32_t GetMulticastInterfaceIndex() const { return m_mcastIfIndex; }
    void SetPortbase(uint16_t pbase) { m_portbase = pbase; }
    uint16_t GetPortbase() const { return m_portbase; }
    void SetLocalIPList(const std::list<in6_addr>& iplist) { m_localIPs = iplist; }
    void ClearLocalIPList() { m_localIPs.clear(); }
    const std::list<in6_addr>& GetLocalIPList() const { return m_localIPs; }
    void SetMulticastTTL(uint8_t mcastTTL) { m_multicastTTL = mcastTTL; }
    uint8_t GetMulticastTTL() const { return m_multicastTTL; }
    void SetRTPSendBuffer(int s) { m_rtpSendBuf = s; }
    int GetRTPSendBuffer() const { return m_rtpSendBuf; }
    void SetRTPReceiveBuffer(int s) { m_rtpRecvBuf = s; }
    int GetRTPReceiveBuffer() const { return m_rtpRecvBuf; }
    void SetRTCPSendBuffer(int s) { m_rtcpSendBuf = s; }
    int GetRTCPSendBuffer() const { return m_rtcpSendBuf; }
    void SetRTCPReceiveBuffer(int s) { m_rtcpRecvBuf = s; }
    int GetRTCPReceiveBuffer() const { return m_rtcpRecvBuf; }

private:
    uint16_t m_portbase;
    in6_addr m_bindIP;
    uint32_t m_mcastIfIndex;
    std::list<in6_addr> m_localIPs;
    uint8_t m_multicastTTL;
    int m_rtpSendBuf;
    int m_rtpRecvBuf;
    int m_rtcpSendBuf;
    int m_rtcpRecvBuf;
};

class RTPUDPv6TransmissionInfo : public RTPTransmissionInfo {
public:
    RTPUDPv6TransmissionInfo(const std::list<in6_addr>& iplist, int rtpsock, int rtcpsock)
        : RTPTransmissionInfo(RTPTransmitter::UDPv6Protocol), m_localIPs(iplist), m_rtpsocket(rtpsock),
          m_rtcpsocket(rtcpsock) {}
    const std::list<in6_addr>& GetLocalIPList() const { return m_localIPs; }
    int GetRTPSocket() const { return m_rtpsocket; }
    int GetRTCPSocket() const { return m_rtcpsocket; }

private:
    std::list<in6_addr> m_localIPs;
    int m_rtpsocket;
    int m_rtcpsocket;
};

// 16 octets compared as bytes (in6_addr has no ==).
struct RTPIn6Key {
    in6_addr ip;
    bool operator==(const RTPIn6Key& o) const { return std::memcmp(&ip, &o.ip, sizeof(ip)) == 0; }
};

class RTPIPv6Destination {
public:
    RTPIPv6Destination() : m_ip(), m_rtpAddr(), m_rtcpAddr() {}
    RTPIPv6Destination(const in6_addr& ip, uint16_t rtpport);
    const in6_addr& GetIP() const { return m_ip; }
    uint16_t GetRTPPort() const { return ntohs(m_rtpAddr.sin6_port); }
    const sockaddr_in6* GetRTPSockAddr() const { return &m_rtpAddr; }
    const sockaddr_in6* GetRTCPSockAddr() const { return &m_rtcpAddr; }
    bool operator==(const RTPIPv6Destination& o) const {
        return std::memcmp(&m_ip, &o.m_ip, sizeof(m_ip)) == 0 && m_rtpAddr.sin6_port == o.m_rtpAddr.sin6_port;
    }

private:
    in6_addr m_ip;
    sockaddr_in6 m_rtpAddr;
    sockaddr_in6 m_rtcpAddr;
};

// Last four octets as a big-endian number, modulo 8317.
unsigned int RTPUDPv6Trans_GetHashIndex_IPv6Dest(const RTPIPv6Destination& d);
unsigned int RTPUDPv6Trans_GetHashIndex_in6_addr(const RTPIn6Key& ip);

class RTPUDPv6Transmitter : public RTPTransmitter {
public:
    static constexpr unsigned int kHashSize = 8317;

    explicit RTPUDPv6Transmitter(RTPMemoryManager* mgr = nullptr);
    ~RTPUDPv6Transmitter() override;

    int Init(bool threadsafe) override;
    int Create(size_t maxpacksize, const RTPTransmissionParams* transparams) override;
    void Destroy() override;
    RTPTransmissionInfo* GetTransmissionInfo() override;
    void DeleteTransmissionInfo(RTPTransmissionInfo* inf) override;

    int GetLocalHostName(uint8_t* buffer, size_t* bufferlength) override;
    bool ComesFromThisTransmitter(const RTPAddress* addr) override;
    size_t GetPacketOverhead() override { return 48; }

    int Poll() override;
    int WaitForIncomingData(const RTPTime& delay, bool* dataavailable = nullptr) override;
    int AbortWait() override;
    // The two sockets, while created.
    bool GetReceiveDescriptors(int* rtp, int* rtcp) const override;
    // Poll reading only the sockets named.
    int PollReadable(bool rtp, bool rtcp) override;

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

    class PortInfo {
    public:
        PortInfo() : all(false) {}
        std::list<uint16_t> portlist;
        bool all;
    };

private:
    int CheckState() const;
    int CreateLocalIPList();
    void GetLocalIPList_DNS();
    void AddLoopbackAddress();
    bool SetMulticastTTL(uint8_t ttl);
    int PollSocket(bool rtp);
    bool ShouldAcceptData(const in6_addr& srcip, uint16_t srcport);
    // Adds or deletes addr on the list of listMode; refused in another mode.
    int EditList(const RTPAddress& addr, RTPTransmitter::ReceiveMode listMode, bool add);
    // Empties the list when the transmitter is in listMode.
    void ClearList(RTPTransmitter::ReceiveMode listMode);
    int ProcessAddAcceptIgnoreEntry(const in6_addr& ip, uint16_t port);
    int ProcessDeleteAcceptIgnoreEntry(const in6_addr& ip, uint16_t port);
    void ClearAcceptIgnoreInfo();
    void FlushPackets();
    void CloseSockets();
    void ClosePipe();

    bool m_init;
    bool m_created;
    // Read by AbortWait and Destroy on another thread while a wait runs.
    std::atomic<bool> m_waitingfordata;
    int m_rtpsock;
    int m_rtcpsock;
    in6_addr m_bindIP;
    uint32_t m_mcastifidx;
    std::list<in6_addr> m_localIPs;
    uint16_t m_portbase;
    uint8_t m_multicastTTL;
    RTPTransmitter::ReceiveMode m_receivemode;
    uint8_t* m_localhostname;
    size_t m_localhostnamelength;
    RTPHashTable<const RTPIPv6Destination, RTPUDPv6Trans_GetHashIndex_IPv6Dest, kHashSize> m_destinations;
    RTPHashTable<const RTPIn6Key, RTPUDPv6Trans_GetHashIndex_in6_addr, kHashSize> m_multicastgroups;
    std::list<RTPRawPacket*> m_rawpacketlist;
    bool m_supportsmulticasting;
    size_t m_maxpacksize;
    RTPKeyHashTable<const RTPIn6Key, PortInfo*, RTPUDPv6Trans_GetHashIndex_in6_addr, kHashSize> m_acceptignoreinfo;
    int m_abortdesc[2];
};

} // namespace qvrtp
