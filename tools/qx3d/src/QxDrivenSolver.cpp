#include "qx3d/QxDrivenSolver.h"

#include "qx3d/QxAssembler.h"
#include "qx3d/QxDirectSolver.h"
#include "qx3d/QxErrorIndicator.h"
#include "qx3d/QxFESpace.h"
#include "qx3d/QxPortModeSolver.h"
#include "qx3d/QxPostProcessor.h"

#include "QxFaceQuadrature.h"

#include "sparamlib/CNetworkModalData.h"
#include "sparamlib/CQuexModalData.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <limits>
#include <set>

namespace qx3d
{
namespace
{
double FaceArea(const CQxFESpace& space, int face)
{
    double area = 0.0;
    ForFacePoints(space, space.Element(space.FaceOwner(face).first), face, space.FaceRuleDegree(),
                  [&area](const std::array<double, 4>&, double w, const Vec3&) { area += w; });
    return area;
}

QxStatus BadProblem(const std::string& text)
{
    return QxStatus::Error(QxStatusCode::kBadProblem, text);
}

double Seconds(std::chrono::steady_clock::time_point since)
{
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - since).count();
}
} // namespace

std::unique_ptr<CNetworkModalData> QxDrivenResult::MakeNetworkPoint() const
{
    const int n = static_cast<int>(S.size());
    const bool modal =
        std::any_of(gamma.begin(), gamma.end(), [](Complex g) { return g != Complex(0.0, 0.0); });
    std::unique_ptr<CNetworkModalData> point;
    if (modal)
    {
        auto q = std::make_unique<CQuexModalData>();
        auto vec = [n](const std::vector<Complex>& v)
        {
            auto* out = new sparam::ComplexVector(n);
            for (int i = 0; i < n; ++i)
                (*out)[i] =
                    AComplex<double>(v[static_cast<size_t>(i)].real(), v[static_cast<size_t>(i)].imag());
            return out;
        };
        q->SetZpi(vec(zpi), false);
        q->SetZpv(vec(zpv), false);
        q->SetZvi(vec(zvi), false);
        q->SetGammaVector(vec(gamma), false);
        point = std::move(q);
    }
    else
        point = std::make_unique<CNetworkModalData>();
    point->SetFrequency(frequency);
    auto* s = new sparam::ComplexMatrix(n, n);
    auto* zo = new sparam::ComplexVector(n);
    for (int i = 0; i < n; ++i)
    {
        (*zo)[i] = AComplex<double>(portImpedance[static_cast<size_t>(i)].real(),
                                    portImpedance[static_cast<size_t>(i)].imag());
        for (int j = 0; j < n; ++j)
            (*s)[i][j] = AComplex<double>(S[static_cast<size_t>(i)][static_cast<size_t>(j)].real(),
                                          S[static_cast<size_t>(i)][static_cast<size_t>(j)].imag());
    }
    point->SetSMatrix(s, false);
    point->SetPortImpedanceVector(zo, false);
    point->SetDataType(CNetworkData::kExactPoint);
    return point;
}

CQxDrivenSolver::CQxDrivenSolver(const CQxMesh& mesh, QxProblem problem)
    : m_Mesh(mesh), m_Problem(std::move(problem))
{
}
CQxDrivenSolver::~CQxDrivenSolver() = default;

