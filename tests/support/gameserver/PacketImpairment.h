#pragma once
// Random loss, duplication and reordering of the packets of each frame, as a
// lossy network would treat them, drawn from a seed so that a failing run can
// be repeated exactly. The game server's video sender asks for a plan per
// frame and sends by it; the sender's own ledger then knows what left.
//
// Reordering swaps neighbours within a frame only: a packet overtaken by the
// next frame would make the client give its frame up as partial, which is
// loss in all but name. Duplicates may come late, after the next frame has
// begun, where the client must drop them as old.
//
// Threads: one sender thread uses one object.

#include <cstddef>
#include <cstdint>
#include <random>
#include <vector>

namespace gameserver {

struct ImpairmentOptions {
    uint64_t seed = 1;
    double loss = 0.0; // chance that a packet is never sent
    double frameLoss = 0.0; // chance that no packet of a frame is sent (a burst)
    double duplicate = 0.0; // chance that a sent packet goes out twice
    double reorder = 0.0; // chance that a packet swaps places with the one after it
    double lateDuplicates = 0.5; // share of the duplicates held until the next frame has begun
};

// What to send of one frame of n packets.
struct FramePlan {
    std::vector<size_t> order; // packet indexes to send now, in order; a repeat is a duplicate
    std::vector<size_t> late; // duplicates to send after the next frame's first packet
    size_t dropped = 0; // distinct packets never sent
};

class PacketImpairment {
public:
    explicit PacketImpairment(const ImpairmentOptions& options);
    FramePlan Plan(size_t packets);
    const ImpairmentOptions& Options() const { return m_options; }

private:
    bool Chance(double p);

    ImpairmentOptions m_options;
    std::mt19937_64 m_random;
};

} // namespace gameserver
