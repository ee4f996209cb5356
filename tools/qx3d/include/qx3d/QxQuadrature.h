#pragma once
// Symmetric quadrature rules in barycentric coordinates, weights summing to 1 (multiply by
// the volume or area). Tetrahedron: degree 2 (4 points) and degree 5 (14 points); triangle:
// degree 2 (3 points) and degree 4 (6 points).

#include <array>
#include <vector>

namespace qx3d
{
struct QxTetPoint
{
    std::array<double, 4> l;
    double w;
};
struct QxTriPoint
{
    std::array<double, 3> l;
    double w;
};

// The cheapest rule exact for polynomials of the given degree (up to 5).
const std::vector<QxTetPoint>& TetRule(int degree);
// The cheapest rule exact for polynomials of the given degree (up to 4).
const std::vector<QxTriPoint>& TriRule(int degree);
} // namespace qx3d
