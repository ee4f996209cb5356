#pragma once
// One driven solve: binds the problem to the mesh (every named group must be on it), builds
// the space and the forms, factors once and excites every lumped port in turn (all
// right-hand sides solved together). Port i excited by an incident wave of 1 sqrt(W) behind
// its impedance Zi (source voltage 2 sqrt(Zi)) gives S_ji = V_j / sqrt(Zj) - delta_ij; the
// power balance of every excitation is checked and logged.
//
// Wave ports follow the lumped ones: each mode of each port is a network port. The modes are
// solved on the port face first; mode m with u_m = -n x h_m (scaled so that the integral of
// e_m . u_m is 1) enters the weak form as the rank-one term j k0 eta0 f_m f_m^T with
// f_i = integral of N_i . u_m, an incident wave of amplitude 1 as the load 2 j k0 eta0 f_m,
// and the outgoing amplitude is b_m = f_m^T x - delta (modal projection), so S_ji = b_j.

#include "qx3d/QxMemoryLimits.h"
#include "qx3d/QxMesh.h"
#include "qx3d/QxProblem.h"

#include <functional>
#include <memory>
#include <set>
#include <string>
#include <vector>

class CNetworkModalData;

namespace qx3d
{
class CQxFESpace;
class CQxAssembler;
class CQxPostProcessor;
class CQxPortModeSolver;
class CQxSparseMatrix;
struct QxPortMode;
struct QxRankOneTerm;

struct QxPowerBalance
{
    double input = 0.0;         // net power into the volume through the ports, 0.5 Re(V I*), W
    double volumeLoss = 0.0;    // dielectric and magnetic loss, W
    double wallLoss = 0.0;      // finite-conductivity and impedance faces, W
    double radiated = 0.0;      // absorbing faces, W
    double relativeError = 0.0; // |input - losses| / incident power (0.5 W)
};

struct QxDrivenResult
{
    double frequency = 0.0;
    int unknowns = 0;
    std::vector<std::string> portNames;
    std::vector<Complex> portImpedance;        // lumped: the given one; wave: Zpi of the mode
    std::vector<Complex> gamma;                // per port (0 for lumped ports)
    std::vector<Complex> zpi, zpv, zvi;        // per port (the given impedance for lumped ports)
    std::vector<bool> propagating;             // per port (lumped ports: true)
    std::vector<std::vector<Complex>> S;       // S[row][col]
    std::vector<std::vector<Complex>> voltage; // voltage[excitation][port]
    std::vector<std::vector<Complex>> current; // current into the volume
    std::vector<QxPowerBalance> balance;       // per excitation
    double portModeSeconds = 0.0;
    double assemblySeconds = 0.0;
    double factorSeconds = 0.0;
    double solveSeconds = 0.0;
    double solverKBytes = 0.0;

    // The network data point: S with its port impedances; with wave ports a modal point that
    // also holds gamma and the three impedances of every port.
    std::unique_ptr<CNetworkModalData> MakeNetworkPoint() const;
};

class CQxDrivenSolver
{
public:
    using Logger = std::function<void(const std::string&)>;

    CQxDrivenSolver(const CQxMesh& mesh, QxProblem problem);
    ~CQxDrivenSolver();

    void SetLogger(Logger logger) { m_Log = std::move(logger); }
    QxStatus Solve(const QxMemoryLimits& limits, QxDrivenResult& result);

    // After a solve: E and H at a point for the excitation of a port.
    bool FieldsAt(int excitation, const Vec3& p, CVec3& E, CVec3& H) const;
    // After a solve: the error indicator per tetrahedron over every excitation (empty before).
    std::vector<double> ErrorIndicator() const;
    // The space of the last solve (for inspection in tests and benchmarks).
    const CQxFESpace* Space() const { return m_Space.get(); }
    // Keeps the assembled matrix and the port load vectors of the next solve for inspection
    // (benchmarks compare the solver against the factorisation alone on the same system).
    void SetKeepSystem(bool keep) { m_KeepSystem = keep; }
    const CQxSparseMatrix* System() const { return m_System.get(); }
    const std::vector<Complex>& Loads() const { return m_Loads; }

private:
    QxStatus Bind();
    // The phases of Bind, in order.
    QxStatus CheckProblem();
    QxStatus MaterialTensors(double omega, std::vector<CVec3>& eps, std::vector<CVec3>& mu) const;
    void BuildSpace(const std::vector<CVec3>& eps, const std::vector<CVec3>& mu);
    QxStatus BindBoundaries(double omega);
    QxStatus MeasurePorts();
    void SplitRadiationFaces();
    QxStatus FacesOf(const std::string& group, std::vector<int>& faces) const;

    // A network port of a wave port: the port and its mode.
    struct WaveMode
    {
        int port = 0;
        int mode = 0;
    };
    // The phases of Solve, in order.
    QxStatus SolvePortModes(double k0, std::vector<WaveMode>& waveModes);
    void BuildPortLoads(const std::vector<WaveMode>& waveModes, Complex jk0eta0,
                        std::vector<std::vector<Complex>>& load, std::vector<QxRankOneTerm>& rankOne);
    void ScaleToSources(const std::vector<WaveMode>& waveModes, Complex jk0eta0, std::vector<Complex>& vg,
                        QxDrivenResult& result);
    void EvaluatePorts(const std::vector<WaveMode>& waveModes, const std::vector<std::vector<Complex>>& load,
                       const std::vector<Complex>& vg, QxDrivenResult& result) const;
    const QxPortMode& NetworkMode(const std::vector<WaveMode>& waveModes, int i) const;
    void Log(const std::string& text) const
    {
        if (m_Log)
            m_Log(text);
    }

    struct BoundFaces
    {
        std::vector<int> faces;
        Complex inverseZs{};
        bool radiation = false;
    };
    struct BoundPort
    {
        std::vector<int> faces;
        Vec3 direction{};
        double height = 0.0, width = 0.0, area = 0.0;
        bool coaxial = false;
        Vec3 centre{};      // coaxial: the axis point in the face plane
        double angle = 0.0; // coaxial: angle of the annulus sector (2 pi for a full annulus)
        Vec3 normal{};
    };

    const CQxMesh& m_Mesh;
    QxProblem m_Problem;
    Logger m_Log;
    std::unique_ptr<CQxFESpace> m_Space;
    std::unique_ptr<CQxAssembler> m_Forms;
    std::unique_ptr<CQxPostProcessor> m_Post;
    std::vector<BoundFaces> m_Walls;
    std::vector<BoundPort> m_Ports;
    std::set<int> m_Pec;
    std::vector<std::vector<int>> m_WaveFaces;
    std::vector<std::unique_ptr<CQxPortModeSolver>> m_ModeSolvers;
    std::vector<Complex> m_Solutions; // unknowns x ports
    bool m_KeepSystem = false;
    std::unique_ptr<CQxSparseMatrix> m_System;
    std::vector<Complex> m_Loads;
};
} // namespace qx3d
