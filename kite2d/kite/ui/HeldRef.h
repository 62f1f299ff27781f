#pragma once
// Keeps a Ref alive for a scope: touch phases, focus changes, layout passes
// and focus searches run user callbacks that may remove or release the
// widgets they act on. Null is allowed and holds nothing.

#include "kite/base/Ref.h"

namespace kite2d {
namespace ui {

class Held {
public:
    explicit Held(Ref* ref) : _ref(ref) {
        if (_ref)
            _ref->retain();
    }
    ~Held() {
        if (_ref)
            _ref->release();
    }
    Held(const Held&) = delete;
    Held& operator=(const Held&) = delete;

private:
    Ref* _ref;
};

} // namespace ui
} // namespace kite2d
