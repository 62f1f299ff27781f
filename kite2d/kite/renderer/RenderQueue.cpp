/*
 * Sorts commands into lists by global order and 3D kind, and presents the lists as one indexed
 * sequence. Commands enter through push_back(), sort() then orders three of the lists in place,
 * and operator[] and size() treat all lists as joined end to end. The queue stores plain pointers
 * and deletes no command. A separate pair of methods saves and restores the depth and cull state
 * of GL.
 */
#include "kite/renderer/RenderQueue.h"

#include "kite/renderer/RenderCommand.h"
#include "kite/renderer/RenderState.h"

#include <algorithm>

namespace kite2d {
namespace {

// A stable sort that allocates nothing once `scratch` has grown to the
// list's size: std::stable_sort takes a temporary buffer on every call.
// Lists are usually sorted already (most commands share one global order),
// which costs one pass.
template <typename Less>
void stableSort(std::vector<RenderCommand*>& list, std::vector<RenderCommand*>& scratch, Less less) {
    const size_t n = list.size();
    if (n < 2 || std::is_sorted(list.begin(), list.end(), less))
        return;

    // Insertion sort of runs of kRun, then bottom-up merges between the list
    // and the scratch space. std::merge takes from the first range on ties,
    // which keeps equal keys in the order they were added.
    constexpr size_t kRun = 16;
    // With 40 entries the runs are 0-15, 16-31 and 32-39. The strict comparison stops at an equal
    // key, so ties keep their order.
    for (size_t start = 0; start < n; start += kRun) {
        const size_t end = std::min(start + kRun, n);
        for (size_t i = start + 1; i < end; ++i) {
            RenderCommand* value = list[i];
            size_t j = i;
            for (; j > start && less(value, list[j - 1]); --j)
                list[j] = list[j - 1];
            list[j] = value;
        }
    }
    if (n <= kRun)
        return;

    scratch.resize(n);
    RenderCommand** from = list.data();
    RenderCommand** to = scratch.data();
    for (size_t width = kRun; width < n; width *= 2) {
        for (size_t left = 0; left < n; left += 2 * width) {
            // Both bounds are cut to n, so a run without a partner merges with an empty range and
            // is just copied across: for 40 entries at width 16, the last run has mid and right
            // both at 40.
            const size_t mid = std::min(left + width, n);
            const size_t right = std::min(left + 2 * width, n);
            std::merge(from + left, from + mid, from + mid, from + right, to + left, less);
        }
        std::swap(from, to);
    }
    // After an odd number of passes the result sits in the scratch space: 20 entries take one pass
    // and are copied back, 40 take two and are already in place.
    if (from != list.data())
        std::copy(from, from + n, list.data());
}

} // namespace

void RenderQueue::push_back(RenderCommand* command) {
    // The sign of the global order is tested first, so a 3D command with a nonzero order joins the
    // ordered lists and its depth plays no part in sorting.
    const float z = command->getGlobalOrder();
    if (z < 0.0f) {
        _commands[GLOBALZ_NEG].push_back(command);
    } else if (z > 0.0f) {
        _commands[GLOBALZ_POS].push_back(command);
    } else if (command->is3D()) {
        _commands[command->isTransparent() ? TRANSPARENT_3D : OPAQUE_3D].push_back(command);
    } else {
        _commands[GLOBALZ_ZERO].push_back(command);
    }
}

ssize_t RenderQueue::size() const {
    size_t total = 0;
    for (const auto& list : _commands)
        total += list.size();
    return static_cast<ssize_t>(total);
}

void RenderQueue::sort() {
    const auto byGlobalOrder = [](const RenderCommand* a, const RenderCommand* b) {
        return a->getGlobalOrder() < b->getGlobalOrder();
    };
    const auto farthestFirst = [](const RenderCommand* a, const RenderCommand* b) {
        return a->getDepth() > b->getDepth();
    };
    // The opaque 3D and zero-order lists keep their insertion order. The three sorts can share one
    // scratch vector because they run one after another.
    stableSort(_commands[TRANSPARENT_3D], _sortScratch, farthestFirst);
    stableSort(_commands[GLOBALZ_NEG], _sortScratch, byGlobalOrder);
    stableSort(_commands[GLOBALZ_POS], _sortScratch, byGlobalOrder);
}

RenderCommand* RenderQueue::operator[](ssize_t index) const {
    if (index < 0)
        return nullptr;
    for (const auto& list : _commands) {
        if (static_cast<size_t>(index) < list.size())
            return list[static_cast<size_t>(index)];
        // What remains is the position within the following lists: with sizes 2 and 3, index 4
        // becomes 2, the third entry of the second list.
        index -= static_cast<ssize_t>(list.size());
    }
    return nullptr;
}

void RenderQueue::clear() {
    for (auto& list : _commands)
        list.clear();
}

// Queued entries are dropped as well, and each list gets room for the full reserveSize, not a
// share of it.
void RenderQueue::realloc(size_t reserveSize) {
    for (auto& list : _commands) {
        list.clear();
        list.reserve(reserveSize);
    }
}

void RenderQueue::saveRenderState() {
    _isDepthEnabled = glIsEnabled(GL_DEPTH_TEST) == GL_TRUE;
    _isCullEnabled = glIsEnabled(GL_CULL_FACE) == GL_TRUE;
    glGetBooleanv(GL_DEPTH_WRITEMASK, &_isDepthWrite);
}

void RenderQueue::restoreRenderState() {
    // The values come from the last saveRenderState(), which must therefore run first. The state
    // block, when there is one, is given the same values as GL so that the two agree.
    RenderState::StateBlock* mirror = RenderState::StateBlock::_defaultState;
    if (_isCullEnabled)
        glEnable(GL_CULL_FACE);
    else
        glDisable(GL_CULL_FACE);
    if (_isDepthEnabled)
        glEnable(GL_DEPTH_TEST);
    else
        glDisable(GL_DEPTH_TEST);
    glDepthMask(_isDepthWrite);
    if (mirror) {
        mirror->setCullFace(_isCullEnabled);
        mirror->setDepthTest(_isDepthEnabled);
        mirror->setDepthWrite(_isDepthWrite == GL_TRUE);
    }
}

} // namespace kite2d
