#pragma once
// Base of every class of the RTP library: remembers the optional memory
// manager given at construction so the object's own allocations use it.

#include "transport/rtp/RTPMemoryManager.h"

namespace qvrtp {

class RTPMemoryObject {
public:
    explicit RTPMemoryObject(RTPMemoryManager* mgr = nullptr) : mgr_(mgr) {}
    virtual ~RTPMemoryObject() = default;

    RTPMemoryManager* GetMemoryManager() const { return mgr_; }

protected:
    void SetMemoryManager(RTPMemoryManager* mgr) { mgr_ = mgr; }

private:
    RTPMemoryManager* mgr_;
};

} // namespace qvrtp
