/*
 * Passes outgoing packets straight to the owner's sender object and queues copies of injected ones
 * until GetNextPacket hands them out. Init must come first, then Create, which opens the abort
 * pipe; most calls return an error or do nothing before that. Each injection appends to the queue
 * and then writes a byte to the pipe, which wakes a running WaitForIncomingData. AbortWait uses
 * the same pipe without queuing anything, so a wait can end with no packet. Destroy frees what is
 * still queued.
 */
#include "transport/rtp/RTPExternalTransmitter.h"

#include <unistd.h>

#include <cstring>

#include "transport/rtp/RTPAddress.h"
#include "transport/rtp/RTPErrors.h"
#include "transport/rtp/RTPRawPacket.h"
#include "transport/rtp/RTPReceiveStamp.h"
#include "transport/rtp/RTPSocketIO.h"

namespace qvrtp {

namespace {
constexpr size_t kHostNameBuffer = 1024;
} // namespace

void RTPExternalInput::InjectRTP(const void* data, size_t len, const RTPAddress& a) { m_trans.InjectRTP(data, len, a); }
void RTPExternalInput::InjectRTCP(const void* data, size_t len, const RTPAddress& a) {
    m_trans.InjectRTCP(data, len, a);
}
void RTPExternalInput::InjectRTPorRTCP(const void* data, size_t len, const RTPAddress& a) {
    m_trans.InjectRTPorRTCP(data, len, a);
}

// The injector only stores a reference here, so binding it to the object under construction is
// fine. The -1 pair stands for a pipe not yet opened.
RTPExternalTransmitter::RTPExternalTransmitter(RTPMemoryManager* mgr)
    : RTPTransmitter(mgr), m_init(false), m_created(false), m_waitingfordata(false), m_sender(nullptr),
      m_packetinjector(*this), m_localhostname(nullptr), m_localhostnamelength(0), m_maxpacksize(0),
      m_headersize(0), m_abortdesc{-1, -1} {}

RTPExternalTransmitter::~RTPExternalTransmitter() { Destroy(); }

int RTPExternalTransmitter::Init(bool threadsafe) {
    if (m_init)
        return ERR_RTP_EXTERNALTRANS_ALREADYINIT;
    // A refused request leaves m_init false, so Init(false) can still follow.
    if (threadsafe)
        return ERR_RTP_NOTHREADSUPPORT;
    m_init = true;
    return 0;
}

int RTPExternalTransmitter::Create(size_t maxpacksize, const RTPTransmissionParams* transparams) {
    if (!m_init)
        return ERR_RTP_EXTERNALTRANS_NOTINIT;
    if (m_created)
        return ERR_RTP_EXTERNALTRANS_ALREADYCREATED;
    // The protocol check must precede the static_cast below, which does no checking of its own.
    if (transparams == nullptr || transparams->GetTransmissionProtocol() != RTPTransmitter::ExternalProtocol)
        return ERR_RTP_EXTERNALTRANS_ILLEGALPARAMETERS;
    const auto* params = static_cast<const RTPExternalTransmissionParams*>(transparams);

    // The owner writes a wake-up byte per injected datagram; with nobody waiting
    // the pipe could fill, and a blocking write would then hang the owner's
    // thread: the pipe's ends never block.
    if (!RTPOpenAbortPipe(m_abortdesc))
        return ERR_RTP_EXTERNALTRANS_CANTCREATEPIPE;

    m_maxpacksize = maxpacksize;
    m_sender = params->GetSender();
    m_headersize = params->GetAdditionalHeaderSize();
    m_localhostname = nullptr;
    m_localhostnamelength = 0;
    m_waitingfordata = false;
    m_created = true;
    return 0;
}

void RTPExternalTransmitter::ClosePipe() { RTPCloseAbortPipe(m_abortdesc); }

void RTPExternalTransmitter::FlushPackets() {
    for (RTPRawPacket* p : m_rawpacketlist)
        RTPDelete(p, GetMemoryManager());
    m_rawpacketlist.clear();
}

// Does nothing unless created, so the destructor may follow an explicit call. m_init stays set,
// which lets Create be called again without another Init.
void RTPExternalTransmitter::Destroy() {
    if (!m_created)
        return;
    RTPDeleteBuffer(GetMemoryManager(), m_localhostname);
    m_localhostname = nullptr;
    m_localhostnamelength = 0;
    FlushPackets();
    m_created = false;
    if (m_waitingfordata)
        RTPWriteAbortByte(m_abortdesc[1]);
    ClosePipe();
}

// Needs Init but not Create. Each call allocates a new object, to be given back through
// DeleteTransmissionInfo; it points at the injector inside this transmitter and must not be used
// after the transmitter is gone.
RTPTransmissionInfo* RTPExternalTransmitter::GetTransmissionInfo() {
    if (!m_init)
        return nullptr;
    return RTPNew<RTPExternalTransmissionInfo>(GetMemoryManager(), RTPMEM_TYPE_CLASS_TRANSMISSIONINFO,
                                               &m_packetinjector);
}

void RTPExternalTransmitter::DeleteTransmissionInfo(RTPTransmissionInfo* inf) {
    if (m_init)
        RTPDelete(inf, GetMemoryManager());
}

int RTPExternalTransmitter::GetLocalHostName(uint8_t* buffer, size_t* bufferlength) {
    if (!m_init)
        return ERR_RTP_EXTERNALTRANS_NOTINIT;
    if (!m_created)
        return ERR_RTP_EXTERNALTRANS_NOTCREATED;

    // The name is looked up once and cached until Destroy; later calls only copy it.
    if (m_localhostname == nullptr) {
        char name[kHostNameBuffer];
        if (gethostname(name, sizeof(name) - 1) != 0)
            std::strcpy(name, "localhost");
        // gethostname may leave a truncated name without a terminator, so the last byte, which it
        // was not offered, is set here.
        name[sizeof(name) - 1] = 0;
        const size_t len = std::strlen(name);
        m_localhostname = RTPNewBuffer(GetMemoryManager(), RTPMEM_TYPE_OTHER, len + 1);
        if (m_localhostname == nullptr)
            return ERR_RTP_OUTOFMEM;
        std::memcpy(m_localhostname, name, len + 1);
        m_localhostnamelength = len;
    }

    // The length excludes the terminator, and the copied name has none. For "cam1", a buffer of 3
    // gets the error with *bufferlength set to 4; a second call with 4 succeeds.
    if (*bufferlength < m_localhostnamelength) {
        *bufferlength = m_localhostnamelength;
        return ERR_RTP_TRANS_BUFFERLENGTHTOOSMALL;
    }
    std::memcpy(buffer, m_localhostname, m_localhostnamelength);
    *bufferlength = m_localhostnamelength;
    return 0;
}

// Without a sender no address counts as the session's own.
bool RTPExternalTransmitter::ComesFromThisTransmitter(const RTPAddress* addr) {
    return m_sender != nullptr && m_sender->IsOwnAddress(addr);
}

// A negative header size from the parameters counts as 0, since the cast would otherwise turn it
// into a huge size.
size_t RTPExternalTransmitter::GetPacketOverhead() { return m_headersize > 0 ? static_cast<size_t>(m_headersize) : 0; }

// Nothing to fetch: packets enter the queue when they are injected.
int RTPExternalTransmitter::Poll() { return 0; }

int RTPExternalTransmitter::WaitForIncomingData(const RTPTime& delay, bool* dataavailable) {
    if (!m_init)
        return ERR_RTP_EXTERNALTRANS_NOTINIT;
    if (!m_created)
        return ERR_RTP_EXTERNALTRANS_NOTCREATED;
    if (m_waitingfordata)
        return ERR_RTP_EXTERNALTRANS_ALREADYWAITING;

    // Returns without waiting and leaves the wake-up bytes in the pipe. Once the queue has been
    // emptied, the next wait may therefore end at once with *dataavailable false, and callers must
    // accept that as a normal result.
    if (!m_rawpacketlist.empty()) {
        if (dataavailable != nullptr)
            *dataavailable = true;
        return 0;
    }
    const int fd = m_abortdesc[0];
    bool readable = false;
    bool idle = false;
    // Two callers can both pass the earlier test; the exchange lets just one of them turn the flag
    // from false to true.
    if (!m_waitingfordata.compare_exchange_strong(idle, true))
        return ERR_RTP_EXTERNALTRANS_ALREADYWAITING;
    const int n = RTPWaitReadable(&fd, 1, delay, &readable);
    m_waitingfordata = false;
    if (n < 0)
        return ERR_RTP_EXTERNALTRANS_ERRORINSELECT;
    // When Destroy ran during the wait, the result is 0 and *dataavailable is not written.
    if (!m_created)
        return 0;
    // Every byte: each injection while nobody waited left one.
    if (readable)
        RTPDrainAbortPipe(fd);
    // The queue decides, not the pipe: a time-out or an AbortWait with nothing queued gives 0 and
    // false.
    if (dataavailable != nullptr)
        *dataavailable = !m_rawpacketlist.empty();
    return 0;
}

int RTPExternalTransmitter::AbortWait() {
    if (!m_init)
        return ERR_RTP_EXTERNALTRANS_NOTINIT;
    if (!m_created)
        return ERR_RTP_EXTERNALTRANS_NOTCREATED;
    // An abort with no wait running is an error and writes no byte, so it is not remembered for
    // the next wait.
    if (!m_waitingfordata)
        return ERR_RTP_EXTERNALTRANS_NOTWAITING;
    RTPWriteAbortByte(m_abortdesc[1]);
    return 0;
}

int RTPExternalTransmitter::SendRTPData(const void* data, size_t len) {
    if (!m_init)
        return ERR_RTP_EXTERNALTRANS_NOTINIT;
    if (!m_created)
        return ERR_RTP_EXTERNALTRANS_NOTCREATED;
    // The limit applies to len alone, without the header overhead; a packet of exactly
    // m_maxpacksize bytes passes.
    if (len > m_maxpacksize)
        return ERR_RTP_EXTERNALTRANS_SPECIFIEDSIZETOOBIG;
    if (m_sender == nullptr)
        return ERR_RTP_EXTERNALTRANS_NOSENDER;
    if (!m_sender->SendRTPPacket(data, len))
        return ERR_RTP_EXTERNALTRANS_SENDERROR;
    return 0;
}

// Same checks in the same order as SendRTPData; only the sender's method differs.
int RTPExternalTransmitter::SendRTCPData(const void* data, size_t len) {
    if (!m_init)
        return ERR_RTP_EXTERNALTRANS_NOTINIT;
    if (!m_created)
        return ERR_RTP_EXTERNALTRANS_NOTCREATED;
    if (len > m_maxpacksize)
        return ERR_RTP_EXTERNALTRANS_SPECIFIEDSIZETOOBIG;
    if (m_sender == nullptr)
        return ERR_RTP_EXTERNALTRANS_NOSENDER;
    if (!m_sender->SendRTCPPacket(data, len))
        return ERR_RTP_EXTERNALTRANS_SENDERROR;
    return 0;
}

// The sender object decides where packets go, so destinations, multicast groups and address
// filters are refused with their own error codes, and the clearing calls have nothing to do.
int RTPExternalTransmitter::AddDestination(const RTPAddress&) { return ERR_RTP_EXTERNALTRANS_NODESTINATIONSSUPPORTED; }
int RTPExternalTransmitter::DeleteDestination(const RTPAddress&) {
    return ERR_RTP_EXTERNALTRANS_NODESTINATIONSSUPPORTED;
}
void RTPExternalTransmitter::ClearDestinations() {}
bool RTPExternalTransmitter::SupportsMulticasting() { return false; }
int RTPExternalTransmitter::JoinMulticastGroup(const RTPAddress&) { return ERR_RTP_EXTERNALTRANS_NOMULTICASTSUPPORT; }
int RTPExternalTransmitter::LeaveMulticastGroup(const RTPAddress&) { return ERR_RTP_EXTERNALTRANS_NOMULTICASTSUPPORT; }
void RTPExternalTransmitter::LeaveAllMulticastGroups() {}

int RTPExternalTransmitter::SetReceiveMode(RTPTransmitter::ReceiveMode m) {
    if (!m_init)
        return ERR_RTP_EXTERNALTRANS_NOTINIT;
    if (!m_created)
        return ERR_RTP_EXTERNALTRANS_NOTCREATED;
    // With no ignore or accept list to consult, accepting everything is the one mode that can be
    // honoured.
    if (m != RTPTransmitter::AcceptEverything)
        return ERR_RTP_EXTERNALTRANS_BADRECEIVEMODE;
    return 0;
}

int RTPExternalTransmitter::AddToIgnoreList(const RTPAddress&) { return ERR_RTP_EXTERNALTRANS_NOIGNORELIST; }
int RTPExternalTransmitter::DeleteFromIgnoreList(const RTPAddress&) { return ERR_RTP_EXTERNALTRANS_NOIGNORELIST; }
void RTPExternalTransmitter::ClearIgnoreList() {}
int RTPExternalTransmitter::AddToAcceptList(const RTPAddress&) { return ERR_RTP_EXTERNALTRANS_NOACCEPTLIST; }
int RTPExternalTransmitter::DeleteFromAcceptList(const RTPAddress&) { return ERR_RTP_EXTERNALTRANS_NOACCEPTLIST; }
void RTPExternalTransmitter::ClearAcceptList() {}

int RTPExternalTransmitter::SetMaximumPacketSize(size_t s) {
    if (!m_init)
        return ERR_RTP_EXTERNALTRANS_NOTINIT;
    if (!m_created)
        return ERR_RTP_EXTERNALTRANS_NOTCREATED;
    // Any value is taken, even 0, and it governs later sends only; injected packets are not
    // measured against it.
    m_maxpacksize = s;
    return 0;
}

bool RTPExternalTransmitter::NewDataAvailable() { return m_init && m_created && !m_rawpacketlist.empty(); }

// Packets leave in injection order. Ownership passes to the caller, as the popped packet is no
// longer freed by FlushPackets.
RTPRawPacket* RTPExternalTransmitter::GetNextPacket() {
    if (!m_init || !m_created || m_rawpacketlist.empty())
        return nullptr;
    RTPRawPacket* p = m_rawpacketlist.front();
    m_rawpacketlist.pop_front();
    return p;
}

void RTPExternalTransmitter::InjectRTP(const void* data, size_t len, const RTPAddress& a) {
    Inject(data, len, a, true);
}

void RTPExternalTransmitter::InjectRTCP(const void* data, size_t len, const RTPAddress& a) {
    Inject(data, len, a, false);
}

void RTPExternalTransmitter::InjectRTPorRTCP(const void* data, size_t len, const RTPAddress& a) {
    bool rtp = true;
    if (len >= 2) {
        const uint8_t type = static_cast<const uint8_t*>(data)[1];
        // The whole octet is compared, RTP marker bit included. Payload type 96 with the marker is
        // 224 and stays RTP, but types 72 to 76 with the marker give 200 to 204 and are taken as
        // RTCP. Input shorter than 2 bytes counts as RTP.
        if (type >= 200 && type <= 204)
            rtp = false;
    }
    Inject(data, len, a, rtp);
}

// Copies both address and data, so the caller may reuse its own at once. Having no return value,
// it drops the datagram silently when not created or when an allocation fails.
void RTPExternalTransmitter::Inject(const void* data, size_t len, const RTPAddress& a, bool rtp) {
    if (!m_init || !m_created)
        return;

    RTPAddress* addr = a.CreateCopy(GetMemoryManager());
    if (addr == nullptr)
        return;
    // Stays null for an empty datagram, which is still queued, with length 0.
    uint8_t* copy = nullptr;
    if (len > 0) {
        copy = RTPNewBuffer(GetMemoryManager(),
                            rtp ? RTPMEM_TYPE_BUFFER_RECEIVEDRTPPACKET : RTPMEM_TYPE_BUFFER_RECEIVEDRTCPPACKET, len);
        if (copy == nullptr) {
            RTPDelete(addr, GetMemoryManager());
            return;
        }
        std::memcpy(copy, data, len);
    }
    // Both times are taken at injection, so time spent in the queue does not shift the arrival
    // time.
    const RTPTime now = RTPTime::CurrentTime();
    const uint32_t stamp = RTPReadReceiveStamp();
    auto* raw = RTPNew<RTPRawPacket>(GetMemoryManager(), RTPMEM_TYPE_CLASS_RTPRAWPACKET, copy, len, addr, now, rtp,
                                     GetMemoryManager(), stamp);
    // No packet exists to hold the two copies, so they are released here.
    if (raw == nullptr) {
        RTPDeleteBuffer(GetMemoryManager(), copy);
        RTPDelete(addr, GetMemoryManager());
        return;
    }
    m_rawpacketlist.push_back(raw);
    // Written after the packet is queued, so that a woken wait finds it.
    RTPWriteAbortByte(m_abortdesc[1]);
}

} // namespace qvrtp
