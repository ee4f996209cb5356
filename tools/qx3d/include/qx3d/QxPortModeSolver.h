#pragma once
// The modes of a wave port: on a planar face group, the 2-D eigenproblem of the guide whose
// cross-section the face is, with fields E = (e_t + n E_z) exp(-gamma s), s along the outward
// normal n. Unknowns: e_t in the second-order curl-conforming space of the face triangles and
// phi = E_z / gamma in second-order nodal functions; the pencil
//     [S_tt - k0^2 T_tt, 0; 0, 0] x = gamma^2 [B_tt, B_tz; B_zt, B_zz - k0^2 T_zz] x
// is complex symmetric (complex materials). Perfect E faces next to the port fix the
// tangential e_t and phi on their edges; walls with a surface admittance (finite conductivity,
// impedance) add their loss on their edges, which makes gamma complex; other walls are natural.
// Second-order geometry: triangles with curved edges are mapped isoparametrically. The pencil is small and
// dense (a cross-section), so every eigenpair is computed by LAPACK's QZ, the trivial ones
// (gamma^2 = 0 with e_t = 0, or infinite) dropped, the rest sorted by gamma^2 (fastest
// propagating first, evanescent after).
//
// Each mode is scaled so that integral e . u over the face is 1, u = -n x h (half of it the
// power of a unit wave in a lossless guide), its sign chosen so that the voltage along the
// port's integration line has a non-negative real part; a degenerate pair is turned so that
// the first mode has the whole line voltage and the second none.

#include "qx3d/QxTypes.h"

#include <map>
#include <set>
#include <vector>

namespace qx3d
{
class CQxFESpace;

struct QxPortMode
{
    Complex gamma{};             // alpha + j beta
    bool propagating = false;    // beta above alpha
    Complex voltage{};           // integral of e along the integration line
    Complex current{};           // integral of h along the conductor the line ends on
    Complex zpi{}, zpv{}, zvi{}; // power-current, power-voltage, voltage-current impedances
};

class CQxPortModeSolver
{
public:
    // The face group's triangles must be faces of the space's mesh on its boundary.
    // wallAdmittance: face groups with a surface admittance 1 / Zs (ohm^-1) by tag.
    CQxPortModeSolver(const CQxFESpace& space, int faceTag, const std::set<int>& pecFaceTags,
                      std::map<int, Complex> wallAdmittance = {});
    ~CQxPortModeSolver();

    // k0 the free-space wave number; eps and mu relative, per tetrahedron; modes the number
    // asked. Fails for a face that is not planar, a line not in the face, or fewer modes
    // found than asked.
    QxStatus Solve(double k0, const std::vector<CVec3>& eps, const std::vector<CVec3>& mu,
                   const Vec3& lineStart, const Vec3& lineEnd, int modes);

    const std::vector<QxPortMode>& Modes() const { return m_Modes; }
    const Vec3& Normal() const { return m_Normal; } // out of the volume
    int Unknowns() const { return m_Unknowns; }
    // e_t and u = -n x h of mode m at a point of the face (false off the face).
    bool ModeFields(int m, const Vec3& p, CVec3& e, CVec3& u) const;

private:
    struct Tri;
    struct Numbering;
    int Locate(const Vec3& p, std::array<double, 3>& l) const;
    // Gradients of the barycentric coordinates at l (and the point, in the face frame);
    // answers |det| of the map from the unit triangle (twice the area of a straight one).
    double Map(const Tri& tr, const std::array<double, 3>& l, std::array<std::array<double, 2>, 3>& g,
               std::array<double, 2>* x) const;
    // d x / d u along local edge e of a triangle, u from 0 at its first vertex to 1.
    std::array<double, 2> EdgeTangent(const Tri& tr, size_t e, double u) const;
    void Evaluate(int m, int t, const std::array<double, 3>& l, std::array<Complex, 2>& e,
                  std::array<Complex, 2>& w) const;
    Vec3 To3(const std::array<Complex, 2>& a, int part) const;
    // The phases of Solve.
    QxStatus SetUpPlane(const Vec3& lineStart, const Vec3& lineEnd, std::vector<std::array<int, 3>>& tris,
                        double& size);
    void CollectBoundaryEdges(std::set<std::array<int, 2>>& pecEdges,
                              std::map<std::array<int, 2>, Complex>& wallEdges,
                              std::set<int>& pecNodes) const;
    void AssemblePencil(double k0, const std::map<std::array<int, 2>, Complex>& wallEdges, int n,
                        std::vector<Complex>& A, std::vector<Complex>& B) const;
    void NumberUnknowns(const std::vector<std::array<int, 3>>& tris,
                        const std::set<std::array<int, 2>>& pecEdges, const std::set<int>& pecNodes,
                        Numbering& num);
    QxStatus SetUpTriangles(const std::vector<std::array<int, 3>>& tris, double size, const Numbering& num,
                            const std::vector<CVec3>& eps, const std::vector<CVec3>& mu);
    Complex LineVoltage(int m, const Vec3& lineStart, const Vec3& lineEnd) const;
    QxStatus NormaliseModes(const std::vector<Complex>& B, int n, int nt, const Vec3& lineStart,
                            const Vec3& lineEnd);
    void ModeCurrents(const std::map<int, int>& nodeId, const std::set<std::array<int, 2>>& pecEdges,
                      const std::map<std::array<int, 2>, Complex>& wallEdges, const Vec3& lineStart,
                      const Vec3& lineEnd);

    const CQxFESpace& m_Space;
    int m_FaceTag;
    std::set<int> m_Pec;
    std::map<int, Complex> m_Walls;
    std::vector<Tri> m_Tris;
    std::vector<std::array<int, 2>> m_Edges;
    std::vector<int> m_EdgeTris; // triangles per edge
    Vec3 m_Origin{}, m_T1{}, m_T2{}, m_Normal{};
    int m_Unknowns = 0;
    std::vector<QxPortMode> m_Modes;
    std::vector<std::vector<Complex>> m_Vectors; // per mode, by unknown
    std::vector<Complex> m_Scale;                // per mode: gamma / (j k0 eta0)
};
} // namespace qx3d
