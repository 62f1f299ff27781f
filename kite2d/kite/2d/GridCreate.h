#pragma once
// The last step of the grids' create(): initialise the new object (null when
// it could not be allocated), autorelease it, or destroy it and answer null
// when initialisation failed. Internal to the grid classes.

#include <utility>

namespace kite2d {

template <class G, class... Args> G* initGridOrNull(G* grid, Args&&... args) {
    if (grid == nullptr)
        return nullptr;
    if (!grid->initWithSize(std::forward<Args>(args)...)) {
        grid->release();
        return nullptr;
    }
    grid->autorelease();
    return grid;
}

} // namespace kite2d
