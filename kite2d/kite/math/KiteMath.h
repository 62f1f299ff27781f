// All of the engine's math types in one include: vectors, Mat4, Quaternion,
// the kernels, Size, Rect, AffineTransform, Plane and Frustum.
#pragma once

#include "kite/math/MathBase.h"
#include "kite/math/Vec2.h"
#include "kite/math/Vec3.h"
#include "kite/math/Vec4.h"
#include "kite/math/Mat4.h"
#include "kite/math/Quaternion.h"
#include "kite/math/MathUtil.h"
#include "kite/math/Size.h"
#include "kite/math/Rect.h"
#include "kite/math/AffineTransform.h"
#include "kite/math/AABB.h"
#include "kite/math/OBB.h"
#include "kite/math/Plane.h"
#include "kite/math/Frustum.h"
