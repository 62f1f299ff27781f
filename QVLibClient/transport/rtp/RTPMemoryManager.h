#pragma once
// Optional allocator hook of the RTP library. The client never installs one,
// so every object and buffer of the library lives on the ordinary heap; the
// hook stays so an owner can account or pool the library's memory.

#include <cstddef>
#include <cstdint>
#include <new>
#include <type_traits>
#include <utility>

namespace qvrtp {

// Tag passed with each allocation so a manager can tell the uses apart.
enum RTPMemoryType : int {
    RTPMEM_TYPE_OTHER = 0,
    RTPMEM_TYPE_BUFFER_RECEIVEDRTPPACKET,
    RTPMEM_TYPE_BUFFER_RECEIVEDRTCPPACKET,
    RTPMEM_TYPE_BUFFER_RTPPACKET,
    RTPMEM_TYPE_BUFFER_RTPPACKETBUILDERBUFFER,
    RTPMEM_TYPE_BUFFER_RTCPCOMPOUNDPACKET,
    RTPMEM_TYPE_BUFFER_SDESITEM,
    RTPMEM_TYPE_BUFFER_SOURCEDATA,
    RTPMEM_TYPE_CLASS_RTPADDRESS,
    RTPMEM_TYPE_CLASS_RTPPACKET,
    RTPMEM_TYPE_CLASS_RTPRAWPACKET,
    RTPMEM_TYPE_CLASS_RTCPPACKET,
    RTPMEM_TYPE_CLASS_RTCPCOMPOUNDPACKET,
    RTPMEM_TYPE_CLASS_SOURCEDATA,
    RTPMEM_TYPE_CLASS_TRANSMITTER,
    RTPMEM_TYPE_CLASS_TRANSMISSIONINFO,
    RTPMEM_TYPE_CLASS_HASHELEMENT,
    RTPMEM_TYPE_CLASS_SDESPRIVATEITEM,
    RTPMEM_TYPE_CLASS_OTHER,
};

class RTPMemoryManager {
public:
    virtual ~RTPMemoryManager() = default;
    // Null on failure; the library then reports ERR_RTP_OUTOFMEM.
    virtual void* AllocateBuffer(size_t numbytes, int memtype) = 0;
    virtual void FreeBuffer(void* buffer) = 0;
};

// Allocation helpers: through the manager when one is given, else the heap.
// All return null instead of throwing.
inline uint8_t* RTPNewBuffer(RTPMemoryManager* mgr, int memtype, size_t numbytes) {
    if (mgr)
        return static_cast<uint8_t*>(mgr->AllocateBuffer(numbytes, memtype));
    return new (std::nothrow) uint8_t[numbytes];
}

inline void RTPDeleteBuffer(RTPMemoryManager* mgr, uint8_t* buffer) {
    if (!buffer)
        return;
    if (mgr)
        mgr->FreeBuffer(buffer);
    else
        delete[] buffer;
}

template <class T, class... Args> T* RTPNew(RTPMemoryManager* mgr, int memtype, Args&&... args) {
    if (!mgr)
        return new (std::nothrow) T(std::forward<Args>(args)...);
    void* mem = mgr->AllocateBuffer(sizeof(T), memtype);
    if (!mem)
        return nullptr;
    return new (mem) T(std::forward<Args>(args)...);
}

// Deletes an object made with RTPNew and the same manager. Works through a
// base pointer because the destructors of the library are virtual.
template <class T> void RTPDelete(T* obj, RTPMemoryManager* mgr) {
    if (!obj)
        return;
    if (!mgr) {
        delete obj;
        return;
    }
    void* mem;
    if constexpr (std::is_polymorphic_v<T>)
        mem = dynamic_cast<void*>(obj);
    else
        mem = obj;
    obj->~T();
    mgr->FreeBuffer(mem);
}

} // namespace qvrtp
