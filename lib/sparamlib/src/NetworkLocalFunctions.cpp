#include "NetworkLocalFunctions.h"

#include "NetworkInterpolationKernels.h"
#include "basekit/diag/Assert.h"
#include "sparamlib/CNetworkDataSolution.h"
#include "sparamlib/CNetworkTerminalSolution.h"

#include <algorithm>
#include <cmath>
#include <vector>

using sparam::Complex;
using sparam::ComplexMatrix;
using sparam::PortMatrixSamples;

namespace
{
using Blocks = std::vector<ComplexMatrix>;

// Start of the running minimum of the nearest-sample scan.
constexpr double kFarDistance = 1e32;
// Floors of the extrapolated per-length series resistance and shunt conductance at DC.
constexpr double kMinDCResistance = 2.5e-4;
constexpr double kMinDCConductance = 1e-7;

const Blocks& BlocksOf(const CTerminalPortMatrix& m)
{
    return *m.GetBlocks(kPlainMatrix);
}

// The sample exists and has the output's blocks (count and sizes).
bool Fits(const CTerminalPortMatrix* sample, const CTerminalPortMatrix& out)
{
    if (!sample)
        return false;
    const Blocks &a = BlocksOf(*sample), &b = BlocksOf(out);
    if (a.size() != b.size())
        return false;
    for (size_t k = 0; k < a.size(); ++k)
        if (a[k].num_rows() != b[k].num_rows() || a[k].num_cols() != b[k].num_cols())
            return false;
    return true;
}

bool AllFit(const PortMatrixSamples& s, std::initializer_list<int> used, const CTerminalPortMatrix& out)
{
    for (int i : used)
        if (i < 0 || i >= s.dim() || !Fits(s[i], out))
            return false;
    return true;
}

// Block-wise sum of w_i times sample idx_i.
Blocks Mix(const PortMatrixSamples& s, const std::vector<int>& idx, const std::vector<double>& w)
{
    Blocks out = BlocksOf(*s[idx.front()]);
    for (size_t k = 0; k < out.size(); ++k)
        for (int e = 0; e < out[k].size(); ++e)
        {
            Complex v(0.0);
            for (size_t t = 0; t < idx.size(); ++t)
                v += BlocksOf(*s[idx[t]])[k].data()[e] * w[t];
            out[k].data()[e] = v;
        }
    return out;
}

// The blocks were checked against the output (Fits); a refused block is reported.
void Store(CTerminalPortMatrix& out, const Blocks& blocks)
{
    for (size_t k = 0; k < blocks.size(); ++k)
        if (!out.SetBlock(static_cast<unsigned>(k), blocks[k]))
            BK_ASSERT_MSG(false, "!\"Interpolated block does not fit the output\"");
}

double LargestDifference(const Blocks& a, const Blocks& b)
{
    double m = 0.0;
    for (size_t k = 0; k < a.size(); ++k)
        for (int e = 0; e < a[k].size(); ++e)
            m = std::max(m, (a[k].data()[e] - b[k].data()[e]).Abs());
    return m;
}

// The first sample equal to x (hit) or the first interval f(i) < x < f(i+1) (interval), each -1
// when there is none; the scan stops at whichever comes first.
void Locate(double x, const TNT::Vector<double>& f, int& hit, int& interval)
{
    hit = interval = -1;
    for (int i = 0; i < f.dim(); ++i)
    {
        if (f[i] == x)
        {
            hit = i;
            return;
        }
        if (i + 1 < f.dim() && f[i] < x && x < f[i + 1])
        {
            interval = i;
            return;
        }
    }
}

bool CommonInputsValid(const PortMatrixSamples& gammas, const PortMatrixSamples& impedances,
                       const TNT::Vector<double>& frequencies)
{
    return frequencies.dim() == gammas.dim() && gammas.dim() > 0 && impedances.dim() >= gammas.dim() &&
           gammas[0] && impedances[0];
}

// An exact hit copies sample i into both outputs.
bool CopySample(int i, CTerminalPortMatrix& gamma, CTerminalPortMatrix& impedance,
                const PortMatrixSamples& gammas, const PortMatrixSamples& impedances)
{
    if (!AllFit(gammas, {i}, gamma) || !AllFit(impedances, {i}, impedance))
        return false;
    Store(gamma, BlocksOf(*gammas[i]));
    Store(impedance, BlocksOf(*impedances[i]));
    return true;
}

std::vector<double> LagrangeWeights(double x, double d, double e, double g)
{
    return {(x - e) * (x - g) / ((d - g) * (d - e)), (x - d) * (x - g) / ((e - d) * (e - g)),
            (x - d) * (x - e) / ((g - d) * (g - e))};
}

std::vector<double> LineWeights(double x, double d, double e)
{
    return {(x - e) / (d - e), (x - d) / (e - d)};
}

// W(a, c, p, q) of the harmonic-mean slope rule.
double HarmonicSlope(double a, double c, double p, double q)
{
    return a * c > 0.0 ? (p + q) * a * c / (a * q + c * p) : 0.0;
}

// Cubic Hermite value of one quantity over blocks b-1 .. b+2 at s from f(b).
Blocks HermiteBlocks(const PortMatrixSamples& s, int b, double h0, double h1, double h2, double sx)
{
    const double t = (3.0 * h1 - 2.0 * sx) * sx * sx / (h1 * h1 * h1);
    const double u = 1.0 - t;
    const double v = sx * (sx - h1) * (sx - h1) / (h1 * h1);
    const double o = sx * sx * (sx - h1) / (h1 * h1);
    Blocks out = BlocksOf(*s[b]);
    for (size_t k = 0; k < out.size(); ++k)
    {
        ComplexMatrix S1, S2;
        ComputeHermiteSlopes(BlocksOf(*s[b - 1])[k], BlocksOf(*s[b])[k], BlocksOf(*s[b + 1])[k],
                             BlocksOf(*s[b + 2])[k], h0, h1, h2, S1, S2);
        const ComplexMatrix &Mb = BlocksOf(*s[b])[k], &Mc = BlocksOf(*s[b + 1])[k];
        for (int e = 0; e < out[k].size(); ++e)
            out[k].data()[e] = Mb.data()[e] * u + Mc.data()[e] * t + S1.data()[e] * v + S2.data()[e] * o;
    }
    return out;
}

bool InterpolateTerminalPortDataCubic(double x, CTerminalPortMatrix& gamma, CTerminalPortMatrix& impedance,
                                      const PortMatrixSamples& gammas, const PortMatrixSamples& impedances,
                                      const TNT::Vector<double>& f, double& change)
{
    const int n = f.dim();
    int hit = -1, b = -1;
    Locate(x, f, hit, b);
    if (hit >= 0)
        return CopySample(hit, gamma, impedance, gammas, impedances);
    if (b < 0)
        b = x > f[n - 1] ? n - 3 : 1; // beyond the samples: the end stencil on that side
    if (b < 1)
        b = 1;
    if (b >= n - 2)
        b = n - 3;
    if (!AllFit(gammas, {b - 1, b, b + 1, b + 2}, gamma) ||
        !AllFit(impedances, {b - 1, b, b + 1, b + 2}, impedance))
        return false;
    const double h0 = f[b] - f[b - 1], h1 = f[b + 1] - f[b], h2 = f[b + 2] - f[b + 1], sx = x - f[b];
    const Blocks z = HermiteBlocks(impedances, b, h0, h1, h2, sx);
    const Blocks g = HermiteBlocks(gammas, b, h0, h1, h2, sx);
    const Blocks zq = Mix(impedances, {b, b + 1, b + 2}, LagrangeWeights(x, f[b], f[b + 1], f[b + 2]));
    Store(impedance, z);
    Store(gamma, g);
    change = LargestDifference(z, zq);
    return true;
}
} // namespace

