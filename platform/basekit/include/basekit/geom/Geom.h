#pragma once
// All 3-D geometry types.

#include "basekit/geom/Box3D.h"
#include "basekit/geom/Matrix3x3.h"
#include "basekit/geom/Plane3D.h"
#include "basekit/geom/Pos3D.h"
#include "basekit/geom/Transf3D.h"
#include "basekit/geom/UnitVector3D.h"
#include "basekit/geom/Vec3D.h"
