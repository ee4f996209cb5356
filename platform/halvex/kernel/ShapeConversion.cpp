#include "ShapeConversion.h"

#include "KernelGuard.h"

#include <BRepBndLib.hxx>
#include <Bnd_Box.hxx>
#include <gp_Mat.hxx>

#include <cmath>

namespace halvex
{

namespace
{

gp_Mat Transposed(const CTransf3D& transform)
{
    const CMatrix3x3& a = transform.GetAffine();
    return gp_Mat(a(0, 0), a(1, 0), a(2, 0), a(0, 1), a(1, 1), a(2, 1), a(0, 2), a(1, 2), a(2, 2));
}

} // namespace

bool ToTrsf(const CTransf3D& transform, gp_Trsf& trsf)
{
    gp_Mat m = Transposed(transform);
    const CVec3D& translation = transform.GetTranslation();
    for (int i = 1; i <= 3; ++i)
    {
        for (int j = 1; j <= 3; ++j)
        {
            if (!std::isfinite(m(i, j)))
            {
                return false;
            }
        }
    }
    if (!std::isfinite(translation.x) || !std::isfinite(translation.y) || !std::isfinite(translation.z))
    {
        return false;
    }
    double det = m.Determinant();
    if (!(std::abs(det) > 1e-300))
    {
        return false;
    }
    double scale = std::cbrt(std::abs(det));
    // A similarity: M^T M = s^2 I.
    gp_Mat check = m.Transposed() * m;
    for (int i = 1; i <= 3; ++i)
    {
        for (int j = 1; j <= 3; ++j)
        {
            double expected = i == j ? scale * scale : 0.0;
            if (std::abs(check(i, j) - expected) > 1e-9 * scale * scale)
            {
                return false;
            }
        }
    }
    const CVec3D& t = transform.GetTranslation();
    return Guard(
        [&]
        {
            trsf.SetValues(m(1, 1), m(1, 2), m(1, 3), t.x, m(2, 1), m(2, 2), m(2, 3), t.y, m(3, 1), m(3, 2),
                           m(3, 3), t.z);
            return true;
        },
        false);
}

gp_GTrsf ToGTrsf(const CTransf3D& transform)
{
    const CVec3D& t = transform.GetTranslation();
    gp_GTrsf g;
    g.SetVectorialPart(Transposed(transform));
    g.SetTranslationPart(gp_XYZ(t.x, t.y, t.z));
    return g;
}

bool ShapeBoundingBox(const TopoDS_Shape& shape, CPos3D& low, CPos3D& high, bool tight)
{
    return Guard(
        [&]
        {
            if (shape.IsNull())
            {
                return false;
            }
            Bnd_Box box;
            if (tight)
            {
                BRepBndLib::AddOptimal(shape, box, Standard_False, Standard_False);
            }
            else
            {
                BRepBndLib::Add(shape, box);
            }
            if (box.IsVoid())
            {
                return false;
            }
            double x0, y0, z0, x1, y1, z1;
            box.Get(x0, y0, z0, x1, y1, z1);
            low = CPos3D(x0, y0, z0);
            high = CPos3D(x1, y1, z1);
            return true;
        },
        false);
}

} // namespace halvex