bool InterpolateTerminalPortDataConstant(double, CTerminalPortMatrix& gamma, CTerminalPortMatrix& impedance,
                                         const PortMatrixSamples& gammas, const PortMatrixSamples& impedances,
                                         const TNT::Vector<double>& frequencies, double& change)
{
    if (!CommonInputsValid(gammas, impedances, frequencies) ||
        !CopySample(0, gamma, impedance, gammas, impedances))
        return false;
    change = 1.0;
    return true;
}

bool InterpolateTerminalPortDataLinear(double x, CTerminalPortMatrix& gamma, CTerminalPortMatrix& impedance,
                                       const PortMatrixSamples& gammas, const PortMatrixSamples& impedances,
                                       const TNT::Vector<double>& f, double& change)
{
    if (!CommonInputsValid(gammas, impedances, f) || f.dim() < 2)
        return false;
    int hit = -1, b = -1;
    Locate(x, f, hit, b);
    if (hit >= 0)
        return CopySample(hit, gamma, impedance, gammas, impedances);
    b = std::min(std::max(b, 0), f.dim() - 2);
    if (!AllFit(gammas, {b, b + 1}, gamma) || !AllFit(impedances, {b, b + 1}, impedance))
        return false;
    const std::vector<double> w = LineWeights(x, f[b], f[b + 1]);
    const Blocks z = Mix(impedances, {b, b + 1}, w);
    Store(impedance, z);
    Store(gamma, Mix(gammas, {b, b + 1}, w));
    change = LargestDifference(z, BlocksOf(*impedances[b + 1]));
    return true;
}

