// Extrapolation of an interpolating sweep below its lowest solved frequency down to DC.
//
// With u = f / fLow and w = -u^2 every quantity q is fitted over K samples just above fLow as
//     Re q(u) = sum_j a_j w^j,   Im q(u) = sum_j b_j B_j(u),
// with B_j = u w^j (odd) for S, so that S is real at DC, and B_j = w^j / (u + 1000) (damped) for
// every other quantity. The coefficients are stored as c_j = a_j + i b_j.

#include "sparamlib/CQuexModalSolution.h"

#include "basekit/diag/Assert.h"
#include "basekit/sys/Environment.h"
#include "sparamlib/CQuexInterpolator.h"
#include "sparamlib/CQuexTerminalData.h"
#include "sparamlib/ComplexMatrixFunctions.h"

#include <algorithm>
#include <limits>
#include <optional>

using sparam::Complex;
using sparam::ComplexMatrix;
using sparam::ComplexVector;

namespace
{
enum class DCBasis
{
    kEven,
    kOdd,
    kDamped,
};

// L(A) = A^+ (that is (A^H A)^-1 A^H for full column rank) for the K x (P+1) matrix A(k, j) = B_j(u_k), u_k =
// (fLow + k delta) / fLow.
ComplexMatrix LeastSquaresOperator(DCBasis basis, double fLow, int order, int numSamples, double delta)
{
    const int cols = order + 1;
    ComplexMatrix A(numSamples, cols);
    for (int k = 0; k < numSamples; ++k)
    {
        const double u = (fLow + k * delta) / fLow;
        double v = basis == DCBasis::kEven ? 1.0 : basis == DCBasis::kOdd ? u : 1.0 / (u + 1000.0);
        for (int j = 0; j < cols; ++j)
        {
            A[k][j] = Complex(v, 0.0);
            v *= -u * u;
        }
    }
    // L = A^+ through the SVD A = U diag(s) V^H: L = V diag(1/s) U^H, singular values at the
    // rounding level of the largest dropped. Forming A^H A instead would square A's condition
    // number, and with samples 100 Hz apart above a gigahertz A's columns agree to about 1e-6.
    ComplexMatrix L(cols, numSamples);
    ComplexMatrix U, VH;
    ComplexVector s;
    if (!ComputeComplexSVD(A, U, s, VH))
        return L;
    const int rank = std::min(numSamples, cols);
    const double cutoff = s[0].re * std::numeric_limits<double>::epsilon() * std::max(numSamples, cols);
    for (int j = 0; j < rank; ++j)
    {
        if (!(s[j].re > cutoff))
            continue;
        const double inv = 1.0 / s[j].re;
        for (int i = 0; i < cols; ++i)
        {
            const Complex v = conj(VH[j][i]) * inv;
            for (int k = 0; k < numSamples; ++k)
                L[i][k] += v * conj(U[k][j]);
        }
    }
    return L;
}

// c_j = Re (Lre y_re)_j + i Re (Lim y_im)_j over the samples of one element.
ComplexVector FitElement(const std::vector<Complex>& samples, const ComplexMatrix& Lre,
                         const ComplexMatrix& Lim)
{
    const int cols = Lre.num_rows();
    ComplexVector c(cols);
    for (int j = 0; j < cols; ++j)
    {
        double a = 0.0, b = 0.0;
        for (size_t k = 0; k < samples.size(); ++k)
        {
            const int kk = static_cast<int>(k);
            a += (Lre[j][kk] * Complex(samples[k].re, 0.0)).re;
            b += (Lim[j][kk] * Complex(samples[k].im, 0.0)).re;
        }
        c[j] = Complex(a, b);
    }
    return c;
}

// Sum_j Re c_j w^j + i Sum_j Im c_j B_j(e).
Complex EvaluateFit(const ComplexVector& c, double e, bool odd)
{
    const double w = -e * e;
    double re = 0.0, im = 0.0;
    double power = 1.0;
    const double first = odd ? e : 1.0 / (e + 1000.0);
    for (int j = 0; j < c.dim(); ++j)
    {
        re += c[j].re * power;
        im += c[j].im * first * power;
        power *= w;
    }
    return Complex(re, im);
}

// The values of one sample, copied at once: the next lookup may release the point.
struct DCSample
{
    std::optional<ComplexMatrix> S, Y, Z, terminalImpedance;
    std::optional<ComplexVector> gamma, portImpedance;
    bool modal = false;
};

DCSample TakeSample(CNetworkData& point, int n)
{
    DCSample s;
    if (const ComplexMatrix* S = point.GetSMatrix(false))
        s.S = *S;
    if (const ComplexMatrix* Y = point.GetYMatrix(true))
        s.Y = *Y;
    if (const ComplexMatrix* Z = point.GetZMatrix(true))
        s.Z = *Z;
    if (auto* modal = dynamic_cast<CQuexModalData*>(&point))
    {
        s.modal = true;
        if (const ComplexVector* g = modal->GetGammaVector())
            s.gamma = *g;
        if (const ComplexVector* z = modal->GetPortImpedance())
            s.portImpedance = *z;
    }
    else if (n > 0)
    {
        ComplexMatrix zc(n, n);
        for (int r = 0; r < n; ++r)
            for (int c = 0; c < n; ++c)
                zc[r][c] = point.GetElement(kQuantityPortImpedance, r, c);
        s.terminalImpedance = zc;
    }
    return s;
}

// Fits every element of the n x n matrices picked from the samples; false (nothing stored)
// when a sample lacks the matrix or has another size.
template <class Pick>
bool FitMatrices(const std::vector<DCSample>& samples, int n, Pick pick, const ComplexMatrix& Lre,
                 const ComplexMatrix& Lim, std::vector<ComplexVector>& out)
{
    for (const DCSample& s : samples)
    {
        const std::optional<ComplexMatrix>& m = pick(s);
        if (!m || m->num_rows() != n || m->num_cols() != n)
            return false;
    }
    out.assign(static_cast<size_t>(n) * static_cast<size_t>(n), ComplexVector());
    std::vector<Complex> values(samples.size());
    for (int r = 0; r < n; ++r)
        for (int c = 0; c < n; ++c)
        {
            for (size_t k = 0; k < samples.size(); ++k)
                values[k] = (*pick(samples[k]))[r][c];
            out[static_cast<size_t>(r) * static_cast<size_t>(n) + static_cast<size_t>(c)] =
                FitElement(values, Lre, Lim);
        }
    return true;
}

template <class Pick>
bool FitVectors(const std::vector<DCSample>& samples, int n, Pick pick, const ComplexMatrix& Lre,
                const ComplexMatrix& Lim, std::vector<ComplexVector>& out)
{
    for (const DCSample& s : samples)
    {
        const std::optional<ComplexVector>& v = pick(s);
        if (!v || v->dim() != n)
            return false;
    }
    out.assign(static_cast<size_t>(n), ComplexVector());
    std::vector<Complex> values(samples.size());
    for (int i = 0; i < n; ++i)
    {
        for (size_t k = 0; k < samples.size(); ++k)
            values[k] = (*pick(samples[k]))[i];
        out[static_cast<size_t>(i)] = FitElement(values, Lre, Lim);
    }
    return true;
}

// An integer switch: the default unless the variable holds a decimal integer.
std::optional<int> IntegerSwitch(const char* name)
{
    std::optional<AString> text = sys::GetEnv(name);
    if (!text)
        return std::nullopt;
    int value = 0;
    if (text->IsNumber(value, 10))
        return value;
    return std::nullopt;
}
} // namespace