// The problem against the mesh: frequency, ports, materials, boundaries and port lines; notes the
// perfect E faces.
QxStatus CQxDrivenSolver::CheckProblem()
{
    const QxProblem& p = m_Problem;
    if (!(p.frequency > 0.0) || !std::isfinite(p.frequency))
        return BadProblem("a driven solve needs a frequency above 0 Hz (given " +
                          std::to_string(p.frequency) + ")");
    if (p.ports.empty() && p.wavePorts.empty())
        return BadProblem("a driven solve needs at least one port");
    for (const auto& [name, m] : p.materials)
        if (m_Mesh.BodyTag(name) < 0)
            return BadProblem("body group \"" + name + "\" is not on the mesh");
    for (const auto& [tag, name] : m_Mesh.bodyNames)
        if (!p.materials.count(name))
            return BadProblem("body group \"" + name + "\" has no material");
    std::set<int> pec;
    for (const QxBoundary& b : p.boundaries)
    {
        const int tag = m_Mesh.FaceTag(b.group);
        if (tag < 0)
            return BadProblem("face group \"" + b.group + "\" is not on the mesh");
        if (b.kind == QxBoundaryKind::kPerfectE || b.kind == QxBoundaryKind::kSymmetryE)
            pec.insert(tag);
        if (b.kind == QxBoundaryKind::kFiniteConductivity && !(b.conductivity > 0.0))
            return BadProblem("face group \"" + b.group + "\": the conductivity must be above 0");
        if (b.kind == QxBoundaryKind::kImpedance && b.impedance == Complex(0.0, 0.0))
            return BadProblem("face group \"" + b.group + "\": an impedance of 0 is a perfect E boundary");
    }
    for (const QxLumpedPort& port : p.ports)
    {
        if (m_Mesh.FaceTag(port.group) < 0)
            return BadProblem("port \"" + port.name + "\": face group \"" + port.group +
                              "\" is not on the mesh");
        if (!(port.impedance.real() > 0.0))
            return BadProblem("port \"" + port.name + "\": the port impedance needs a positive real part");
        if (!(Norm(port.lineEnd - port.lineStart) > 0.0))
            return BadProblem("port \"" + port.name + "\": the integration line has no length");
    }
    for (const QxWavePort& port : p.wavePorts)
    {
        if (m_Mesh.FaceTag(port.group) < 0)
            return BadProblem("port \"" + port.name + "\": face group \"" + port.group +
                              "\" is not on the mesh");
        if (port.modes < 1)
            return BadProblem("port \"" + port.name + "\": a wave port needs at least one mode");
        if (!(Norm(port.lineEnd - port.lineStart) > 0.0))
            return BadProblem("port \"" + port.name + "\": the integration line has no length");
    }
    m_Pec = pec;
    return QxStatus::Success();
}

// Permittivity and permeability tensors of every tetrahedron at the angular frequency omega.
QxStatus CQxDrivenSolver::MaterialTensors(double omega, std::vector<CVec3>& eps, std::vector<CVec3>& mu) const
{
    const QxProblem& p = m_Problem;
    std::map<int, CVec3> epsOf, muOf;
    for (const auto& [tag, name] : m_Mesh.bodyNames)
    {
        const QxMaterial& m = p.materials.at(name);
        epsOf[tag] = m.EffectivePermittivity(omega);
        muOf[tag] = m.EffectivePermeability();
        for (size_t d = 0; d < 3; ++d)
            if (muOf[tag][d] == Complex(0.0, 0.0))
                return BadProblem("body group \"" + name + "\": the permeability must not be 0");
    }
    eps.assign(m_Mesh.tets.size(), CVec3{});
    mu.assign(m_Mesh.tets.size(), CVec3{});
    for (size_t t = 0; t < m_Mesh.tets.size(); ++t)
    {
        eps[t] = epsOf.at(m_Mesh.tets[t].body);
        mu[t] = muOf.at(m_Mesh.tets[t].body);
    }
    return QxStatus::Success();
}

// The finite-element space: of the problem's order, or (mixed order) second order where a
// tetrahedron is longer than a tenth of the local wavelength.
void CQxDrivenSolver::BuildSpace(const std::vector<CVec3>& eps, const std::vector<CVec3>& mu)
{
    const QxProblem& p = m_Problem;
    if (p.order == QxBasisOrder::kMixed)
    {
        std::vector<int> orders(m_Mesh.tets.size(), 1);
        int second = 0;
        for (size_t t = 0; t < m_Mesh.tets.size(); ++t)
        {
            Complex em{};
            for (size_t d = 0; d < 3; ++d)
                em += eps[t][d] * mu[t][d] / 3.0;
            const double wavelength = kC0 / p.frequency / std::sqrt(std::abs(em));
            double hmax = 0.0;
            const auto& v = m_Mesh.tets[t].v;
            for (size_t i = 0; i < 4; ++i)
                for (size_t j = i + 1; j < 4; ++j)
                    hmax = std::max(hmax, Norm(m_Mesh.nodes[static_cast<size_t>(v[i])] -
                                               m_Mesh.nodes[static_cast<size_t>(v[j])]));
            if (hmax > wavelength / 10.0)
            {
                orders[t] = 2;
                ++second;
            }
        }
        Log("mixed order: " + std::to_string(second) + " of " + std::to_string(orders.size()) +
            " tetrahedra of second order");
        m_Space = std::make_unique<CQxFESpace>(m_Mesh, orders, m_Pec);
    }
    else
        m_Space = std::make_unique<CQxFESpace>(m_Mesh, static_cast<int>(p.order), m_Pec);
}

