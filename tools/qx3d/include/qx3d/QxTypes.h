#pragma once
// Small value types shared by the solver layers: complex scalars, 3-vectors and the status
// every fallible step answers with.

#include <array>
#include <cmath>
#include <complex>
#include <string>

namespace qx3d
{
using Complex = std::complex<double>;
using Vec3 = std::array<double, 3>;
using CVec3 = std::array<Complex, 3>;

constexpr double kPi = 3.14159265358979323846;
constexpr double kC0 = 299792458.0;
constexpr double kMu0 = 4e-7 * kPi;
constexpr double kEps0 = 1.0 / (kMu0 * kC0 * kC0);
constexpr double kEta0 = kMu0 * kC0;

inline Vec3 operator+(const Vec3& a, const Vec3& b)
{
    return {a[0] + b[0], a[1] + b[1], a[2] + b[2]};
}
inline Vec3 operator-(const Vec3& a, const Vec3& b)
{
    return {a[0] - b[0], a[1] - b[1], a[2] - b[2]};
}
inline Vec3 operator*(double s, const Vec3& a)
{
    return {s * a[0], s * a[1], s * a[2]};
}
inline double Dot(const Vec3& a, const Vec3& b)
{
    return a[0] * b[0] + a[1] * b[1] + a[2] * b[2];
}
inline Vec3 Cross(const Vec3& a, const Vec3& b)
{
    return {a[1] * b[2] - a[2] * b[1], a[2] * b[0] - a[0] * b[2], a[0] * b[1] - a[1] * b[0]};
}
inline double Norm(const Vec3& a)
{
    return std::sqrt(Dot(a, a));
}

// Result codes of the solver layers; the program maps them to its exit status.
enum class QxStatusCode
{
    kOk = 0,
    kBadMesh,
    kBadProblem,
    kBadInput,
    kMemoryLimit,
    kSingularSystem,
    kSolverFailure,
    kIoError,
};

struct [[nodiscard]] QxStatus
{
    QxStatusCode code = QxStatusCode::kOk;
    std::string message;

    bool Ok() const { return code == QxStatusCode::kOk; }
    static QxStatus Success() { return {}; }
    static QxStatus Error(QxStatusCode c, std::string text) { return {c, std::move(text)}; }
};
} // namespace qx3d
