#pragma once
// kite2d::Clonable: objects that can make an independent copy of themselves
// with the same parameters (actions, animations and their frames, sprite
// frames, point arrays). The copy is new and autoreleased, and shares no
// running state with the original. Kite thread only.

namespace kite2d {

class Clonable {
public:
    // Null when the object cannot be copied.
    virtual Clonable* clone() const = 0;
    virtual ~Clonable() = default;
};

} // namespace kite2d