// The boundary faces of a face group; a group inside the volume is an error.
QxStatus CQxDrivenSolver::FacesOf(const std::string& group, std::vector<int>& faces) const
{
    const int tag = m_Mesh.FaceTag(group);
    for (const auto& tr : m_Mesh.tris)
        if (tr.group == tag)
        {
            const int f = m_Space->FindFace(tr.v);
            if (m_Space->FaceTetCount(f) != 1)
                return BadProblem("face group \"" + group + "\" lies inside the volume (triangle " +
                                  std::to_string(tr.tag) + ")");
            faces.push_back(f);
        }
    return QxStatus::Success();
}

// Conducting, impedance and radiation walls, lumped ports and wave ports with their mode solvers.
QxStatus CQxDrivenSolver::BindBoundaries(double omega)
{
    const QxProblem& p = m_Problem;
    std::map<int, Complex> wallAdmittance;
    m_Walls.clear();
    for (const QxBoundary& b : p.boundaries)
    {
        if (b.kind != QxBoundaryKind::kFiniteConductivity && b.kind != QxBoundaryKind::kImpedance &&
            b.kind != QxBoundaryKind::kRadiation)
            continue;
        BoundFaces w;
        QxStatus st = FacesOf(b.group, w.faces);
        if (!st.Ok())
            return st;
        if (b.kind == QxBoundaryKind::kFiniteConductivity)
            w.inverseZs =
                1.0 / (Complex(1.0, 1.0) * std::sqrt(omega * kMu0 * b.permeability / (2.0 * b.conductivity)));
        else if (b.kind == QxBoundaryKind::kImpedance)
            w.inverseZs = 1.0 / b.impedance;
        w.radiation = b.kind == QxBoundaryKind::kRadiation;
        if (!w.radiation)
            wallAdmittance[m_Mesh.FaceTag(b.group)] = w.inverseZs;
        m_Walls.push_back(std::move(w));
    }
    m_Ports.clear();
    for (const QxLumpedPort& port : p.ports)
    {
        BoundPort bp;
        QxStatus st = FacesOf(port.group, bp.faces);
        if (!st.Ok())
            return BadProblem("port \"" + port.name + "\": " + st.message);
        const Vec3 line = port.lineEnd - port.lineStart;
        bp.height = Norm(line);
        bp.direction = (1.0 / bp.height) * line;
        m_Ports.push_back(std::move(bp));
    }

    m_WaveFaces.clear();
    m_ModeSolvers.clear();
    for (const QxWavePort& port : p.wavePorts)
    {
        std::vector<int> faces;
        QxStatus st = FacesOf(port.group, faces);
        if (!st.Ok())
            return BadProblem("port \"" + port.name + "\": " + st.message);
        m_WaveFaces.push_back(std::move(faces));
        // Finite-conductivity and impedance walls next to the port: their loss enters the
        // port modes (complex gamma) as it enters the 3-D solve.
        m_ModeSolvers.push_back(
            std::make_unique<CQxPortModeSolver>(*m_Space, m_Mesh.FaceTag(port.group), m_Pec, wallAdmittance));
    }
    return QxStatus::Success();
}

