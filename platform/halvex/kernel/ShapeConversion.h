#pragma once
// Conversions between the basekit geometry types and the kernel's.

#include "basekit/geom/CTransf3D.h"
#include "basekit/geom/Pos3D.h"

#include <TopoDS_Shape.hxx>
#include <gp_GTrsf.hxx>
#include <gp_Pnt.hxx>
#include <gp_Trsf.hxx>

namespace halvex
{

inline CPos3D ToPos(const gp_Pnt& p)
{
    return CPos3D(p.X(), p.Y(), p.Z());
}
inline gp_Pnt ToPnt(const CPos3D& p)
{
    return gp_Pnt(p.x, p.y, p.z);
}

// The one conversion of a CTransf3D (row vectors, p . A + t, left factor applied first) into
// the kernel's column form (p' = M p + t, right factor applied first): M is A transposed, so
// a product A * B of ours becomes M_B M_A there (gp_Trsf::PreMultiply). Answers false when
// the affine part is no similarity (the general form then goes through ToGTrsf).
bool ToTrsf(const CTransf3D& transform, gp_Trsf& trsf);
gp_GTrsf ToGTrsf(const CTransf3D& transform);

// The bounding box of a shape; tight: without the kernel's tolerance gap.
bool ShapeBoundingBox(const TopoDS_Shape& shape, CPos3D& low, CPos3D& high, bool tight);

} // namespace halvex
