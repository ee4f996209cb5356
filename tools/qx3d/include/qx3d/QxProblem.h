#pragma once
// What one driven solve is asked: frequency, element order, materials of the bodies,
// boundary conditions of the face groups and lumped ports, all by group name.

#include "qx3d/QxTypes.h"

#include <map>
#include <string>
#include <vector>

namespace qx3d
{
// Material of a body, already evaluated at the solve frequency. Relative values on the
// diagonal (x, y, z); the losses combine as eps (1 - j tand) - j sigma / (omega eps0) and
// mu (1 - j tandm).
struct QxMaterial
{
    CVec3 epsr{1.0, 1.0, 1.0};
    CVec3 mur{1.0, 1.0, 1.0};
    double conductivity = 0.0;
    double dielectricLossTangent = 0.0;
    double magneticLossTangent = 0.0;

    CVec3 EffectivePermittivity(double omega) const;
    CVec3 EffectivePermeability() const;
};

enum class QxBoundaryKind
{
    kPerfectE,           // tangential E = 0 (unknowns eliminated)
    kPerfectH,           // tangential H = 0 (natural)
    kFiniteConductivity, // surface impedance (1 + j) sqrt(omega mu / (2 sigma))
    kImpedance,          // given surface impedance (ohm per square)
    kRadiation,          // first-order absorbing condition, impedance of the adjacent material
    kSymmetryE,          // symmetry plane with tangential E = 0
    kSymmetryH,          // symmetry plane with tangential H = 0
};

struct QxBoundary
{
    std::string group;
    QxBoundaryKind kind = QxBoundaryKind::kPerfectE;
    double conductivity = 0.0;   // finite conductivity
    double permeability = 1.0;   // relative, finite conductivity
    Complex impedance{0.0, 0.0}; // impedance boundary
};

// Shape of a lumped port face: a rectangle, the integration line across it (current spread
// evenly over the width), or an annulus between coaxial conductors, the integration line
// radial from the inner to the outer conductor (current spread evenly around the axis).
enum class QxPortShape
{
    kRectangular,
    kCoaxial,
};

// A lumped port: a face on the outer boundary, the integration line in it (its length is the
// port's height) and the port impedance.
struct QxLumpedPort
{
    std::string name;
    std::string group;
    Vec3 lineStart{};
    Vec3 lineEnd{};
    Complex impedance{50.0, 0.0};
    QxPortShape shape = QxPortShape::kRectangular;
};

// A wave port: a planar face on the outer boundary, the integration line in it (it signs and
// polarises the modes and gives the voltage of the impedances) and the number of modes; each
// mode is a port of the network.
struct QxWavePort
{
    std::string name;
    std::string group;
    Vec3 lineStart{};
    Vec3 lineEnd{};
    int modes = 1;
};

// Mixed: second order in tetrahedra whose longest edge exceeds a tenth of the wavelength in
// their material, first order in the others.
enum class QxBasisOrder
{
    kFirst = 1,
    kSecond = 2,
    kMixed = 3,
};

struct QxProblem
{
    double frequency = 0.0; // Hz
    QxBasisOrder order = QxBasisOrder::kFirst;
    std::map<std::string, QxMaterial> materials; // by body name
    std::vector<QxBoundary> boundaries;
    std::vector<QxLumpedPort> ports;
    std::vector<QxWavePort> wavePorts; // after the lumped ports in the network
};
} // namespace qx3d