// Port geometry (area, width, normal, coaxial axis) and the line direction in the face.
QxStatus CQxDrivenSolver::MeasurePorts()
{
    const QxProblem& p = m_Problem;
    for (size_t i = 0; i < m_Ports.size(); ++i)
    {
        BoundPort& bp = m_Ports[i];
        for (int f : bp.faces)
        {
            const auto [t, local] = m_Space->FaceOwner(f);
            const auto& sv = m_Space->SortedVertices(t);
            const auto& lf = CQxNedelecElement::kFaces[static_cast<size_t>(local)];
            const Vec3& a = m_Mesh.nodes[static_cast<size_t>(sv[static_cast<size_t>(lf[0])])];
            const Vec3 n = Cross(m_Mesh.nodes[static_cast<size_t>(sv[static_cast<size_t>(lf[1])])] - a,
                                 m_Mesh.nodes[static_cast<size_t>(sv[static_cast<size_t>(lf[2])])] - a);
            bp.area += FaceArea(*m_Space, f);
            bp.normal = (1.0 / Norm(n)) * n;
            if (std::abs(Dot(n, bp.direction)) > 1e-6 * Norm(n))
                return BadProblem("port \"" + p.ports[i].name +
                                  "\": the integration line does not lie in the port face");
        }
        bp.width = bp.area / bp.height;
        if (p.ports[i].shape == QxPortShape::kCoaxial)
        {
            // The axis lies on the line, at the inner radius a before its start: every vertex
            // x of the face has |x - c| >= a, with equality on the inner conductor, so a is
            // the least -|p|^2 / (2 p.l) over the vertices (p = x - start, p.l < 0).
            double inner = std::numeric_limits<double>::infinity();
            for (int f : bp.faces)
            {
                const auto [t, local] = m_Space->FaceOwner(f);
                const auto& sv = m_Space->SortedVertices(t);
                for (int k : CQxNedelecElement::kFaces[static_cast<size_t>(local)])
                {
                    const Vec3 d =
                        m_Mesh.nodes[static_cast<size_t>(sv[static_cast<size_t>(k)])] - p.ports[i].lineStart;
                    const double along = Dot(d, bp.direction);
                    if (along < -1e-12 * bp.height)
                        inner = std::min(inner, -Dot(d, d) / (2.0 * along));
                }
            }
            if (!std::isfinite(inner) || !(inner > 0.0))
                return BadProblem(
                    "port \"" + p.ports[i].name +
                    "\": the face is no annulus around an axis behind the start of the integration line");
            bp.coaxial = true;
            bp.centre = p.ports[i].lineStart - inner * bp.direction;
            // Sector area: angle / 2 (b^2 - a^2) = angle / 2 h (2 a + h).
            bp.angle = 2.0 * bp.area / (bp.height * (2.0 * inner + bp.height));
        }
    }
    return QxStatus::Success();
}

// Radiation faces: impedance of the material behind each face, kept per face.
void CQxDrivenSolver::SplitRadiationFaces()
{
    std::vector<BoundFaces> split;
    for (BoundFaces& w : m_Walls)
    {
        if (!w.radiation)
        {
            split.push_back(std::move(w));
            continue;
        }
        for (int f : w.faces)
        {
            const int t = m_Space->FaceOwner(f).first;
            Complex e{}, m{};
            for (size_t d = 0; d < 3; ++d)
            {
                e += m_Forms->Permittivity()[static_cast<size_t>(t)][d] / 3.0;
                m += m_Forms->Permeability()[static_cast<size_t>(t)][d] / 3.0;
            }
            split.push_back({{f}, 1.0 / (kEta0 * std::sqrt(m / e)), true});
        }
    }
    m_Walls = std::move(split);
}

QxStatus CQxDrivenSolver::Bind()
{
    const QxProblem& p = m_Problem;
    QxStatus st = CheckProblem();
    if (!st.Ok())
        return st;

    const double omega = 2.0 * kPi * p.frequency;
    std::vector<CVec3> eps, mu;
    st = MaterialTensors(omega, eps, mu);
    if (!st.Ok())
        return st;
    BuildSpace(eps, mu);
    if (m_Space->UnknownCount() == 0)
        return BadProblem("no unknowns are left after the perfect E faces are eliminated");

    const double k0 = omega / kC0;
    st = BindBoundaries(omega);
    if (!st.Ok())
        return st;

    m_Forms = std::make_unique<CQxAssembler>(*m_Space, k0, std::move(eps), std::move(mu));
    st = MeasurePorts();
    if (!st.Ok())
        return st;
    SplitRadiationFaces();
    m_Post = std::make_unique<CQxPostProcessor>(*m_Space, *m_Forms, omega);
    return QxStatus::Success();
}

// Modes of the wave ports, logged; the network ports they add, in order.
QxStatus CQxDrivenSolver::SolvePortModes(double k0, std::vector<WaveMode>& waveModes)
{
    const QxProblem& p = m_Problem;
    waveModes.clear();
    for (size_t w = 0; w < m_ModeSolvers.size(); ++w)
    {
        const QxWavePort& wp = p.wavePorts[w];
        const QxStatus st = m_ModeSolvers[w]->Solve(k0, m_Forms->Permittivity(), m_Forms->Permeability(),
                                                    wp.lineStart, wp.lineEnd, wp.modes);
        if (!st.Ok())
            return QxStatus::Error(st.code, "port \"" + wp.name + "\": " + st.message);
        for (int m = 0; m < wp.modes; ++m)
        {
            const QxPortMode& mode = m_ModeSolvers[w]->Modes()[static_cast<size_t>(m)];
            char line[240];
            std::snprintf(line, sizeof line, "port %s mode %d: gamma %.9g%+.9gj 1/m%s, Zpi %.6g ohm",
                          wp.name.c_str(), m + 1, mode.gamma.real(), mode.gamma.imag(),
                          mode.propagating ? "" : " (evanescent)", mode.zpi.real());
            Log(line);
            waveModes.push_back({static_cast<int>(w), m});
        }
    }
    return QxStatus::Success();
}

