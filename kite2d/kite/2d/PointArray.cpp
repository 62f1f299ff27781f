/*
 * Keeps control points as separately allocated Vec2 objects behind a heap-allocated vector. The
 * vector pointer may be null until something is added or set; count() then reports 0, and the
 * index checks and loops rest on that to stay off the null pointer. Points are copied on the way
 * in, and a replaced vector is freed together with its points in setControlPoints. Copies are
 * built through create and addControlPoint, so they share no points with their source.
 */
#include "kite/2d/PointArray.h"

#include "kite/base/Log.h"

#include <algorithm>
#include <new>
#include <stdexcept>

namespace kite2d {

PointArray* PointArray::create(ssize_t capacity) {
    auto* points = new (std::nothrow) PointArray();
    if (points == nullptr)
        return nullptr;
    // The capacity only reserves room, so the new array still counts 0 points. After autorelease
    // the caller must retain the array to keep it.
    points->initWithCapacity(capacity);
    points->autorelease();
    return points;
}

PointArray::~PointArray() {
    deletePoints();
    delete _controlPoints;
}

void PointArray::deletePoints() {
    if (_controlPoints == nullptr)
        return;
    for (Vec2* point : *_controlPoints)
        delete point;
    // The vector itself survives, so it must not keep pointers to deleted points.
    _controlPoints->clear();
}

bool PointArray::initWithCapacity(ssize_t capacity) {
    auto* points = new std::vector<Vec2*>();
    // A negative capacity cast to size_t would become a huge number and make reserve throw.
    if (capacity > 0)
        points->reserve(static_cast<size_t>(capacity));
    setControlPoints(points);
    return true;
}

void PointArray::addControlPoint(const Vec2& controlPoint) {
    if (_controlPoints == nullptr)
        _controlPoints = new std::vector<Vec2*>();
    _controlPoints->push_back(new Vec2(controlPoint));
}

void PointArray::insertControlPoint(const Vec2& controlPoint, ssize_t index) {
    // An index equal to count() appends. With no vector yet only index 0 passes, which is then
    // created below.
    if (index < 0 || index > count()) {
        log("PointArray::insertControlPoint error: index %zd outside 0 to %zd", index, count());
        return;
    }
    if (_controlPoints == nullptr)
        _controlPoints = new std::vector<Vec2*>();
    _controlPoints->insert(_controlPoints->begin() + index, new Vec2(controlPoint));
}

void PointArray::replaceControlPoint(const Vec2& controlPoint, ssize_t index) {
    if (index < 0 || index >= count())
        throw std::out_of_range("PointArray::replaceControlPoint: index out of range");
    *(*_controlPoints)[static_cast<size_t>(index)] = controlPoint;
}

void PointArray::removeControlPointAtIndex(ssize_t index) {
    if (index < 0 || index >= count()) {
        log("PointArray::removeControlPointAtIndex error: index %zd outside 0 to %zd", index, count() - 1);
        return;
    }
    auto position = _controlPoints->begin() + index;
    // erase removes just the pointer, so the point is deleted first.
    delete *position;
    _controlPoints->erase(position);
}

Vec2 PointArray::getControlPointAtIndex(ssize_t index) const {
    const ssize_t size = count();
    if (size == 0)
        throw std::out_of_range("PointArray::getControlPointAtIndex: empty array");
    // With 4 points, -1 reads point 0 and 7 reads point 3. The empty case is handled earlier
    // because size - 1 would be -1.
    index = std::min(size - 1, std::max(index, static_cast<ssize_t>(0)));
    return *(*_controlPoints)[static_cast<size_t>(index)];
}

ssize_t PointArray::count() const {
    return _controlPoints != nullptr ? static_cast<ssize_t>(_controlPoints->size()) : 0;
}

void PointArray::setControlPoints(std::vector<Vec2*>* controlPoints) {
    // Passing the current vector back must do nothing, or it would be freed and then kept. Points
    // handed over must come from new, since deletePoints deletes each one.
    if (controlPoints == _controlPoints)
        return;
    deletePoints();
    delete _controlPoints;
    _controlPoints = controlPoints != nullptr ? controlPoints : new std::vector<Vec2*>();
}

PointArray* PointArray::clone() const {
    PointArray* copy = create(count());
    if (copy == nullptr)
        return nullptr;
    for (ssize_t i = 0; i < count(); ++i)
        copy->addControlPoint(*(*_controlPoints)[static_cast<size_t>(i)]);
    return copy;
}

PointArray* PointArray::reverse() const {
    PointArray* copy = create(0);
    if (copy == nullptr)
        return nullptr;
    // The signed index lets the loop end at -1.
    for (ssize_t i = count() - 1; i >= 0; --i)
        copy->addControlPoint(*(*_controlPoints)[static_cast<size_t>(i)]);
    return copy;
}

void PointArray::reverseInline() {
    const ssize_t size = count();
    // Swaps pointers, not coordinates. With 5 points it swaps 0 with 4 and 1 with 3, and the
    // middle one stays.
    for (ssize_t i = 0; i < size / 2; ++i)
        std::swap((*_controlPoints)[static_cast<size_t>(i)], (*_controlPoints)[static_cast<size_t>(size - 1 - i)]);
}

} // namespace kite2d
