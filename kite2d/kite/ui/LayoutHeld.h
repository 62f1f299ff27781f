#pragma once
// Keeps a Ref alive for a scope: layout passes and focus searches run user
// callbacks that may remove the layout or its children.

#include "kite/base/Ref.h"

namespace kite2d {
namespace ui {
namespace layout_detail {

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

} // namespace layout_detail
} // namespace ui
} // namespace kite2d