bool InterpolateTerminalPortDataQuadratic(double x, CTerminalPortMatrix& gamma,
                                          CTerminalPortMatrix& impedance, const PortMatrixSamples& gammas,
                                          const PortMatrixSamples& impedances, const TNT::Vector<double>& f,
                                          double& change)
{
    if (!CommonInputsValid(gammas, impedances, f) || f.dim() < 3)
        return false;
    int hit = -1, b = -1;
    Locate(x, f, hit, b);
    if (hit >= 0)
        return CopySample(hit, gamma, impedance, gammas, impedances);
    b = std::max(b, 0);
    if (b >= f.dim() - 2)
        b = f.dim() - 3;
    if (!AllFit(gammas, {b, b + 1, b + 2}, gamma) || !AllFit(impedances, {b, b + 1, b + 2}, impedance))
        return false;
    const std::vector<double> w = LagrangeWeights(x, f[b], f[b + 1], f[b + 2]);
    const Blocks z = Mix(impedances, {b, b + 1, b + 2}, w);
    Store(impedance, z);
    Store(gamma, Mix(gammas, {b, b + 1, b + 2}, w));
    change = LargestDifference(z, Mix(impedances, {b + 1, b + 2}, LineWeights(x, f[b + 1], f[b + 2])));
    return true;
}

bool InterpolateTerminalPortData(double x, CTerminalPortMatrix& gamma, CTerminalPortMatrix& impedance,
                                 const PortMatrixSamples& gammas, const PortMatrixSamples& impedances,
                                 const TNT::Vector<double>& frequencies, double& change)
{
    if (!CommonInputsValid(gammas, impedances, frequencies))
        return false;
    switch (frequencies.dim())
    {
    case 1:
        return InterpolateTerminalPortDataConstant(x, gamma, impedance, gammas, impedances, frequencies,
                                                   change);
    case 2:
        return InterpolateTerminalPortDataLinear(x, gamma, impedance, gammas, impedances, frequencies,
                                                 change);
    case 3:
        return InterpolateTerminalPortDataQuadratic(x, gamma, impedance, gammas, impedances, frequencies,
                                                    change);
    default:
        return InterpolateTerminalPortDataCubic(x, gamma, impedance, gammas, impedances, frequencies, change);
    }
}

