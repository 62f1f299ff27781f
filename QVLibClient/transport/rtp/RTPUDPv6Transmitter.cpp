#include "transport/rtp/RTPUDPv6Transmitter.h"

#include <arpa/inet.h>
#include <netdb.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <string>
#include <vector>

#include "transport/rtp/RTPErrors.h"
#include "transport/rtp/RTPIPv6Address.h"
#include "transport/rtp/RTPRawPacket.h"
#include "transport/rtp/RTPSocketIO.h"

namespace qvrtp {

namespace {
constexpr size_t kReceiveBufferSize = 65535;
constexpr size_t kMaxPacketSizeLimit = 65535;
constexpr size_t kHostNameBuffer = 1024;

unsigned int Last4Mod(const in6_addr& ip) {
    const uint8_t* b = ip.s6_addr;
    const uint32_t v = (uint32_t(b[12]) << 24) | (uint32_t(b[13]) << 16) | (uint32_t(b[14]) << 8) | uint32_t(b[15]);
    return v % RTPUDPv6Transmitter::kHashSize;
}

bool IsMulticast(const in6_addr& ip) { return ip.s6_addr[0] == 0xFF; }

bool SameIP(const in6_addr& a, const in6_addr& b) { return std::memcmp(&a, &b, sizeof(a)) == 0; }

} // namespace

unsigned int RTPUDPv6Trans_GetHashIndex_IPv6Dest(const RTPIPv6Destination& d) { return Last4Mod(d.GetIP()); }
unsigned int RTPUDPv6Trans_GetHashIndex_in6_addr(const RTPIn6Key& ip) { return Last4Mod(ip.ip); }

RTPUDPv6TransmissionParams::RTPUDPv6TransmissionParams()
    : RTPTransmissionParams(RTPTransmitter::UDPv6Protocol), m_portbase(5000), m_bindIP(in6addr_any), m_mcastIfIndex(0),
      m_multicastTTL(1), m_rtpSendBuf(32768), m_rtpRecvBuf(32768), m_rtcpSendBuf(32768), m_rtcpRecvBuf(32768) {}

RTPIPv6Destination::RTPIPv6Destination(const in6_addr& ip, uint16_t rtpport) : m_ip(ip), m_rtpAddr(), m_rtcpAddr() {
    m_rtpAddr.sin6_family = AF_INET6;
    m_rtpAddr.sin6_port = htons(rtpport);
    m_rtpAddr.sin6_addr = ip;
    m_rtcpAddr = m_rtpAddr;
    m_rtcpAddr.sin6_port = htons(static_cast<uint16_t>(rtpport + 1));
}

RTPUDPv6Transmitter::RTPUDPv6Transmitter(RTPMemoryManager* mgr)
    : RTPTransmitter(mgr), m_init(false), m_created(false), m_waitingfordata(false), m_rtpsock(-1), m_rtcpsock(-1),
      m_bindIP(in6addr_any), m_mcastifidx(0), m_portbase(0), m_multicastTTL(1),
      m_receivemode(RTPTransmitter::AcceptEverything), m_localhostname(nullptr), m_localhostnamelength(0),
      m_destinations(mgr), m_multicastgroups(mgr), m_supportsmulticasting(false), m_maxpacksize(0),
      m_acceptignoreinfo(mgr), m_abortdesc{-1, -1} {}

RTPUDPv6Transmitter::~RTPUDPv6Transmitter() { Destroy(); }

int RTPUDPv6Transmitter::CheckState() const {
    if (!m_init)
        return ERR_RTP_UDPV6TRANS_NOTINIT;
    if (!m_created)
        return ERR_RTP_UDPV6TRANS_NOTCREATED;
    return 0;
}

int RTPUDPv6Transmitter::Init(bool threadsafe) {
    if (m_init)
        return ERR_RTP_UDPV6TRANS_ALREADYINIT;
    if (threadsafe)
        return ERR_RTP_NOTHREADSUPPORT;
    m_init = true;
    return 0;
}

void RTPUDPv6Transmitter::CloseSockets() {
    if (m_rtpsock >= 0)
        close(m_rtpsock);
    if (m_rtcpsock >= 0)
        close(m_rtcpsock);
    m_rtpsock = -1;
    m_rtcpsock = -1;
}

void RTPUDPv6Transmitter::ClosePipe() { RTPCloseAbortPipe(m_abortdesc); }

int RTPUDPv6Transmitter::Create(size_t maxpacksize, const RTPTransmissionParams* transparams) {
    if (!m_init)
        return ERR_RTP_UDPV6TRANS_NOTINIT;
    if (m_created)
        return ERR_RTP_UDPV6TRANS_ALREADYCREATED;

    const RTPUDPv6TransmissionParams defaults;
    const RTPUDPv6TransmissionParams* params = &defaults;
    if (transparams != nullptr) {
        if (transparams->GetTransmissionProtocol() != RTPTransmitter::UDPv6Protocol)
            return ERR_RTP_UDPV6TRANS_ILLEGALPARAMETERS;
        params = static_cast<const RTPUDPv6TransmissionParams*>(transparams);
    }
    if (params->GetPortbase() % 2 != 0)
        return ERR_RTP_UDPV6TRANS_PORTBASENOTEVEN;

    m_rtpsock = socket(AF_INET6, SOCK_DGRAM | SOCK_CLOEXEC, 0);
    if (m_rtpsock < 0)
        return ERR_RTP_UDPV6TRANS_CANTCREATESOCKET;
    m_rtcpsock = socket(AF_INET6, SOCK_DGRAM | SOCK_CLOEXEC, 0);
    if (m_rtcpsock < 0) {
        CloseSockets();
        return ERR_RTP_UDPV6TRANS_CANTCREATESOCKET;
    }

    struct BufSetting {
        int sock;
        int opt;
        int value;
        int error;
    };
    const BufSetting settings[] = {
        {m_rtpsock, SO_RCVBUF, params->GetRTPReceiveBuffer(), ERR_RTP_UDPV6TRANS_CANTSETRTPRECEIVEBUF},
        {m_rtpsock, SO_SNDBUF, params->GetRTPSendBuffer(), ERR_RTP_UDPV6TRANS_CANTSETRTPTRANSMITBUF},
        {m_rtcpsock, SO_RCVBUF, params->GetRTCPReceiveBuffer(), ERR_RTP_UDPV6TRANS_CANTSETRTCPRECEIVEBUF},
        {m_rtcpsock, SO_SNDBUF, params->GetRTCPSendBuffer(), ERR_RTP_UDPV6TRANS_CANTSETRTCPTRANSMITBUF},
    };
    for (const BufSetting& s : settings) {
        if (setsockopt(s.sock, SOL_SOCKET, s.opt, &s.value, sizeof(s.value)) != 0) {
            CloseSockets();
            return s.error;
        }
    }

    m_bindIP = params->GetBindIP();
    m_mcastifidx = params->GetMulticastInterfaceIndex();

    sockaddr_in6 addr{};
    addr.sin6_family = AF_INET6;
    addr.sin6_addr = m_bindIP;
    addr.sin6_port = htons(params->GetPortbase());
    if (bind(m_rtpsock, reinterpret_cast<sockaddr*>(&addr), sizeof(addr)) != 0) {
        CloseSockets();
        return ERR_RTP_UDPV6TRANS_CANTBINDRTPSOCKET;
    }
    addr.sin6_port = htons(static_cast<uint16_t>(params->GetPortbase() + 1));
    if (bind(m_rtcpsock, reinterpret_cast<sockaddr*>(&addr), sizeof(addr)) != 0) {
        CloseSockets();
        return ERR_RTP_UDPV6TRANS_CANTBINDRTCPSOCKET;
    }

    m_localIPs = params->GetLocalIPList();
    if (m_localIPs.empty())
        CreateLocalIPList();

    m_supportsmulticasting = SetMulticastTTL(params->GetMulticastTTL());

    if (!RTPOpenAbortPipe(m_abortdesc)) {
        CloseSockets();
        m_localIPs.clear();
        return ERR_RTP_UDPV6TRANS_CANTCREATEPIPE;
    }

    if (maxpacksize > kMaxPacketSizeLimit) {
        CloseSockets();
        ClosePipe();
        m_localIPs.clear();
        return ERR_RTP_UDPV6TRANS_SPECIFIEDSIZETOOBIG;
    }

    m_maxpacksize = maxpacksize;
    m_portbase = params->GetPortbase();
    m_multicastTTL = params->GetMulticastTTL();
    m_receivemode = RTPTransmitter::AcceptEverything;
    m_localhostname = nullptr;
    m_localhostnamelength = 0;
    m_waitingfordata = false;
    m_created = true;
    return 0;
}

int RTPUDPv6Transmitter::CreateLocalIPList() {
    GetLocalIPList_DNS();
    AddLoopbackAddress();
    return 0;
}

void RTPUDPv6Transmitter::GetLocalIPList_DNS() {
    char name[kHostNameBuffer];
    if (gethostname(name, sizeof(name) - 1) != 0)
        return;
    name[sizeof(name) - 1] = 0;

    addrinfo hints{};
    hints.ai_family = AF_INET6;
    addrinfo* res = nullptr;
    if (getaddrinfo(name, nullptr, &hints, &res) != 0)
        return;
    for (addrinfo* ai = res; ai != nullptr; ai = ai->ai_next) {
        if (ai->ai_family != AF_INET6 || ai->ai_addr == nullptr || ai->ai_addrlen < sizeof(sockaddr_in6))
            continue;
        m_localIPs.push_back(reinterpret_cast<const sockaddr_in6*>(ai->ai_addr)->sin6_addr);
    }
    freeaddrinfo(res);
}

void RTPUDPv6Transmitter::AddLoopbackAddress() {
    for (const in6_addr& ip : m_localIPs) {
        if (SameIP(ip, in6addr_loopback))
            return;
    }
    m_localIPs.push_back(in6addr_loopback);
}

bool RTPUDPv6Transmitter::SetMulticastTTL(uint8_t ttl) {
    const int hops = ttl;
    const bool rtp = setsockopt(m_rtpsock, IPPROTO_IPV6, IPV6_MULTICAST_HOPS, &hops, sizeof(hops)) == 0;
    const bool rtcp = setsockopt(m_rtcpsock, IPPROTO_IPV6, IPV6_MULTICAST_HOPS, &hops, sizeof(hops)) == 0;
    return rtp && rtcp;
}

void RTPUDPv6Transmitter::FlushPackets() {
    for (RTPRawPacket* p : m_rawpacketlist)
        RTPDelete(p, GetMemoryManager());
    m_rawpacketlist.clear();
}

void RTPUDPv6Transmitter::ClearAcceptIgnoreInfo() {
    for (m_acceptignoreinfo.GotoFirstElement(); m_acceptignoreinfo.HasCurrentElement();
         m_acceptignoreinfo.GotoNextElement())
        RTPDelete(m_acceptignoreinfo.GetCurrentElement(), GetMemoryManager());
    m_acceptignoreinfo.Clear();
}

void RTPUDPv6Transmitter::Destroy() {
    if (!m_init || !m_created)
        return;
    RTPDeleteBuffer(GetMemoryManager(), m_localhostname);
    m_localhostname = nullptr;
    m_localhostnamelength = 0;
    // Read first: a wait in progress still holds the descriptors closed below.
    const bool wakewaiter = m_waitingfordata;
    CloseSockets();
    m_destinations.Clear();
    m_multicastgroups.Clear();
    FlushPackets();
    ClearAcceptIgnoreInfo();
    m_localIPs.clear();
    m_created = false;
    if (wakewaiter)
        RTPWriteAbortByte(m_abortdesc[1]);
    ClosePipe();
}

RTPTransmissionInfo* RTPUDPv6Transmitter::GetTransmissionInfo() {
    if (!m_init)
        return nullptr;
    return RTPNew<RTPUDPv6TransmissionInfo>(GetMemoryManager(), RTPMEM_TYPE_CLASS_TRANSMISSIONINFO, m_localIPs,
                                            m_rtpsock, m_rtcpsock);
}

void RTPUDPv6Transmitter::DeleteTransmissionInfo(RTPTransmissionInfo* inf) {
    if (m_init)
        RTPDelete(inf, GetMemoryManager());
}

int RTPUDPv6Transmitter::GetLocalHostName(uint8_t* buffer, size_t* bufferlength) {
    int status = CheckState();
    if (status < 0)
        return status;

    if (m_localhostname == nullptr) {
        if (m_localIPs.empty())
            return ERR_RTP_UDPV6TRANS_NOLOCALIPS;

        std::vector<std::string> names;
        auto known = [&](const std::string& n) { return std::find(names.begin(), names.end(), n) != names.end(); };
        for (const in6_addr& ip : m_localIPs) {
            // A stable resolver gives the same names again: stop at the first repeat.
            bool repeat = false;
            while (!repeat) {
                hostent* he = gethostbyaddr(&ip, sizeof(ip), AF_INET6);
                if (he == nullptr || he->h_name == nullptr)
                    break;
                std::string n = he->h_name;
                if (known(n))
                    break;
                names.push_back(n);
                for (char** alias = he->h_aliases; alias != nullptr && *alias != nullptr; alias++) {
                    std::string a = *alias;
                    if (known(a)) {
                        repeat = true;
                        break;
                    }
                    names.push_back(a);
                }
            }
        }

        std::string chosen;
        std::sort(names.begin(), names.end());
        for (const std::string& n : names) {
            if (n.find('.') != std::string::npos) {
                chosen = n;
                break;
            }
        }
        if (chosen.empty()) {
            const uint8_t* b = m_localIPs.front().s6_addr;
            char text[48];
            std::snprintf(text, sizeof(text), "%04X:%04X:%04X:%04X:%04X:%04X:%04X:%04X", (b[0] << 8) | b[1],
                          (b[2] << 8) | b[3], (b[4] << 8) | b[5], (b[6] << 8) | b[7], (b[8] << 8) | b[9],
                          (b[10] << 8) | b[11], (b[12] << 8) | b[13], (b[14] << 8) | b[15]);
            chosen = text;
        }
        m_localhostname = RTPNewBuffer(GetMemoryManager(), RTPMEM_TYPE_OTHER, chosen.size() + 1);
        if (m_localhostname == nullptr)
            return ERR_RTP_OUTOFMEM;
        std::memcpy(m_localhostname, chosen.c_str(), chosen.size() + 1);
        m_localhostnamelength = chosen.size();
    }

    if (*bufferlength < m_localhostnamelength) {
        *bufferlength = m_localhostnamelength;
        return ERR_RTP_TRANS_BUFFERLENGTHTOOSMALL;
    }
    std::memcpy(buffer, m_localhostname, m_localhostnamelength);
    *bufferlength = m_localhostnamelength;
    return 0;
}

bool RTPUDPv6Transmitter::ComesFromThisTransmitter(const RTPAddress* addr) {
    if (!m_init || !m_created || addr == nullptr || addr->GetAddressType() != RTPAddress::AddressIPv6)
        return false;
    const auto* a = static_cast<const RTPIPv6Address*>(addr);
    if (a->GetPort() != m_portbase && a->GetPort() != static_cast<uint16_t>(m_portbase + 1))
        return false;
    const in6_addr ip = a->GetIP();
    for (const in6_addr& local : m_localIPs) {
        if (SameIP(local, ip))
            return true;
    }
    return false;
}

int RTPUDPv6Transmitter::Poll() { return PollReadable(true, true); }

int RTPUDPv6Transmitter::PollReadable(bool rtp, bool rtcp) {
    int status = CheckState();
    if (status < 0)
        return status;
    if (rtp)
        status = PollSocket(true);
    if (status >= 0 && rtcp)
        status = PollSocket(false);
    return status;
}

bool RTPUDPv6Transmitter::GetReceiveDescriptors(int* rtp, int* rtcp) const {
    if (CheckState() < 0)
        return false;
    *rtp = m_rtpsock;
    *rtcp = m_rtcpsock;
    return true;
}

int RTPUDPv6Transmitter::PollSocket(bool rtp) {
    static thread_local std::vector<uint8_t> buffer(kReceiveBufferSize);
    return RTPReceiveAll(rtp ? m_rtpsock : m_rtcpsock, buffer.data(), buffer.size(), [&](const RTPDatagram& d) {
        if (d.source->ss_family != AF_INET6)
            return 0;
        const auto* src = reinterpret_cast<const sockaddr_in6*>(d.source);
        const uint16_t port = ntohs(src->sin6_port);
        if (m_receivemode != RTPTransmitter::AcceptEverything && !ShouldAcceptData(src->sin6_addr, port))
            return 0;

        RTPMemoryManager* mgr = GetMemoryManager();
        auto* addr = RTPNew<RTPIPv6Address>(mgr, RTPMEM_TYPE_CLASS_RTPADDRESS, src->sin6_addr, port);
        if (addr == nullptr)
            return ERR_RTP_OUTOFMEM;
        uint8_t* data = RTPNewBuffer(
            mgr, rtp ? RTPMEM_TYPE_BUFFER_RECEIVEDRTPPACKET : RTPMEM_TYPE_BUFFER_RECEIVEDRTCPPACKET, d.length);
        if (data == nullptr) {
            RTPDelete(addr, mgr);
            return ERR_RTP_OUTOFMEM;
        }
        std::memcpy(data, d.data, d.length);
        auto* raw = RTPNew<RTPRawPacket>(mgr, RTPMEM_TYPE_CLASS_RTPRAWPACKET, data, d.length, addr, d.receivetime, rtp,
                                         mgr, d.receivestamp);
        if (raw == nullptr) {
            RTPDeleteBuffer(mgr, data);
            RTPDelete(addr, mgr);
            return ERR_RTP_OUTOFMEM;
        }
        m_rawpacketlist.push_back(raw);
        return 0;
    });
}

bool RTPUDPv6Transmitter::ShouldAcceptData(const in6_addr& srcip, uint16_t srcport) {
    const RTPIn6Key key{srcip};
    const bool found = m_acceptignoreinfo.GotoElement(key) >= 0;
    const PortInfo* inf = found ? m_acceptignoreinfo.GetCurrentElement() : nullptr;
    const bool listed =
        inf != nullptr && std::find(inf->portlist.begin(), inf->portlist.end(), srcport) != inf->portlist.end();

    if (m_receivemode == RTPTransmitter::AcceptListed) {
        if (inf == nullptr)
            return false;
        return inf->all ? !listed : listed;
    }
    if (inf == nullptr)
        return true;
    return inf->all ? listed : !listed;
}

int RTPUDPv6Transmitter::WaitForIncomingData(const RTPTime& delay, bool* dataavailable) {
    int status = CheckState();
    if (status < 0)
        return status;
    // Read before the wait is marked as on, so a Destroy that sees the mark
    // (and closes them) comes after these reads.
    const int fds[3] = {m_rtpsock, m_rtcpsock, m_abortdesc[0]};
    bool readable[3];
    bool idle = false;
    if (!m_waitingfordata.compare_exchange_strong(idle, true))
        return ERR_RTP_UDPV6TRANS_ALREADYWAITING;
    const int n = RTPWaitReadable(fds, 3, delay, readable);
    m_waitingfordata = false;
    if (n < 0)
        return ERR_RTP_UDPV6TRANS_ERRORINSELECT;
    if (!m_created)
        return 0;
    if (readable[2])
        RTPDrainAbortPipe(fds[2]);
    if (dataavailable != nullptr)
        *dataavailable = readable[0] || readable[1];
    return 0;
}

int RTPUDPv6Transmitter::AbortWait() {
    int status = CheckState();
    if (status < 0)
        return status;
    if (!m_waitingfordata)
        return ERR_RTP_UDPV6TRANS_NOTWAITING;
    RTPWriteAbortByte(m_abortdesc[1]);
    return 0;
}

int RTPUDPv6Transmitter::SendRTPData(const void* data, size_t len) {
    int status = CheckState();
    if (status < 0)
        return status;
    if (len > m_maxpacksize)
        return ERR_RTP_UDPV6TRANS_SPECIFIEDSIZETOOBIG;
    for (m_destinations.GotoFirstElement(); m_destinations.HasCurrentElement(); m_destinations.GotoNextElement()) {
        const RTPIPv6Destination& d = m_destinations.GetCurrentElement();
        ssize_t s = sendto(m_rtpsock, data, len, 0, reinterpret_cast<const sockaddr*>(d.GetRTPSockAddr()),
                           sizeof(sockaddr_in6));
        (void)s;
    }
    return 0;
}

int RTPUDPv6Transmitter::SendRTCPData(const void* data, size_t len) {
    int status = CheckState();
    if (status < 0)
        return status;
    if (len > m_maxpacksize)
        return ERR_RTP_UDPV6TRANS_SPECIFIEDSIZETOOBIG;
    for (m_destinations.GotoFirstElement(); m_destinations.HasCurrentElement(); m_destinations.GotoNextElement()) {
        const RTPIPv6Destination& d = m_destinations.GetCurrentElement();
        ssize_t s = sendto(m_rtcpsock, data, len, 0, reinterpret_cast<const sockaddr*>(d.GetRTCPSockAddr()),
                           sizeof(sockaddr_in6));
        (void)s;
    }
    return 0;
}

namespace {
const RTPIPv6Address* AsIPv6(const RTPAddress& addr) {
    if (addr.GetAddressType() != RTPAddress::AddressIPv6)
        return nullptr;
    return static_cast<const RTPIPv6Address*>(&addr);
}
} // namespace

int RTPUDPv6Transmitter::AddDestination(const RTPAddress& addr) {
    int status = CheckState();
    if (status < 0)
        return status;
    const RTPIPv6Address* a = AsIPv6(addr);
    if (a == nullptr)
        return ERR_RTP_UDPV6TRANS_INVALIDADDRESSTYPE;
    return m_destinations.AddElement(RTPIPv6Destination(a->GetIP(), a->GetPort()));
}

int RTPUDPv6Transmitter::DeleteDestination(const RTPAddress& addr) {
    int status = CheckState();
    if (status < 0)
        return status;
    const RTPIPv6Address* a = AsIPv6(addr);
    if (a == nullptr)
        return ERR_RTP_UDPV6TRANS_INVALIDADDRESSTYPE;
    return m_destinations.DeleteElement(RTPIPv6Destination(a->GetIP(), a->GetPort()));
}

void RTPUDPv6Transmitter::ClearDestinations() {
    if (CheckState() >= 0)
        m_destinations.Clear();
}

bool RTPUDPv6Transmitter::SupportsMulticasting() { return m_init && m_created && m_supportsmulticasting; }

int RTPUDPv6Transmitter::JoinMulticastGroup(const RTPAddress& addr) {
    int status = CheckState();
    if (status < 0)
        return status;
    const RTPIPv6Address* a = AsIPv6(addr);
    if (a == nullptr)
        return ERR_RTP_UDPV6TRANS_INVALIDADDRESSTYPE;
    const in6_addr ip = a->GetIP();
    if (!IsMulticast(ip))
        return ERR_RTP_UDPV6TRANS_NOTAMULTICASTADDRESS;

    status = m_multicastgroups.AddElement(RTPIn6Key{ip});
    if (status < 0)
        return status;

    ipv6_mreq mreq{};
    mreq.ipv6mr_multiaddr = ip;
    mreq.ipv6mr_interface = m_mcastifidx;
    if (setsockopt(m_rtpsock, IPPROTO_IPV6, IPV6_JOIN_GROUP, &mreq, sizeof(mreq)) != 0) {
        m_multicastgroups.DeleteElement(RTPIn6Key{ip});
        return ERR_RTP_UDPV6TRANS_COULDNTJOINMULTICASTGROUP;
    }
    if (setsockopt(m_rtcpsock, IPPROTO_IPV6, IPV6_JOIN_GROUP, &mreq, sizeof(mreq)) != 0) {
        setsockopt(m_rtpsock, IPPROTO_IPV6, IPV6_LEAVE_GROUP, &mreq, sizeof(mreq));
        m_multicastgroups.DeleteElement(RTPIn6Key{ip});
        return ERR_RTP_UDPV6TRANS_COULDNTJOINMULTICASTGROUP;
    }
    return 0;
}

int RTPUDPv6Transmitter::LeaveMulticastGroup(const RTPAddress& addr) {
    int status = CheckState();
    if (status < 0)
        return status;
    const RTPIPv6Address* a = AsIPv6(addr);
    if (a == nullptr)
        return ERR_RTP_UDPV6TRANS_INVALIDADDRESSTYPE;
    const in6_addr ip = a->GetIP();
    if (!IsMulticast(ip))
        return ERR_RTP_UDPV6TRANS_NOTAMULTICASTADDRESS;
    status = m_multicastgroups.DeleteElement(RTPIn6Key{ip});
    if (status < 0)
        return status;
    ipv6_mreq mreq{};
    mreq.ipv6mr_multiaddr = ip;
    mreq.ipv6mr_interface = m_mcastifidx;
    setsockopt(m_rtpsock, IPPROTO_IPV6, IPV6_LEAVE_GROUP, &mreq, sizeof(mreq));
    setsockopt(m_rtcpsock, IPPROTO_IPV6, IPV6_LEAVE_GROUP, &mreq, sizeof(mreq));
    return 0;
}

void RTPUDPv6Transmitter::LeaveAllMulticastGroups() {
    if (CheckState() < 0)
        return;
    for (m_multicastgroups.GotoFirstElement(); m_multicastgroups.HasCurrentElement();
         m_multicastgroups.GotoNextElement()) {
        ipv6_mreq mreq{};
        mreq.ipv6mr_multiaddr = m_multicastgroups.GetCurrentElement().ip;
        mreq.ipv6mr_interface = m_mcastifidx;
        setsockopt(m_rtpsock, IPPROTO_IPV6, IPV6_LEAVE_GROUP, &mreq, sizeof(mreq));
        setsockopt(m_rtcpsock, IPPROTO_IPV6, IPV6_LEAVE_GROUP, &mreq, sizeof(mreq));
    }
    m_multicastgroups.Clear();
}

int RTPUDPv6Transmitter::SetReceiveMode(RTPTransmitter::ReceiveMode m) {
    int status = CheckState();
    if (status < 0)
        return status;
    if (m == m_receivemode)
        return 0;
    m_receivemode = m;
    ClearAcceptIgnoreInfo();
    return 0;
}

int RTPUDPv6Transmitter::EditList(const RTPAddress& addr, RTPTransmitter::ReceiveMode listMode, bool add) {
    int status = CheckState();
    if (status < 0)
        return status;
    const RTPIPv6Address* a = AsIPv6(addr);
    if (a == nullptr)
        return ERR_RTP_UDPV6TRANS_INVALIDADDRESSTYPE;
    if (m_receivemode != listMode)
        return ERR_RTP_UDPV6TRANS_DIFFERENTRECEIVEMODE;
    return add ? ProcessAddAcceptIgnoreEntry(a->GetIP(), a->GetPort())
               : ProcessDeleteAcceptIgnoreEntry(a->GetIP(), a->GetPort());
}

void RTPUDPv6Transmitter::ClearList(RTPTransmitter::ReceiveMode listMode) {
    if (CheckState() >= 0 && m_receivemode == listMode)
        ClearAcceptIgnoreInfo();
}

int RTPUDPv6Transmitter::AddToIgnoreList(const RTPAddress& addr) {
    return EditList(addr, RTPTransmitter::IgnoreListed, true);
}

int RTPUDPv6Transmitter::DeleteFromIgnoreList(const RTPAddress& addr) {
    return EditList(addr, RTPTransmitter::IgnoreListed, false);
}

void RTPUDPv6Transmitter::ClearIgnoreList() { ClearList(RTPTransmitter::IgnoreListed); }

int RTPUDPv6Transmitter::AddToAcceptList(const RTPAddress& addr) {
    return EditList(addr, RTPTransmitter::AcceptListed, true);
}

int RTPUDPv6Transmitter::DeleteFromAcceptList(const RTPAddress& addr) {
    return EditList(addr, RTPTransmitter::AcceptListed, false);
}

void RTPUDPv6Transmitter::ClearAcceptList() { ClearList(RTPTransmitter::AcceptListed); }

int RTPUDPv6Transmitter::ProcessAddAcceptIgnoreEntry(const in6_addr& ip, uint16_t port) {
    const RTPIn6Key key{ip};
    if (m_acceptignoreinfo.GotoElement(key) < 0) {
        auto* inf = RTPNew<PortInfo>(GetMemoryManager(), RTPMEM_TYPE_OTHER);
        if (inf == nullptr)
            return ERR_RTP_OUTOFMEM;
        if (port == 0)
            inf->all = true;
        else
            inf->portlist.push_back(port);
        const int status = m_acceptignoreinfo.AddElement(key, inf);
        if (status < 0) {
            RTPDelete(inf, GetMemoryManager());
            return status;
        }
        return 0;
    }
    PortInfo* inf = m_acceptignoreinfo.GetCurrentElement();
    if (port == 0) {
        inf->all = true;
        inf->portlist.clear();
    } else if (!inf->all) {
        if (std::find(inf->portlist.begin(), inf->portlist.end(), port) == inf->portlist.end())
            inf->portlist.push_back(port);
    }
    return 0;
}

int RTPUDPv6Transmitter::ProcessDeleteAcceptIgnoreEntry(const in6_addr& ip, uint16_t port) {
    const RTPIn6Key key{ip};
    if (m_acceptignoreinfo.GotoElement(key) < 0)
        return ERR_RTP_UDPV6TRANS_NOSUCHENTRY;
    PortInfo* inf = m_acceptignoreinfo.GetCurrentElement();
    if (port == 0) {
        inf->all = false;
        inf->portlist.clear();
        return 0;
    }
    auto it = std::find(inf->portlist.begin(), inf->portlist.end(), port);
    if (inf->all) {
        if (it != inf->portlist.end())
            return ERR_RTP_UDPV6TRANS_NOSUCHENTRY;
        inf->portlist.push_back(port);
        return 0;
    }
    if (it == inf->portlist.end())
        return ERR_RTP_UDPV6TRANS_NOSUCHENTRY;
    inf->portlist.erase(it);
    return 0;
}

int RTPUDPv6Transmitter::SetMaximumPacketSize(size_t s) {
    int status = CheckState();
    if (status < 0)
        return status;
    if (s > kMaxPacketSizeLimit)
        return ERR_RTP_UDPV6TRANS_SPECIFIEDSIZETOOBIG;
    m_maxpacksize = s;
    return 0;
}

bool RTPUDPv6Transmitter::NewDataAvailable() { return m_init && m_created && !m_rawpacketlist.empty(); }

RTPRawPacket* RTPUDPv6Transmitter::GetNextPacket() {
    if (!m_init || !m_created || m_rawpacketlist.empty())
        return nullptr;
    RTPRawPacket* p = m_rawpacketlist.front();
    m_rawpacketlist.pop_front();
    return p;
}

} // namespace qvrtp
