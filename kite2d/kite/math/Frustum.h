// kite2d::Frustum: the six clip planes of a camera (left, right, bottom, top,
// near, far), each normal pointing out of the view volume, used to reject
// boxes that lie wholly outside the view.
//
// Owned by a camera and used on the kite thread. Until initFrustum has run
// every box counts as visible. The test is conservative: a box outside two
// planes at once near a corner of the volume may still count as visible.
#pragma once

#include "kite/math/AABB.h"
#include "kite/math/Mat4.h"
#include "kite/math/OBB.h"
#include "kite/math/Plane.h"

namespace kite2d {

class Frustum {
public:
    enum PlaneIndex { LEFT = 0, RIGHT = 1, BOTTOM = 2, TOP = 3, NEAR_PLANE = 4, FAR_PLANE = 5, PLANE_COUNT = 6 };

    // Six default planes, clip-z on, not initialised.
    Frustum() = default;

    // Builds the planes from camera->getViewProjectionMatrix() (projection *
    // view) and marks the frustum initialised; always true. A template so the
    // scene graph's Camera needs no declaration here: any type with
    // `const Mat4& getViewProjectionMatrix() const` will do.
    template <typename CameraType> bool initFrustum(const CameraType* camera) {
        return initFrustumFromViewProjection(camera->getViewProjectionMatrix());
    }
    bool initFrustumFromViewProjection(const Mat4& viewProjection);

    // True when the box lies wholly in front of (outside) one tested plane.
    bool isOutOfFrustum(const AABB& aabb) const;
    bool isOutOfFrustum(const OBB& obb) const;

    // With clip-z off only the four side planes are tested.
    void setClipZ(bool clipZ) { _clipZ = clipZ; }
    bool isClipZ() const { return _clipZ; }
    bool isInitialized() const { return _initialized; }
    const Plane& getPlane(PlaneIndex index) const { return _plane[index]; }

protected:
    int testedPlanes() const { return _clipZ ? 6 : 4; }

    Plane _plane[PLANE_COUNT];
    bool _clipZ = true;
    bool _initialized = false;
};

} // namespace kite2d