bool InterpolateTerminalPortMatrix(double x, CTerminalPortMatrix& impedance,
                                   const PortMatrixSamples& impedances, const TNT::Vector<double>& f)
{
    const int n = f.dim();
    if (impedances.dim() != n || n == 0 || !impedances[0])
        return false;
    if (n == 1)
    {
        if (!AllFit(impedances, {0}, impedance))
            return false;
        Store(impedance, BlocksOf(*impedances[0]));
        return true;
    }
    if (n == 2)
    {
        if (!AllFit(impedances, {0, 1}, impedance))
            return false;
        Store(impedance, Mix(impedances, {0, 1}, {(f[1] - x) / (f[1] - f[0]), (x - f[0]) / (f[1] - f[0])}));
        return true;
    }
    double best = kFarDistance;
    int k = 0;
    for (int i = 0; i < n; ++i)
        if (std::abs(x - f[i]) < best)
        {
            best = std::abs(x - f[i]);
            k = i;
        }
    if (best == 0.0)
    {
        if (!AllFit(impedances, {k}, impedance))
            return false;
        Store(impedance, BlocksOf(*impedances[k]));
        return true;
    }
    const int b = std::min(std::max(k, 1), n - 2);
    if (x - f[b - 1] == 0.0 || x - f[b] == 0.0 || x - f[b + 1] == 0.0)
        return false;
    if (!AllFit(impedances, {b - 1, b, b + 1}, impedance))
        return false;
    Blocks out = BlocksOf(*impedances[b - 1]);
    for (size_t blk = 0; blk < out.size(); ++blk)
    {
        const ComplexMatrix &y0 = BlocksOf(*impedances[b - 1])[blk], &y1 = BlocksOf(*impedances[b])[blk],
                            &y2 = BlocksOf(*impedances[b + 1])[blk];
        for (int e = 0; e < out[blk].size(); ++e)
            out[blk].data()[e] = RationalThreePointValue(x, f[b - 1], f[b], f[b + 1], y0.data()[e],
                                                         y1.data()[e], y2.data()[e]);
    }
    Store(impedance, out);
    return true;
}

void ComputeHermiteSlopes(const ComplexMatrix& M0, const ComplexMatrix& M1, const ComplexMatrix& M2,
                          const ComplexMatrix& M3, double h0, double h1, double h2, ComplexMatrix& S1,
                          ComplexMatrix& S2)
{
    S1.newsize(M0.num_rows(), M0.num_cols());
    S2.newsize(M0.num_rows(), M0.num_cols());
    auto part = [&](double m0, double m1, double m2, double m3, double& s1, double& s2)
    {
        const double D0 = (m1 - m0) / h0, D1 = (m2 - m1) / h1, D2 = (m3 - m2) / h2;
        s1 = HarmonicSlope(D1, D0, 2.0 * h0 + h1, h0 + 2.0 * h1);
        s2 = HarmonicSlope(D2, D1, h2 + 2.0 * h1, 2.0 * h2 + h1);
    };
    for (int e = 0; e < M0.size(); ++e)
    {
        const Complex a = M0.data()[e], b = M1.data()[e], c = M2.data()[e], d = M3.data()[e];
        Complex s1, s2;
        part(a.re, b.re, c.re, d.re, s1.re, s2.re);
        part(a.im, b.im, c.im, d.im, s1.im, s2.im);
        S1.data()[e] = s1;
        S2.data()[e] = s2;
    }
}

double ComputeDCBlendWeight(double frequency, const TNT::Vector<double>& frequencies)
{
    double a = 1.0;
    for (int i = 0; i < frequencies.dim(); ++i)
        if (frequencies[i] > 0.0)
        {
            a = frequencies[i];
            break;
        }
    const double y = std::fabs(frequency);
    return a > y ? (a - y) / a : 0.0;
}

void ApplyDCDiagonalFloors(double x, ComplexMatrix& A, ComplexMatrix& B)
{
    if (!(x > 0.0))
        return;
    for (int i = 0; i < A.num_rows() && i < A.num_cols(); ++i)
        if (std::fabs(A[i][i].re) < 0.001 * x)
            A[i][i].re = 0.001 * x;
    for (int i = 0; i < B.num_rows() && i < B.num_cols(); ++i)
        if (std::fabs(B[i][i].re) < 1e-7 * x)
            B[i][i].re = 1e-7 * x;
}

