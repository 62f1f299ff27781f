#include "transport/rtp/RTPUDPv4Transmitter.h"

#include "transport/rtp/RTPErrors.h"
#include "transport/rtp/RTPIPv4Address.h"
#include "transport/rtp/RTPRawPacket.h"
#include "transport/rtp/RTPSocketIO.h"

#include <algorithm>
#include <arpa/inet.h>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <netdb.h>
#include <string>
#include <sys/socket.h>
#include <sys/time.h>
#include <unistd.h>
#include <vector>

namespace qvrtp {

namespace {

constexpr size_t kReceiveBufferSize = 65535;
constexpr int kTypeOfServiceEF = 184; // DSCP 46, expedited forwarding
constexpr int kMaxHostLookups = 16; // reverse lookups per local address

sockaddr_in MakeSockAddr(uint32_t ip, uint16_t port) {
    sockaddr_in a;
    std::memset(&a, 0, sizeof(a));
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(ip);
    a.sin_port = htons(port);
    return a;
}

bool IsMulticast(uint32_t ip) { return (ip & 0xF0000000u) == 0xE0000000u; }

} // namespace

RTPIPv4Destination::RTPIPv4Destination(uint32_t ip, uint16_t rtpport)
    : ip_(ip), rtpport_(rtpport), rtpaddr_(MakeSockAddr(ip, rtpport)),
      rtcpaddr_(MakeSockAddr(ip, static_cast<uint16_t>(rtpport + 1))) {}

RTPUDPv4Transmitter::RTPUDPv4Transmitter(RTPMemoryManager* mgr)
    : RTPTransmitter(mgr), destinations_(mgr), multicastgroups_(mgr), acceptignoreinfo_(mgr) {}

RTPUDPv4Transmitter::~RTPUDPv4Transmitter() { Destroy(); }

int RTPUDPv4Transmitter::Init(bool threadsafe) {
    if (init_)
        return ERR_RTP_UDPV4TRANS_ALREADYINIT;
    if (threadsafe)
        return ERR_RTP_NOTHREADSUPPORT;
    init_ = true;
    return 0;
}

void RTPUDPv4Transmitter::CloseSockets() {
    if (rtpsock_ >= 0)
        close(rtpsock_);
    if (rtcpsock_ >= 0)
        close(rtcpsock_);
    rtpsock_ = -1;
    rtcpsock_ = -1;
}

void RTPUDPv4Transmitter::ClosePipe() { RTPCloseAbortPipe(abortdesc_); }

int RTPUDPv4Transmitter::Create(size_t maxpacksize, const RTPTransmissionParams* transparams) {
    if (!init_)
        return ERR_RTP_UDPV4TRANS_NOTINIT;
    if (created_)
        return ERR_RTP_UDPV4TRANS_ALREADYCREATED;

    RTPUDPv4TransmissionParams defaultparams;
    const RTPUDPv4TransmissionParams* params = &defaultparams;
    if (transparams) {
        if (transparams->GetTransmissionProtocol() != UDPv4Protocol)
            return ERR_RTP_UDPV4TRANS_ILLEGALPARAMETERS;
        params = static_cast<const RTPUDPv4TransmissionParams*>(transparams);
    }
    if (params->GetPortbase() % 2 != 0)
        return ERR_RTP_UDPV4TRANS_PORTBASENOTEVEN;

    rtpsock_ = socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, 0);
    if (rtpsock_ < 0)
        return ERR_RTP_UDPV4TRANS_CANTCREATESOCKET;
    rtcpsock_ = socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, 0);
    if (rtcpsock_ < 0) {
        CloseSockets();
        return ERR_RTP_UDPV4TRANS_CANTCREATESOCKET;
    }

    auto setint = [](int sock, int level, int opt, int value) {
        return setsockopt(sock, level, opt, &value, sizeof(value)) == 0;
    };
    int failure = 0;
    if (!setint(rtpsock_, SOL_SOCKET, SO_RCVBUF, params->GetRTPReceiveBuffer()))
        failure = ERR_RTP_UDPV4TRANS_CANTSETRTPRECEIVEBUF;
    else if (!setint(rtpsock_, SOL_SOCKET, SO_SNDBUF, params->GetRTPSendBuffer()))
        failure = ERR_RTP_UDPV4TRANS_CANTSETRTPTRANSMITBUF;
    else if (!setint(rtpsock_, IPPROTO_IP, IP_TOS, kTypeOfServiceEF))
        failure = ERR_RTP_UDPV4TRANS_CANTSETRTCPTRANSMITBUF;
    else if (!setint(rtcpsock_, SOL_SOCKET, SO_RCVBUF, params->GetRTCPReceiveBuffer()))
        failure = ERR_RTP_UDPV4TRANS_CANTSETRTCPRECEIVEBUF;
    else if (!setint(rtcpsock_, SOL_SOCKET, SO_SNDBUF, params->GetRTCPSendBuffer()))
        failure = ERR_RTP_UDPV4TRANS_CANTSETRTCPTRANSMITBUF;
    if (failure) {
        CloseSockets();
        return failure;
    }

    bindIP_ = params->GetBindIP();
    mcastifaceIP_ = params->GetMulticastInterfaceIP();
    sockaddr_in addr = MakeSockAddr(bindIP_, params->GetPortbase());
    if (bind(rtpsock_, reinterpret_cast<sockaddr*>(&addr), sizeof(addr)) != 0) {
        CloseSockets();
        return ERR_RTP_UDPV4TRANS_CANTBINDRTPSOCKET;
    }
    addr = MakeSockAddr(bindIP_, static_cast<uint16_t>(params->GetPortbase() + 1));
    if (bind(rtcpsock_, reinterpret_cast<sockaddr*>(&addr), sizeof(addr)) != 0) {
        CloseSockets();
        return ERR_RTP_UDPV4TRANS_CANTBINDRTCPSOCKET;
    }

    localIPs_ = params->GetLocalIPList();
    if (localIPs_.empty())
        CreateLocalIPList();

    supportsmulticasting_ = SetMulticastTTL(params->GetMulticastTTL());

    if (!RTPOpenAbortPipe(abortdesc_)) {
        CloseSockets();
        localIPs_.clear();
        return ERR_RTP_UDPV4TRANS_CANTCREATEPIPE;
    }

    if (maxpacksize >= 65536) {
        CloseSockets();
        ClosePipe();
        localIPs_.clear();
        return ERR_RTP_UDPV4TRANS_SPECIFIEDSIZETOOBIG;
    }
    recvbuffer_ = RTPNewBuffer(GetMemoryManager(), RTPMEM_TYPE_BUFFER_RECEIVEDRTPPACKET, kReceiveBufferSize);
    if (!recvbuffer_) {
        CloseSockets();
        ClosePipe();
        localIPs_.clear();
        return ERR_RTP_OUTOFMEM;
    }

    maxpacksize_ = maxpacksize;
    portbase_ = params->GetPortbase();
    multicastTTL_ = params->GetMulticastTTL();
    receivemode_ = AcceptEverything;
    localhostname_ = nullptr;
    localhostnamelength_ = 0;
    waitingfordata_ = false;
    created_ = true;
    return 0;
}

