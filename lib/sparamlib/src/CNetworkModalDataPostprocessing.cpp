// Post-processing operations of the modal data point and the mixed-mode conversion.
#include "sparamlib/CNetworkDataSolution.h"
#include "sparamlib/CNetworkModalData.h"

#include <cmath>
#include <complex>
#include <memory>

using sparam::Complex;
using sparam::ComplexMatrix;
using sparam::ComplexVector;

namespace
{
constexpr double kTwoPi = 6.283185307179586;
constexpr double kSpeedOfLight = 299792458.0;

// Per-thread scratch buffers of the per-entry operations.
struct Scratch
{
    std::vector<double> real;
    std::vector<Complex> cplx, factors;
};
Scratch& ThreadScratch()
{
    thread_local Scratch s;
    return s;
}
} // namespace

template <class T>
bool CNetworkModalData::ExpandPortValues(const T* values, int count, int n, std::vector<T>& out) const
{
    out.clear();
    if (count == n)
    {
        out.assign(values, values + count);
        return true;
    }
    const auto* modal = dynamic_cast<const CNetworkModalSolution*>(m_Solution);
    if (!modal || !modal->HasMultiModePorts() || count != modal->GetNumPorts())
        return false;
    for (int p = 0; p < count; ++p)
        for (int k = 0; k < modal->GetNumModes(p); ++k)
            out.push_back(values[p]);
    return static_cast<int>(out.size()) == n;
}

template bool CNetworkModalData::ExpandPortValues(const double*, int, int, std::vector<double>&) const;
template bool CNetworkModalData::ExpandPortValues(const Complex*, int, int, std::vector<Complex>&) const;

void CNetworkModalData::ScaleScatteringAndRefresh(const std::vector<Complex>& e)
{
    ComplexMatrix& S = *m_SMatrix;
    const size_t n = static_cast<size_t>(S.num_rows());
    // Plain complex arithmetic on the contiguous storage (vectorises).
    auto* s = reinterpret_cast<std::complex<double>*>(S.data());
    const auto* f = reinterpret_cast<const std::complex<double>*>(e.data());
    for (size_t i = 0; i < n; ++i)
    {
        const std::complex<double> ei = f[i];
        std::complex<double>* row = s + i * n;
        for (size_t j = 0; j < n; ++j)
        {
            const std::complex<double> w = ei * f[j];
            const std::complex<double> v = row[j];
            row[j] = std::complex<double>(v.real() * w.real() - v.imag() * w.imag(),
                                          v.real() * w.imag() + v.imag() * w.real());
        }
    }
    RecomputeImmittancesFromS(false);
}

void CNetworkModalData::RecomputeImmittancesFromS(bool keepDerivedFlags)
{
    const bool hadY = m_YMatrix != nullptr, hadZ = m_ZMatrix != nullptr;
    const bool yDerived = keepDerivedFlags && m_YDerived, zDerived = keepDerivedFlags && m_ZDerived;
    SetYMatrix(nullptr);
    SetZMatrix(nullptr);
    if (hadY && GetYMatrix(true))
        m_YDerived = yDerived;
    if (hadZ && GetZMatrix(true))
        m_ZDerived = zDerived;
    RefreshTerminalData();
}

bool CNetworkModalData::Deembed(const TNT::Vector<double>& distances, bool lossless, bool scaleByWaveNumber)
{
    const int n = GetMatrixSize();
    if (!m_Gamma || !m_SMatrix || n <= 0 || m_Gamma->dim() != n || m_SMatrix->num_rows() != n ||
        m_SMatrix->num_cols() != n)
        return false;
    Scratch& w = ThreadScratch();
    if (!ExpandPortValues(distances.data(), distances.dim(), n, w.real))
        return false;
    const double k0 = kTwoPi * GetFrequency() / kSpeedOfLight;
    w.factors.resize(static_cast<size_t>(n));
    for (int i = 0; i < n; ++i)
    {
        Complex x = (*m_Gamma)[i] * w.real[static_cast<size_t>(i)];
        if (scaleByWaveNumber)
            x = x * k0;
        if (lossless)
            x.re = 0.0;
        const double mag = lossless ? 1.0 : std::exp(x.re);
        w.factors[static_cast<size_t>(i)] = Complex(mag * std::cos(x.im), mag * std::sin(x.im));
    }
    ScaleScatteringAndRefresh(w.factors);
    return true;
}

bool CNetworkModalData::ShiftPhases(const TNT::Vector<double>& delays)
{
    const int n = GetMatrixSize();
    if (!m_SMatrix || n <= 0 || m_SMatrix->num_rows() != n || m_SMatrix->num_cols() != n)
        return false;
    Scratch& w = ThreadScratch();
    if (!ExpandPortValues(delays.data(), delays.dim(), n, w.real))
        return false;
    const double omega = kTwoPi * GetFrequency();
    w.factors.resize(static_cast<size_t>(n));
    for (int i = 0; i < n; ++i)
    {
        const double phi = omega * w.real[static_cast<size_t>(i)];
        w.factors[static_cast<size_t>(i)] = Complex(std::cos(phi), std::sin(phi));
    }
    ScaleScatteringAndRefresh(w.factors);
    return true;
}