// Each network port's load vector and rank-one term; the loads are the first right-hand sides.
void CQxDrivenSolver::BuildPortLoads(const std::vector<WaveMode>& waveModes, Complex jk0eta0,
                                     std::vector<std::vector<Complex>>& load,
                                     std::vector<QxRankOneTerm>& rankOne)
{
    const QxProblem& p = m_Problem;
    const int n = m_Space->UnknownCount();
    const int nl = static_cast<int>(m_Ports.size());
    const int np = nl + static_cast<int>(waveModes.size());
    // Each lumped port: a current sheet driven by its source behind the port impedance, the
    // current density I g(x) spread by the port's weight g (l / width on a rectangle, the radial
    // unit vector / (angle r) on an annulus or a sector of one), the voltage V the integral of
    // E . g over the face (the line integral for the port's own field shape). In the weak
    // form: the rank-one term j k0 eta0 / Z f f^T, f_i the integral of N_i . g, and the load
    // j k0 eta0 Vg / Z f. Each wave-port mode: f_i the integral of N_i . u_m, the term
    // j k0 eta0 f f^T and the load 2 j k0 eta0 f.
    load.assign(static_cast<size_t>(np), {});
    rankOne.assign(static_cast<size_t>(np), {});
    m_Solutions.assign(static_cast<size_t>(n) * static_cast<size_t>(np), Complex(0.0, 0.0));
    for (int i = 0; i < np; ++i)
    {
        auto& f = load[static_cast<size_t>(i)];
        QxRankOneTerm& term = rankOne[static_cast<size_t>(i)];
        if (i < nl)
        {
            const BoundPort& bp = m_Ports[static_cast<size_t>(i)];
            if (bp.coaxial)
                m_Forms->WeightedLoad(
                    bp.faces,
                    [&bp](const Vec3& x)
                    {
                        Vec3 r = x - bp.centre;
                        r = r - Dot(r, bp.normal) * bp.normal;
                        const double rr = Dot(r, r);
                        return (1.0 / (bp.angle * rr)) * r;
                    },
                    f);
            else
                m_Forms->WeightedLoad(
                    bp.faces, [&bp](const Vec3&) { return (1.0 / bp.width) * bp.direction; }, f);
            term.beta = jk0eta0 / p.ports[static_cast<size_t>(i)].impedance;
        }
        else
        {
            const WaveMode& wm = waveModes[static_cast<size_t>(i - nl)];
            const CQxPortModeSolver& ms = *m_ModeSolvers[static_cast<size_t>(wm.port)];
            m_Forms->ComplexWeightedLoad(
                m_WaveFaces[static_cast<size_t>(wm.port)],
                [&ms, &wm](const Vec3& x)
                {
                    CVec3 e{}, u{};
                    ms.ModeFields(wm.mode, x, e, u);
                    return u;
                },
                f);
            term.beta = jk0eta0;
        }
        for (int k = 0; k < n; ++k)
            if (f[static_cast<size_t>(k)] != Complex(0.0, 0.0))
            {
                term.index.push_back(k);
                term.value.push_back(f[static_cast<size_t>(k)]);
            }
        std::copy(f.begin(), f.end(), m_Solutions.begin() + static_cast<std::ptrdiff_t>(i) * n);
    }
}