void RTPUDPv4Transmitter::Destroy() {
    if (!init_ || !created_)
        return;
    // Read first: a wait in progress still holds the descriptors closed below.
    const bool wakewaiter = waitingfordata_;
    RTPDeleteBuffer(GetMemoryManager(), localhostname_);
    localhostname_ = nullptr;
    localhostnamelength_ = 0;
    CloseSockets();
    destinations_.Clear();
    multicastgroups_.Clear();
    FlushPackets();
    ClearAcceptIgnoreInfo();
    localIPs_.clear();
    RTPDeleteBuffer(GetMemoryManager(), recvbuffer_);
    recvbuffer_ = nullptr;
    created_ = false;
    if (wakewaiter)
        RTPWriteAbortByte(abortdesc_[1]);
    ClosePipe();
}

RTPTransmissionInfo* RTPUDPv4Transmitter::GetTransmissionInfo() {
    if (!init_)
        return nullptr;
    return RTPNew<RTPUDPv4TransmissionInfo>(GetMemoryManager(), RTPMEM_TYPE_CLASS_TRANSMISSIONINFO, localIPs_, rtpsock_,
                                            rtcpsock_);
}

void RTPUDPv4Transmitter::DeleteTransmissionInfo(RTPTransmissionInfo* inf) {
    if (!init_)
        return;
    RTPDelete(inf, GetMemoryManager());
}