void CQuexModalSolution::ReadDCExtrapolationSwitches(double fLow, double fHigh, int& order, int& numSamples,
                                                     double& delta)
{
    order = 1;
    if (sys::HasEnv("DC_EXTRAP_POLYNOMIAL_ORDER"))
    {
        if (std::optional<int> v = IntegerSwitch("DC_EXTRAP_POLYNOMIAL_ORDER"))
            order = *v;
        BK_ASSERT_MSG(order >= 1 && order < 10, "(polynomialOrder >= 1) && (polynomialOrder < 10)");
    }
    numSamples = 6;
    if (sys::HasEnv("DC_EXTRAP_NUM_SAMPLES"))
    {
        if (std::optional<int> v = IntegerSwitch("DC_EXTRAP_NUM_SAMPLES"))
            numSamples = *v;
        BK_ASSERT_MSG(numSamples > 0 && numSamples < 40,
                      "(polynomialNumSampleFreqs > 0) && (polynomialNumSampleFreqs < 40)");
    }
    delta = 100.0;
    if (fLow * 0.5 < 100.0)
        delta = fLow * 0.5;
    if (fLow + numSamples * delta > fHigh)
        delta = (fHigh - fLow) / numSamples;
    if (std::optional<AString> text = sys::GetEnv("DC_EXTRAP_SAMPLE_DELTA"))
    {
        text->IsNumber(delta);
        BK_ASSERT_MSG(delta > 1.0e-3 && delta < 10.0e9,
                      "(polynomialSampleFreqDelta > 1.0e-3) && (polynomialSampleFreqDelta < 10.0e9)");
    }
}

void CQuexModalSolution::BuildDampedFitOperators(double fLow, int order, int numSamples, double delta,
                                                 ComplexMatrix& evenOp, ComplexMatrix& dampedOp)
{
    evenOp = LeastSquaresOperator(DCBasis::kEven, fLow, order, numSamples, delta);
    dampedOp = LeastSquaresOperator(DCBasis::kDamped, fLow, order, numSamples, delta);
}

void CQuexModalSolution::BuildEvenOddFitOperators(double fLow, int order, int numSamples, double delta,
                                                  ComplexMatrix& evenOp, ComplexMatrix& oddOp)
{
    evenOp = LeastSquaresOperator(DCBasis::kEven, fLow, order, numSamples, delta);
    oddOp = LeastSquaresOperator(DCBasis::kOdd, fLow, order, numSamples, delta);
}

