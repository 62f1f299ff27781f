/*
 * Builds the margin, gravity and alignment records that layouts read from widgets, and clones
 * them. Cloning takes two virtual steps: clone() asks createCloneInstance for a fresh object of
 * the right class, then copyProperties fills it, each subclass running the base copy before its
 * own fields. Objects come out autoreleased, so a caller that keeps one must retain it.
 */
#include "kite/ui/LayoutParameter.h"

#include <new>

namespace kite2d {
namespace ui {

const Margin Margin::ZERO;

void Margin::setMargin(float l, float t, float r, float b) {
    left = l;
    top = t;
    right = r;
    bottom = b;
}

bool Margin::equals(const Margin& other) const {
    return left == other.left && top == other.top && right == other.right && bottom == other.bottom;
}

namespace {
// A failed nothrow allocation passes through as null, so the create functions need no check of
// their own.
template <class T> T* autoreleased(T* made) {
    if (made)
        made->autorelease();
    return made;
}
} // namespace

LayoutParameter* LayoutParameter::create() { return autoreleased(new (std::nothrow) LayoutParameter()); }

LayoutParameter* LayoutParameter::clone() {
    LayoutParameter* made = createCloneInstance();
    if (made)
        made->copyProperties(this);
    return made;
}

LayoutParameter* LayoutParameter::createCloneInstance() { return create(); }

void LayoutParameter::copyProperties(LayoutParameter* model) {
    if (model)
        _margin = model->_margin;
}

LinearLayoutParameter* LinearLayoutParameter::create() {
    return autoreleased(new (std::nothrow) LinearLayoutParameter());
}

LayoutParameter* LinearLayoutParameter::createCloneInstance() { return create(); }

void LinearLayoutParameter::copyProperties(LayoutParameter* model) {
    LayoutParameter::copyProperties(model);
    // The cast decides what is copied: a linear model gives margin and gravity, a relative one
    // only its margin, and null nothing.
    if (auto* linear = dynamic_cast<LinearLayoutParameter*>(model))
        setGravity(linear->_linearGravity);
}

RelativeLayoutParameter* RelativeLayoutParameter::create() {
    return autoreleased(new (std::nothrow) RelativeLayoutParameter());
}

LayoutParameter* RelativeLayoutParameter::createCloneInstance() { return create(); }

void RelativeLayoutParameter::copyProperties(LayoutParameter* model) {
    LayoutParameter::copyProperties(model);
    if (auto* relative = dynamic_cast<RelativeLayoutParameter*>(model)) {
        setAlign(relative->_relativeAlign);
        setRelativeName(relative->_relativeLayoutName);
        setRelativeToWidgetName(relative->_relativeWidgetName);
    }
}

} // namespace ui
} // namespace kite2d
