/*
 * Turns the configured chances into a send plan for each frame. Plan first tries to lose the whole
 * frame, then drops single packets, swaps neighbours among those kept, and finally adds
 * duplicates. All draws come from one generator and a chance of zero draws nothing, so enabling an
 * option shifts every later draw.
 */
#include "support/gameserver/PacketImpairment.h"

#include <utility>

namespace gameserver {

PacketImpairment::PacketImpairment(const ImpairmentOptions& options) : m_options(options), m_random(options.seed) {}

bool PacketImpairment::Chance(double p) {
    if (p <= 0.0)
        return false;
    // 53 random bits as a double in [0, 1): the same on every platform,
    // unlike std::uniform_real_distribution.
    const double u = static_cast<double>(m_random() >> 11) * (1.0 / 9007199254740992.0);
    return u < p;
}

FramePlan PacketImpairment::Plan(size_t packets) {
    FramePlan plan;
    if (Chance(m_options.frameLoss)) {
        plan.dropped = packets;
        return plan;
    }
    std::vector<size_t> kept;
    for (size_t i = 0; i < packets; ++i) {
        if (Chance(m_options.loss))
            ++plan.dropped;
        else
            kept.push_back(i);
    }
    // With 0, 1, 2 kept, a swap at the front gives 1, 0, 2 and moves on to 2. Writing i + 1 avoids
    // an underflow when nothing was kept.
    for (size_t i = 0; i + 1 < kept.size(); ++i)
        if (Chance(m_options.reorder)) {
            std::swap(kept[i], kept[i + 1]);
            ++i; // a packet moves one place at most
        }
    for (size_t index : kept) {
        plan.order.push_back(index);
        if (!Chance(m_options.duplicate))
            continue;
        if (Chance(m_options.lateDuplicates))
            plan.late.push_back(index);
        else
            plan.order.push_back(index);
    }
    return plan;
}

} // namespace gameserver