bool CNetworkModalData::Renormalize(const ComplexVector& impedances)
{
    if (!m_PortImpedance)
        return false;
    const ComplexMatrix* Y = GetYMatrix(true);
    if (!Y)
        return false;
    const int n = Y->num_rows();
    Scratch& w = ThreadScratch();
    if (!ExpandPortValues(impedances.data(), impedances.dim(), n, w.cplx) || m_PortImpedance->dim() != n)
        return false;
    ComplexVector zo(*m_PortImpedance);
    for (int i = 0; i < n; ++i)
        if (w.cplx[static_cast<size_t>(i)].Abs() > 1e-10)
            zo[i] = w.cplx[static_cast<size_t>(i)];
    auto s = std::make_unique<ComplexMatrix>();
    if (!sparam::ConvertYToS(*Y, zo, *s))
        return false;
    // Commit.
    *m_PortImpedance = zo;
    const bool hadS = m_SMatrix != nullptr;
    SetSMatrix(s.release(), false);
    m_SDerived = !hadS;
    RefreshTerminalData(); // new impedance port matrix and the terminal S that follows
    return true;
}

bool CNetworkModalData::CalibrateLumpedPorts(int portCount, const std::vector<int>& modesPerPort,
                                             const std::vector<bool>& portsToCalibrate,
                                             const std::vector<const ComplexMatrix*>& portMatrices,
                                             const ComplexVector& referenceImpedances,
                                             const std::vector<int>* entryIndex)
{
    const int n = GetMatrixSize();
    if (portCount < 0 || static_cast<size_t>(portCount) != portsToCalibrate.size() || !m_SMatrix || n <= 0 ||
        referenceImpedances.dim() != n || modesPerPort.size() < static_cast<size_t>(portCount) ||
        m_SMatrix->num_rows() != n || m_SMatrix->num_cols() != n)
        return false;
    bool anyFlagged = false;
    for (int k = 0; k < portCount; ++k)
    {
        if (!portsToCalibrate[static_cast<size_t>(k)])
            continue;
        anyFlagged = true;
        const ComplexMatrix* M =
            static_cast<size_t>(k) < portMatrices.size() ? portMatrices[static_cast<size_t>(k)] : nullptr;
        if (!M || M->num_rows() != 2 || M->num_cols() != 2)
            return false;
    }
    if (!anyFlagged)
        return false;

    // Work on copies; the point is changed only when every step succeeded.
    const ComplexVector* zo = GetPortImpedance();
    ComplexMatrix Z;
    if (m_ZMatrix && m_ZMatrix->num_rows() == n && m_ZMatrix->num_cols() == n)
        Z = *m_ZMatrix;
    else if (!zo || !sparam::ConvertSToZ(*m_SMatrix, *zo, Z))
        return false;

    const ComplexMatrix I2(2, 2, std::vector<Complex>{1, 0, 0, 1}.data());
    int first = 0;
    for (int k = 0; k < portCount; ++k)
    {
        const int G = entryIndex ? (static_cast<size_t>(first) < entryIndex->size()
                                        ? (*entryIndex)[static_cast<size_t>(first)]
                                        : -1)
                                 : first;
        if (portsToCalibrate[static_cast<size_t>(k)])
        {
            if (G < 0 || G >= n)
                return false;
            const ComplexMatrix& M = *portMatrices[static_cast<size_t>(k)];
            ComplexMatrix P; // (I + M)^-1 (I - M): the feed's admittance in a 1 ohm system
            if (SolveComplexMatrixSystem(I2 + M, I2 - M, P) != 0)
                return false;
            Complex p = P[0][0];
            if (std::fabs(p.im) < 1e-20)
                p.im = 1e-20;
            Z[G][G] -= Complex(1.0) / p;
        }
        first += modesPerPort[static_cast<size_t>(k)];
    }

    ComplexVector zr(referenceImpedances);
    for (int i = 0; i < n; ++i)
        if (zr[i].IsZero() && zo && zo->dim() == n)
            zr[i] = (*zo)[i];
    auto s = std::make_unique<ComplexMatrix>();
    auto y = std::make_unique<ComplexMatrix>();
    if (!sparam::ConvertZToS(Z, zr, *s) || !sparam::InvertImmittance(Z, *y))
        return false;

    SetZMatrix(new ComplexMatrix(std::move(Z)), false);
    SetSMatrix(s.release(), false);
    SetYMatrix(y.release(), false);
    RefreshTerminalData();
    return true;
}

bool ApplyDifferentialPairs(CNetworkData& data, const std::vector<const CQuexDifferentialPair*>& pairs)
{
    const ComplexMatrix* Y = data.GetYMatrix(true);
    if (!Y)
        return false;
    const int n = Y->num_rows();
    ComplexMatrix A(n, n), B(n, n);
    for (int i = 0; i < n; ++i)
        A[i][i] = B[i][i] = Complex(1.0);
    for (const CQuexDifferentialPair* pair : pairs)
    {
        if (!pair)
            continue;
        const int p = pair->m_PosTerminalIndex, q = pair->m_NegTerminalIndex;
        if (p < 0 || q < 0 || p >= n || q >= n || p == q)
            return false;
        A[p][p] = 0.5;
        A[p][q] = 1.0;
        A[q][p] = -0.5;
        A[q][q] = 1.0;
        B[p][p] = 0.5;
        B[p][q] = -0.5;
        B[q][p] = 1.0;
        B[q][q] = 1.0;
    }
    ComplexMatrix mixed = MultiplyComplexMatrices(MultiplyComplexMatrices(B, *Y), A);
    data.SetYMatrix(&mixed, true);
    data.SetDerived(kQuantityY, false);
    data.SetSMatrix(nullptr);
    data.SetZMatrix(nullptr);
    return true;
}
