#include "qx3d/QxProblem.h"

namespace qx3d
{
CVec3 QxMaterial::EffectivePermittivity(double omega) const
{
    CVec3 e;
    for (size_t d = 0; d < 3; ++d)
        e[d] = epsr[d] * Complex(1.0, -dielectricLossTangent) - Complex(0.0, conductivity / (omega * kEps0));
    return e;
}

CVec3 QxMaterial::EffectivePermeability() const
{
    CVec3 m;
    for (size_t d = 0; d < 3; ++d)
        m[d] = mur[d] * Complex(1.0, -magneticLossTangent);
    return m;
}
} // namespace qx3d