// Scales each solution to its source and records the network ports' names, impedances and modes.
void CQxDrivenSolver::ScaleToSources(const std::vector<WaveMode>& waveModes, Complex jk0eta0,
                                     std::vector<Complex>& vg, QxDrivenResult& result)
{
    const QxProblem& p = m_Problem;
    const int n = m_Space->UnknownCount();
    const int nl = static_cast<int>(m_Ports.size());
    const int np = nl + static_cast<int>(waveModes.size());
    result.frequency = p.frequency;
    result.unknowns = n;
    result.S.assign(static_cast<size_t>(np), std::vector<Complex>(static_cast<size_t>(np)));
    result.voltage.assign(static_cast<size_t>(np), std::vector<Complex>(static_cast<size_t>(np)));
    result.current = result.voltage;
    vg.assign(static_cast<size_t>(np), Complex{});
    for (int j = 0; j < np; ++j)
    {
        Complex c;
        if (j < nl)
        {
            const Complex z = p.ports[static_cast<size_t>(j)].impedance;
            result.portNames.push_back(p.ports[static_cast<size_t>(j)].name);
            result.portImpedance.push_back(z);
            result.gamma.push_back(0.0);
            result.zpi.push_back(z);
            result.zpv.push_back(z);
            result.zvi.push_back(z);
            result.propagating.push_back(true);
            vg[static_cast<size_t>(j)] = 2.0 * std::sqrt(z);
            c = jk0eta0 * vg[static_cast<size_t>(j)] / z;
        }
        else
        {
            const WaveMode& wm = waveModes[static_cast<size_t>(j - nl)];
            const QxPortMode& mode = NetworkMode(waveModes, j);
            const QxWavePort& wp = p.wavePorts[static_cast<size_t>(wm.port)];
            result.portNames.push_back(wp.modes == 1 ? wp.name : wp.name + ":" + std::to_string(wm.mode + 1));
            result.portImpedance.push_back(mode.zpi);
            result.gamma.push_back(mode.gamma);
            result.zpi.push_back(mode.zpi);
            result.zpv.push_back(mode.zpv);
            result.zvi.push_back(mode.zvi);
            result.propagating.push_back(mode.propagating);
            c = 2.0 * jk0eta0;
        }
        Complex* x = m_Solutions.data() + static_cast<std::ptrdiff_t>(j) * n;
        for (int k = 0; k < n; ++k)
            x[k] *= c;
    }
}

// Port voltages, currents and S of every excitation, with its logged power balance.
void CQxDrivenSolver::EvaluatePorts(const std::vector<WaveMode>& waveModes,
                                    const std::vector<std::vector<Complex>>& load,
                                    const std::vector<Complex>& vg, QxDrivenResult& result) const
{
    const QxProblem& p = m_Problem;
    const int n = m_Space->UnknownCount();
    const int nl = static_cast<int>(m_Ports.size());
    const int np = nl + static_cast<int>(waveModes.size());
    double worst = 0.0;
    for (int j = 0; j < np; ++j)
    {
        const Complex* x = m_Solutions.data() + static_cast<std::ptrdiff_t>(j) * n;
        QxPowerBalance b;
        for (int i = 0; i < np; ++i)
        {
            const auto& f = load[static_cast<size_t>(i)];
            Complex fx{};
            for (int k = 0; k < n; ++k)
                fx += f[static_cast<size_t>(k)] * x[k];
            const double delta = i == j ? 1.0 : 0.0;
            if (i < nl)
            {
                const Complex z = p.ports[static_cast<size_t>(i)].impedance;
                const Complex source = i == j ? vg[static_cast<size_t>(j)] : Complex(0.0, 0.0);
                const Complex v = fx;
                result.voltage[static_cast<size_t>(j)][static_cast<size_t>(i)] = v;
                result.current[static_cast<size_t>(j)][static_cast<size_t>(i)] = (source - v) / z;
                result.S[static_cast<size_t>(i)][static_cast<size_t>(j)] = v / std::sqrt(z) - delta;
                b.input +=
                    0.5 *
                    (v * std::conj(result.current[static_cast<size_t>(j)][static_cast<size_t>(i)])).real();
            }
            else
            {
                // Modal projection; a wave of amplitude 1 carries 1/2 W in a lossless guide.
                const QxPortMode& mode = NetworkMode(waveModes, i);
                const Complex s = fx - delta;
                result.S[static_cast<size_t>(i)][static_cast<size_t>(j)] = s;
                result.voltage[static_cast<size_t>(j)][static_cast<size_t>(i)] = (delta + s) * mode.voltage;
                result.current[static_cast<size_t>(j)][static_cast<size_t>(i)] = (delta - s) * mode.current;
                if (mode.propagating)
                    b.input += 0.5 * (delta - std::norm(s));
            }
        }
        b.volumeLoss = m_Post->VolumeLoss(x);
        for (const BoundFaces& w : m_Walls)
            (w.radiation ? b.radiated : b.wallLoss) += m_Post->FaceLoss(x, w.faces, w.inverseZs);
        b.relativeError = std::abs(b.input - b.volumeLoss - b.wallLoss - b.radiated) / 0.5;
        worst = std::max(worst, b.relativeError);
        char line[320];
        std::snprintf(line, sizeof line,
                      "power balance, port %s excited: input %.9g W, volume loss %.9g W, wall loss %.9g W, "
                      "radiated %.9g W, relative error %.3g",
                      result.portNames[static_cast<size_t>(j)].c_str(), b.input, b.volumeLoss, b.wallLoss,
                      b.radiated, b.relativeError);
        Log(line);
        result.balance.push_back(b);
    }
    if (worst > 1e-6)
        Log("warning: the power balance is off by " + std::to_string(worst) + " of the incident power");
}

