#pragma once
// All 3-D geometry types.

#include "basekit/geom/CBox3D.h"
#include "basekit/geom/CMatrix3x3.h"
#include "basekit/geom/CPlane3D.h"
#include "basekit/geom/CTransf3D.h"
#include "basekit/geom/Pos3D.h"
#include "basekit/geom/UnitVector3D.h"
#include "basekit/geom/Vec3D.h"