int RTPUDPv4Transmitter::CommonChecks() const {
    if (!init_)
        return ERR_RTP_UDPV4TRANS_NOTINIT;
    if (!created_)
        return ERR_RTP_UDPV4TRANS_NOTCREATED;
    return 0;
}

int RTPUDPv4Transmitter::CheckAddress(const RTPAddress& addr) const {
    int status = CommonChecks();
    if (status < 0)
        return status;
    if (addr.GetAddressType() != RTPAddress::AddressIPv4)
        return ERR_RTP_UDPV4TRANS_INVALIDADDRESSTYPE;
    return 0;
}

int RTPUDPv4Transmitter::GetLocalHostName(uint8_t* buffer, size_t* bufferlength) {
    int status = CommonChecks();
    if (status < 0)
        return status;

    if (!localhostname_) {
        if (localIPs_.empty())
            return ERR_RTP_UDPV4TRANS_NOLOCALIPS;

        std::vector<std::string> names;
        auto known = [&](const std::string& n) { return std::find(names.begin(), names.end(), n) != names.end(); };
        std::vector<char> work(8192);
        for (uint32_t ip : localIPs_) {
            const uint32_t netip = htonl(ip);
            // A resolver may hand out new aliases on each call; stop at the
            // first repeat, as a stable resolver gives on the second lookup.
            bool done = false;
            for (int lookup = 0; lookup < kMaxHostLookups && !done; lookup++) {
                hostent he;
                hostent* res = nullptr;
                int herr = 0;
                if (gethostbyaddr_r(&netip, sizeof(netip), AF_INET, &he, work.data(), work.size(), &res, &herr) != 0 ||
                    !res) {
                    break;
                }
                std::vector<std::string> found;
                if (res->h_name)
                    found.emplace_back(res->h_name);
                for (char** alias = res->h_aliases; alias && *alias; alias++)
                    found.emplace_back(*alias);
                for (const std::string& n : found) {
                    if (known(n)) {
                        done = true;
                        break;
                    }
                    names.push_back(n);
                }
                if (found.empty())
                    break;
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
            const uint32_t ip = localIPs_.front();
            char dotted[16];
            std::snprintf(dotted, sizeof(dotted), "%d.%d.%d.%d", int((ip >> 24) & 0xFF), int((ip >> 16) & 0xFF),
                          int((ip >> 8) & 0xFF), int(ip & 0xFF));
            chosen = dotted;
        }
        localhostname_ = RTPNewBuffer(GetMemoryManager(), RTPMEM_TYPE_OTHER, chosen.size() + 1);
        if (!localhostname_)
            return ERR_RTP_OUTOFMEM;
        std::memcpy(localhostname_, chosen.c_str(), chosen.size() + 1);
        localhostnamelength_ = chosen.size();
    }

    if (*bufferlength < localhostnamelength_) {
        *bufferlength = localhostnamelength_;
        return ERR_RTP_TRANS_BUFFERLENGTHTOOSMALL;
    }
    std::memcpy(buffer, localhostname_, localhostnamelength_);
    *bufferlength = localhostnamelength_;
    return 0;
}

bool RTPUDPv4Transmitter::ComesFromThisTransmitter(const RTPAddress* addr) {
    if (!init_ || !created_ || !addr || addr->GetAddressType() != RTPAddress::AddressIPv4)
        return false;
    const auto* a = static_cast<const RTPIPv4Address*>(addr);
    if (std::find(localIPs_.begin(), localIPs_.end(), a->GetIP()) == localIPs_.end())
        return false;
    return a->GetPort() == portbase_ || a->GetPort() == portbase_ + 1;
}

int RTPUDPv4Transmitter::Poll() { return PollReadable(true, true); }

int RTPUDPv4Transmitter::PollReadable(bool rtp, bool rtcp) {
    int status = CommonChecks();
    if (status < 0)
        return status;
    if (rtp)
        status = PollSocket(true);
    if (status >= 0 && rtcp)
        status = PollSocket(false);
    return status;
}

bool RTPUDPv4Transmitter::GetReceiveDescriptors(int* rtp, int* rtcp) const {
    if (CommonChecks() < 0)
        return false;
    *rtp = rtpsock_;
    *rtcp = rtcpsock_;
    return true;
}

int RTPUDPv4Transmitter::PollSocket(bool rtp) {
    return RTPReceiveAll(rtp ? rtpsock_ : rtcpsock_, recvbuffer_, kReceiveBufferSize, [&](const RTPDatagram& d) {
        if (d.source->ss_family != AF_INET)
            return 0;
        const auto* src = reinterpret_cast<const sockaddr_in*>(d.source);
        const uint32_t srcip = ntohl(src->sin_addr.s_addr);
        const uint16_t srcport = ntohs(src->sin_port);
        if (receivemode_ != AcceptEverything && !ShouldAcceptData(srcip, srcport))
            return 0;

        RTPMemoryManager* mgr = GetMemoryManager();
        RTPIPv4Address* addr = RTPNew<RTPIPv4Address>(mgr, RTPMEM_TYPE_CLASS_RTPADDRESS, srcip, srcport);
        if (!addr)
            return ERR_RTP_OUTOFMEM;
        uint8_t* data = RTPNewBuffer(
            mgr, rtp ? RTPMEM_TYPE_BUFFER_RECEIVEDRTPPACKET : RTPMEM_TYPE_BUFFER_RECEIVEDRTCPPACKET, d.length);
        if (!data) {
            RTPDelete(addr, mgr);
            return ERR_RTP_OUTOFMEM;
        }
        std::memcpy(data, d.data, d.length);
        RTPRawPacket* pack = RTPNew<RTPRawPacket>(mgr, RTPMEM_TYPE_CLASS_RTPRAWPACKET, data, d.length, addr,
                                                  d.receivetime, rtp, mgr, d.receivestamp);
        if (!pack) {
            RTPDeleteBuffer(mgr, data);
            RTPDelete(addr, mgr);
            return ERR_RTP_OUTOFMEM;
        }
        rawpacketlist_.push_back(pack);
        return 0;
    });
}

int RTPUDPv4Transmitter::WaitForIncomingData(const RTPTime& delay, bool* dataavailable) {
    int status = CommonChecks();
    if (status < 0)
        return status;
    // The descriptors are read before the wait is marked as on, so a Destroy
    // that sees the mark (and closes them) comes after these reads.
    const int fds[3] = {rtpsock_, rtcpsock_, abortdesc_[0]};
    bool readable[3];
    bool idle = false;
    if (!waitingfordata_.compare_exchange_strong(idle, true))
        return ERR_RTP_UDPV4TRANS_ALREADYWAITING;
    const int n = RTPWaitReadable(fds, 3, delay, readable);
    waitingfordata_ = false;
    if (n < 0)
        return ERR_RTP_UDPV4TRANS_ERRORINSELECT;
    if (!created_)
        return 0;
    if (readable[2])
        RTPDrainAbortPipe(fds[2]);
    if (dataavailable)
        *dataavailable = readable[0] || readable[1];
    return 0;
}

int RTPUDPv4Transmitter::AbortWait() {
    int status = CommonChecks();
    if (status < 0)
        return status;
    if (!waitingfordata_)
        return ERR_RTP_UDPV4TRANS_NOTWAITING;
    RTPWriteAbortByte(abortdesc_[1]);
    return 0;
}

int RTPUDPv4Transmitter::SendData(int sock, const void* data, size_t len, bool rtp) {
    int status = CommonChecks();
    if (status < 0)
        return status;
    if (len > maxpacksize_)
        return ERR_RTP_UDPV4TRANS_SPECIFIEDSIZETOOBIG;
    int tried = 0, sent = 0;
    for (destinations_.GotoFirstElement(); destinations_.HasCurrentElement(); destinations_.GotoNextElement()) {
        const RTPIPv4Destination& d = destinations_.GetCurrentElement();
        const sockaddr_in* to = rtp ? d.GetRTPSockAddr() : d.GetRTCPSockAddr();
        tried++;
        ssize_t r;
        do {
            r = sendto(sock, data, len, 0, reinterpret_cast<const sockaddr*>(to), sizeof(sockaddr_in));
        } while (r < 0 && errno == EINTR);
        if (r >= 0)
            sent++;
    }
    // One unreachable destination among several is not the caller's failure;
    // a packet that reached nobody is.
    if (tried > 0 && sent == 0)
        return ERR_RTP_TRANS_SENDERROR;
    return 0;
}

int RTPUDPv4Transmitter::SendRTPData(const void* data, size_t len) { return SendData(rtpsock_, data, len, true); }

int RTPUDPv4Transmitter::SendRTCPData(const void* data, size_t len) { return SendData(rtcpsock_, data, len, false); }

int RTPUDPv4Transmitter::AddDestination(const RTPAddress& addr) {
    int status = CheckAddress(addr);
    if (status < 0)
        return status;
    const auto& a = static_cast<const RTPIPv4Address&>(addr);
    return destinations_.AddElement(RTPIPv4Destination(a.GetIP(), a.GetPort()));
}

int RTPUDPv4Transmitter::DeleteDestination(const RTPAddress& addr) {
    int status = CheckAddress(addr);
    if (status < 0)
        return status;
    const auto& a = static_cast<const RTPIPv4Address&>(addr);
    return destinations_.DeleteElement(RTPIPv4Destination(a.GetIP(), a.GetPort()));
}

void RTPUDPv4Transmitter::ClearDestinations() {
    if (CommonChecks() < 0)
        return;
    destinations_.Clear();
}

bool RTPUDPv4Transmitter::SupportsMulticasting() { return CommonChecks() == 0 && supportsmulticasting_; }

bool RTPUDPv4Transmitter::SetMulticastTTL(uint8_t ttl) {
    int t = ttl;
    if (setsockopt(rtpsock_, IPPROTO_IP, IP_MULTICAST_TTL, &t, sizeof(t)) != 0)
        return false;
    return setsockopt(rtcpsock_, IPPROTO_IP, IP_MULTICAST_TTL, &t, sizeof(t)) == 0;
}

int RTPUDPv4Transmitter::JoinMulticastGroup(const RTPAddress& addr) {
    int status = CheckAddress(addr);
    if (status < 0)
        return status;
    const uint32_t group = static_cast<const RTPIPv4Address&>(addr).GetIP();
    if (!IsMulticast(group))
        return ERR_RTP_UDPV4TRANS_NOTAMULTICASTADDRESS;
    status = multicastgroups_.AddElement(group);
    if (status < 0)
        return status;
    ip_mreq mreq;
    mreq.imr_multiaddr.s_addr = htonl(group);
    mreq.imr_interface.s_addr = htonl(mcastifaceIP_);
    if (setsockopt(rtpsock_, IPPROTO_IP, IP_ADD_MEMBERSHIP, &mreq, sizeof(mreq)) != 0) {
        multicastgroups_.DeleteElement(group);
        return ERR_RTP_UDPV4TRANS_COULDNTJOINMULTICASTGROUP;
    }
    if (setsockopt(rtcpsock_, IPPROTO_IP, IP_ADD_MEMBERSHIP, &mreq, sizeof(mreq)) != 0) {
        setsockopt(rtpsock_, IPPROTO_IP, IP_DROP_MEMBERSHIP, &mreq, sizeof(mreq));
        multicastgroups_.DeleteElement(group);
        return ERR_RTP_UDPV4TRANS_COULDNTJOINMULTICASTGROUP;
    }
    return 0;
}

int RTPUDPv4Transmitter::LeaveMulticastGroup(const RTPAddress& addr) {
    int status = CheckAddress(addr);
    if (status < 0)
        return status;
    const uint32_t group = static_cast<const RTPIPv4Address&>(addr).GetIP();
    if (!IsMulticast(group))
        return ERR_RTP_UDPV4TRANS_NOTAMULTICASTADDRESS;
    status = multicastgroups_.DeleteElement(group);
    if (status < 0)
        return status;
    ip_mreq mreq;
    mreq.imr_multiaddr.s_addr = htonl(group);
    mreq.imr_interface.s_addr = htonl(mcastifaceIP_);
    setsockopt(rtpsock_, IPPROTO_IP, IP_DROP_MEMBERSHIP, &mreq, sizeof(mreq));
    setsockopt(rtcpsock_, IPPROTO_IP, IP_DROP_MEMBERSHIP, &mreq, sizeof(mreq));
    return 0;
}

void RTPUDPv4Transmitter::LeaveAllMulticastGroups() {
    if (CommonChecks() < 0)
        return;
    for (multicastgroups_.GotoFirstElement(); multicastgroups_.HasCurrentElement();
         multicastgroups_.GotoNextElement()) {
        ip_mreq mreq;
        mreq.imr_multiaddr.s_addr = htonl(multicastgroups_.GetCurrentElement());
        mreq.imr_interface.s_addr = htonl(mcastifaceIP_);
        setsockopt(rtpsock_, IPPROTO_IP, IP_DROP_MEMBERSHIP, &mreq, sizeof(mreq));
        setsockopt(rtcpsock_, IPPROTO_IP, IP_DROP_MEMBERSHIP, &mreq, sizeof(mreq));
    }
    multicastgroups_.Clear();
}

int RTPUDPv4Transmitter::SetReceiveMode(RTPTransmitter::ReceiveMode m) {
    int status = CommonChecks();
    if (status < 0)
        return status;
    if (m != receivemode_) {
        receivemode_ = m;
        ClearAcceptIgnoreInfo();
    }
    return 0;
}

int RTPUDPv4Transmitter::EditList(const RTPAddress& addr, ReceiveMode listMode, bool add) {
    int status = CheckAddress(addr);
    if (status < 0)
        return status;
    if (receivemode_ != listMode)
        return ERR_RTP_UDPV4TRANS_DIFFERENTRECEIVEMODE;
    const auto& a = static_cast<const RTPIPv4Address&>(addr);
    return add ? ProcessAddAcceptIgnoreEntry(a.GetIP(), a.GetPort())
               : ProcessDeleteAcceptIgnoreEntry(a.GetIP(), a.GetPort());
}

void RTPUDPv4Transmitter::ClearList(ReceiveMode listMode) {
    if (CommonChecks() < 0 || receivemode_ != listMode)
        return;
    ClearAcceptIgnoreInfo();
}

int RTPUDPv4Transmitter::AddToIgnoreList(const RTPAddress& addr) { return EditList(addr, IgnoreListed, true); }

int RTPUDPv4Transmitter::DeleteFromIgnoreList(const RTPAddress& addr) { return EditList(addr, IgnoreListed, false); }

void RTPUDPv4Transmitter::ClearIgnoreList() { ClearList(IgnoreListed); }

int RTPUDPv4Transmitter::AddToAcceptList(const RTPAddress& addr) { return EditList(addr, AcceptListed, true); }

int RTPUDPv4Transmitter::DeleteFromAcceptList(const RTPAddress& addr) { return EditList(addr, AcceptListed, false); }

void RTPUDPv4Transmitter::ClearAcceptList() { ClearList(AcceptListed); }

int RTPUDPv4Transmitter::SetMaximumPacketSize(size_t s) {
    int status = CommonChecks();
    if (status < 0)
        return status;
    if (s > 65535)
        return ERR_RTP_UDPV4TRANS_SPECIFIEDSIZETOOBIG;
    maxpacksize_ = s;
    return 0;
}

bool RTPUDPv4Transmitter::NewDataAvailable() { return CommonChecks() == 0 && !rawpacketlist_.empty(); }

RTPRawPacket* RTPUDPv4Transmitter::GetNextPacket() {
    if (CommonChecks() < 0 || rawpacketlist_.empty())
        return nullptr;
    RTPRawPacket* p = rawpacketlist_.front();
    rawpacketlist_.pop_front();
    return p;
}

void RTPUDPv4Transmitter::FlushPackets() {
    for (RTPRawPacket* p : rawpacketlist_)
        RTPDelete(p, GetMemoryManager());
    rawpacketlist_.clear();
}

void RTPUDPv4Transmitter::ClearAcceptIgnoreInfo() {
    for (acceptignoreinfo_.GotoFirstElement(); acceptignoreinfo_.HasCurrentElement();
         acceptignoreinfo_.GotoNextElement())
        RTPDelete(acceptignoreinfo_.GetCurrentElement(), GetMemoryManager());
    acceptignoreinfo_.Clear();
}

int RTPUDPv4Transmitter::ProcessAddAcceptIgnoreEntry(uint32_t ip, uint16_t port) {
    if (acceptignoreinfo_.GotoElement(ip) < 0) {
        PortInfo* pi = RTPNew<PortInfo>(GetMemoryManager(), RTPMEM_TYPE_CLASS_OTHER);
        if (!pi)
            return ERR_RTP_OUTOFMEM;
        if (port == 0)
            pi->all = true;
        else
            pi->portlist.push_back(port);
        int status = acceptignoreinfo_.AddElement(ip, pi);
        if (status < 0) {
            RTPDelete(pi, GetMemoryManager());
            return status;
        }
        return 0;
    }
    PortInfo* pi = acceptignoreinfo_.GetCurrentElement();
    if (port == 0) {
        pi->all = true;
        pi->portlist.clear();
    } else if (!pi->all) {
        if (std::find(pi->portlist.begin(), pi->portlist.end(), port) == pi->portlist.end())
            pi->portlist.push_back(port);
    }
    return 0;
}

int RTPUDPv4Transmitter::ProcessDeleteAcceptIgnoreEntry(uint32_t ip, uint16_t port) {
    if (acceptignoreinfo_.GotoElement(ip) < 0)
        return ERR_RTP_UDPV4TRANS_NOSUCHENTRY;
    PortInfo* pi = acceptignoreinfo_.GetCurrentElement();
    if (port == 0) {
        pi->all = false;
        pi->portlist.clear();
        return 0;
    }
    auto it = std::find(pi->portlist.begin(), pi->portlist.end(), port);
    if (pi->all) {
        // With all ports covered, a deleted port becomes an exception.
        if (it != pi->portlist.end())
            return ERR_RTP_UDPV4TRANS_NOSUCHENTRY;
        pi->portlist.push_back(port);
        return 0;
    }
    if (it == pi->portlist.end())
        return ERR_RTP_UDPV4TRANS_NOSUCHENTRY;
    pi->portlist.erase(it);
    return 0;
}

bool RTPUDPv4Transmitter::ShouldAcceptData(uint32_t srcip, uint16_t srcport) {
    const bool haveentry = acceptignoreinfo_.GotoElement(srcip) == 0;
    if (receivemode_ == AcceptListed) {
        if (!haveentry)
            return false;
        const PortInfo* pi = acceptignoreinfo_.GetCurrentElement();
        const bool listed = std::find(pi->portlist.begin(), pi->portlist.end(), srcport) != pi->portlist.end();
        return pi->all ? !listed : listed;
    }
    if (!haveentry)
        return true;
    const PortInfo* pi = acceptignoreinfo_.GetCurrentElement();
    const bool listed = std::find(pi->portlist.begin(), pi->portlist.end(), srcport) != pi->portlist.end();
    return pi->all ? listed : !listed;
}

void RTPUDPv4Transmitter::CreateLocalIPList() {
    // Only the loopback address: no interface or name service is consulted.
    AddLoopbackAddress();
}

void RTPUDPv4Transmitter::AddLoopbackAddress() {
    const uint32_t loopback = 0x7F000001u;
    if (std::find(localIPs_.begin(), localIPs_.end(), loopback) == localIPs_.end())
        localIPs_.push_back(loopback);
}

} // namespace qvrtp