// The mode behind network port i (a wave-port one: i >= the number of lumped ports).
const QxPortMode& CQxDrivenSolver::NetworkMode(const std::vector<WaveMode>& waveModes, int i) const
{
    const WaveMode& wm = waveModes[static_cast<size_t>(i - static_cast<int>(m_Ports.size()))];
    return m_ModeSolvers[static_cast<size_t>(wm.port)]->Modes()[static_cast<size_t>(wm.mode)];
}

QxStatus CQxDrivenSolver::Solve(const QxMemoryLimits& limits, QxDrivenResult& result)
{
    result = QxDrivenResult();
    QxStatus st = Bind();
    if (!st.Ok())
        return st;
    const QxProblem& p = m_Problem;
    const double omega = 2.0 * kPi * p.frequency;
    const double k0 = omega / kC0;
    const Complex jk0eta0(0.0, k0 * kEta0);
    const int nl = static_cast<int>(m_Ports.size());

    // Modes of the wave ports; network ports: the lumped ones, then every mode of every wave port.
    auto t0 = std::chrono::steady_clock::now();
    std::vector<WaveMode> waveModes;
    st = SolvePortModes(k0, waveModes);
    if (!st.Ok())
        return st;
    result.portModeSeconds = Seconds(t0);
    const int np = nl + static_cast<int>(waveModes.size());

    t0 = std::chrono::steady_clock::now();
    std::vector<QxFaceTerm> terms;
    for (const BoundFaces& w : m_Walls)
        for (int f : w.faces)
            terms.push_back({f, jk0eta0 * w.inverseZs, false, {}});
    std::vector<std::vector<Complex>> load;
    std::vector<QxRankOneTerm> rankOne;
    BuildPortLoads(waveModes, jk0eta0, load, rankOne);
    CQxSparseMatrix A;
    m_Forms->Assemble(terms, rankOne, A);
    if (m_KeepSystem)
    {
        m_System = std::make_unique<CQxSparseMatrix>(A);
        m_Loads = m_Solutions;
    }
    result.assemblySeconds = Seconds(t0);

    t0 = std::chrono::steady_clock::now();
    CQxDirectSolver solver;
    std::string warning;
    st = solver.Factor(A, limits, warning);
    if (!warning.empty())
        Log("warning: " + warning);
    if (!st.Ok())
        return st;
    result.factorSeconds = Seconds(t0);
    result.solverKBytes = solver.EstimatedKBytes();
    t0 = std::chrono::steady_clock::now();
    st = solver.Solve(m_Solutions, np);
    if (!st.Ok())
        return st;
    result.solveSeconds = Seconds(t0);

    // Scale each solution to its source, then ports' voltages, currents and S.
    std::vector<Complex> vg;
    ScaleToSources(waveModes, jk0eta0, vg, result);
    EvaluatePorts(waveModes, load, vg, result);
    return QxStatus::Success();
}

bool CQxDrivenSolver::FieldsAt(int excitation, const Vec3& p, CVec3& E, CVec3& H) const
{
    if (!m_Post || excitation < 0 ||
        static_cast<size_t>(excitation) * static_cast<size_t>(m_Space->UnknownCount()) >= m_Solutions.size())
        return false;
    return m_Post->FieldsAt(
        m_Solutions.data() + static_cast<std::ptrdiff_t>(excitation) * m_Space->UnknownCount(), p, E, H);
}

std::vector<double> CQxDrivenSolver::ErrorIndicator() const
{
    if (!m_Space || !m_Forms || m_Solutions.empty())
        return {};
    const int n = m_Space->UnknownCount();
    return CQxErrorIndicator(*m_Space, *m_Forms)
        .Compute(m_Solutions.data(), static_cast<int>(m_Solutions.size()) / n);
}
} // namespace qx3d