// ---- DC values of a terminal solution -----------------------------------------------------
bool CNetworkDataSolution::ExtrapolateTerminalDataToDC(ComplexMatrix& impedance, ComplexMatrix& gamma)
{
    if (m_FrequencyMap.size() < 3)
        return false;
    auto it = m_FrequencyMap.begin();
    if (it->first == 0.0)
    {
        if (m_FrequencyMap.size() < 4)
            return false;
        ++it;
    }
    CNetworkData* low = it->second.get();
    const double c = it->first;
    ++it;
    CNetworkData* high = it->second.get();
    const double d = it->first;
    if (!low || !high || !(d > c))
        return false;
    const int n = static_cast<int>(GetMatrixSize());
    // Per-length series resistance Re(gamma z) and shunt conductance Re(gamma / z) of entry i.
    auto lineValues = [](CNetworkData& p, int i, double& R, double& G)
    {
        const Complex g = p.GetElement(kQuantityGamma, i, i), z = p.GetElement(kQuantityPortImpedance, i, i);
        R = G = 0.0;
        if (!z.IsZero())
        {
            R = (g * z).re;
            G = (g / z).re;
        }
    };
    // Even in frequency: the four-point Lagrange value at 0 through -d, -c, c, d.
    auto atZero = [c, d](double vc, double vd) { return (d * d * vc - c * c * vd) / (d * d - c * c); };
    ComplexMatrix Z(n, n), G(n, n);
    for (int i = 0; i < n; ++i)
    {
        double Rc, Gc, Rd, Gd;
        lineValues(*low, i, Rc, Gc);
        lineValues(*high, i, Rd, Gd);
        const double R0 = std::max(atZero(Rc, Rd), kMinDCResistance);
        const double G0 = std::max(atZero(Gc, Gd), kMinDCConductance);
        Z[i][i] = Complex(std::sqrt(R0 / G0));
        G[i][i] = Complex(std::sqrt(R0 * G0));
    }
    impedance = Z;
    gamma = G;
    return true;
}

bool FillTerminalPortData(CNetworkTerminalSolution& solution, CNetworkTerminalData& point)
{
    std::vector<const CTerminalPortMatrix*> gammaList, impedanceList;
    std::vector<double> freqList;
    for (auto it = solution.FrequencyMapBegin(); it != solution.FrequencyMapEnd(); ++it)
    {
        const auto* solved = dynamic_cast<const CNetworkTerminalData*>(it->second.get());
        if (!solved)
            return false;
        gammaList.push_back(solved->GetGammaMatrix());
        impedanceList.push_back(solved->GetPortImpedanceMatrix());
        freqList.push_back(it->first);
    }
    if (freqList.empty())
        return false;
    const bool hasGamma = gammaList.front() != nullptr, hasImpedance = impedanceList.front() != nullptr;
    const int n = static_cast<int>(freqList.size());
    PortMatrixSamples gammas(n), impedances(n);
    TNT::Vector<double> frequencies(n);
    for (int i = 0; i < n; ++i)
    {
        gammas[i] = gammaList[static_cast<size_t>(i)];
        impedances[i] = impedanceList[static_cast<size_t>(i)];
        frequencies[i] = freqList[static_cast<size_t>(i)];
    }
    const TerminalBlockStructurePtr structure = solution.GetTerminalPortMatrix();
    auto G = std::make_unique<CTerminalPortMatrix>(structure);
    auto Z = std::make_unique<CTerminalPortMatrix>(structure);
    double change = 0.0;
    const double f = point.GetFrequency();
    if (f != 0.0)
    {
        if (hasGamma && hasImpedance)
        {
            if (!InterpolateTerminalPortData(f, *G, *Z, gammas, impedances, frequencies, change))
                return false;
        }
        else if (hasImpedance && !InterpolateTerminalPortMatrix(f, *Z, impedances, frequencies))
            return false;
    }
    else
    {
        ComplexMatrix A, B;
        if (!solution.ExtrapolateTerminalDataToDC(A, B) || !Z->SetFromFullMatrix(A) ||
            !G->SetFromFullMatrix(B))
            return false;
    }
    point.SetTerminalInterpolationError(change);
    if (hasGamma)
        point.SetGammaMatrix(G.release(), false);
    if (hasImpedance)
        point.SetPortImpedanceMatrix(Z.release(), false);
    point.SetSMatrix(nullptr);
    point.GetSMatrix(true);
    return true;
}