void CQuexModalSolution::FitDCExtrapolation()
{
    if (!BK_ASSERT_MSG(m_Interpolator != nullptr, "m_Interpolator != 0") || !m_DCFitNeeded)
        return;
    std::vector<double> freqs;
    CNetworkModalSolution::GetFrequencies(freqs, false);
    if (!BK_ASSERT_MSG(freqs.size() >= 2, "freqs.size() >= 2"))
        return;
    const double fLow = freqs.front();
    const double fHigh = freqs.back();

    int order = 1, numSamples = 6;
    double delta = 100.0;
    ReadDCExtrapolationSwitches(fLow, fHigh, order, numSamples, delta);
    // Settings outside any sensible range were reported; keep the fit itself bounded.
    if (order < 0 || order > 64 || numSamples <= 0 || numSamples > 1000 || !(fLow > 0.0))
        return;
    m_DCPolynomialOrder = order;
    ComplexMatrix evenOp, dampedOp, oddOp;
    BuildDampedFitOperators(fLow, order, numSamples, delta, evenOp, dampedOp);
    BuildEvenOddFitOperators(fLow, order, numSamples, delta, evenOp, oddOp);

    const int n = static_cast<int>(m_MatrixEntries.size());
    std::vector<DCSample> samples;
    samples.reserve(static_cast<size_t>(numSamples));
    for (int k = 0; k < numSamples; ++k)
    {
        CNetworkData* point = GetPostprocessedData(fLow + k * delta, 1e-5, true, false);
        if (!point)
            return;
        samples.push_back(TakeSample(*point, n));
    }

    const DCSample& first = samples.front();
    if (first.S)
    {
        FitMatrices(
            samples, n, [](const DCSample& s) -> auto& { return s.S; }, evenOp, oddOp, m_DCSCoefficients);
        FitMatrices(
            samples, n, [](const DCSample& s) -> auto& { return s.Y; }, evenOp, dampedOp, m_DCYCoefficients);
        FitMatrices(
            samples, n, [](const DCSample& s) -> auto& { return s.Z; }, evenOp, dampedOp, m_DCZCoefficients);
    }
    if (first.modal)
    {
        if (first.gamma)
            FitVectors(
                samples, n, [](const DCSample& s) -> auto& { return s.gamma; }, evenOp, dampedOp,
                m_DCGammaCoefficients);
        if (first.portImpedance)
            FitVectors(
                samples, n, [](const DCSample& s) -> auto& { return s.portImpedance; }, evenOp, dampedOp,
                m_DCPortImpedanceCoefficients);
    }
    else
    {
        FitMatrices(
            samples, n, [](const DCSample& s) -> auto& { return s.terminalImpedance; }, evenOp, dampedOp,
            m_DCTerminalImpedanceCoefficients);
    }
    m_DCFitNeeded = false;
}

void CQuexModalSolution::EvaluateDCExtrapolation(CNetworkData& point) const
{
    if (m_FrequencyMap.empty())
        return;
    const double fLow = m_FrequencyMap.begin()->first;
    if (!(fLow > 0.0))
        return;
    const double e = point.GetFrequency() / fLow;
    const int n = static_cast<int>(m_MatrixEntries.size());
    const size_t nn = static_cast<size_t>(n) * static_cast<size_t>(n);

    auto setMatrix = [&](const std::vector<ComplexVector>& coefficients, NetworkQuantityKind kind, bool odd)
    {
        if (coefficients.size() != nn)
            return;
        for (int r = 0; r < n; ++r)
            for (int c = 0; c < n; ++c)
                point.SetElement(kind, EvaluateFit(coefficients[static_cast<size_t>(r) * n + c], e, odd), r,
                                 c);
    };
    if (!m_DCSCoefficients.empty())
    {
        setMatrix(m_DCSCoefficients, kQuantityS, true);
        point.GetYMatrix(true);
        setMatrix(m_DCYCoefficients, kQuantityY, false);
        point.GetZMatrix(true);
        setMatrix(m_DCZCoefficients, kQuantityZ, false);
        if (dynamic_cast<CQuexTerminalData*>(&point))
            setMatrix(m_DCTerminalImpedanceCoefficients, kQuantityPortImpedance, false);
    }
    if (dynamic_cast<CQuexModalData*>(&point))
    {
        auto setVector = [&](const std::vector<ComplexVector>& coefficients, NetworkQuantityKind kind)
        {
            if (coefficients.size() != static_cast<size_t>(n))
                return;
            for (int m = 0; m < n; ++m)
                point.SetVectorElement(kind, EvaluateFit(coefficients[static_cast<size_t>(m)], e, false), m);
        };
        setVector(m_DCGammaCoefficients, kQuantityGamma);
        setVector(m_DCPortImpedanceCoefficients, kQuantityPortImpedance);
    }
}

void CQuexModalSolution::ApplyDCExtrapolation(double frequency, CNetworkData* point)
{
    if (!point || !m_Interpolator || m_FrequencyMap.size() < 2)
        return;
    const auto lowest = m_FrequencyMap.begin();
    if (!(frequency < lowest->first) || !lowest->second->GetSMatrix(false))
        return;
    if (m_DCFitNeeded)
        FitDCExtrapolation();
    EvaluateDCExtrapolation(*point);
}
