// The transmission-line model of one port of a product modal solution.
#include "sparamlib/CQuexModalSolution.h"

#include "basekit/diag/Assert.h"
#include "sparamlib/CNetworkTerminalSolution.h"
#include "sparamlib/CQuexTerminalData.h"

#include <cmath>

using sparam::Complex;
using sparam::ComplexMatrix;
using sparam::ComplexVector;

namespace
{
Complex Exp(const Complex& z)
{
    const double m = std::exp(z.re);
    return Complex(m * std::cos(z.im), m * std::sin(z.im));
}

// The 2N x 2N line matrix with E in the off-diagonal blocks.
ComplexMatrix LineMatrix(const ComplexMatrix& E)
{
    const int N = E.num_rows();
    ComplexMatrix B(2 * N, 2 * N);
    for (int r = 0; r < N; ++r)
        for (int c = 0; c < N; ++c)
            B[N + r][c] = B[r][N + c] = E[r][c];
    return B;
}

ComplexMatrix Diagonal(const ComplexVector& v)
{
    ComplexMatrix d(v.dim(), v.dim());
    for (int i = 0; i < v.dim(); ++i)
        d[i][i] = v[i];
    return d;
}

// (I + B)(I - B)^-1 = (I - B)^-1 (I + B); false when I - B is singular.
bool LineRatio(const ComplexMatrix& B, ComplexMatrix& out)
{
    return CayleyTransform(B, -1, 1, out) == 0;
}

// S = (I - Yn)(I + Yn)^-1 with Yn = L Y L, L = diag(sqrt r) over both ends.
bool ReferredS(const ComplexMatrix& Y, const ComplexVector& r, ComplexMatrix& S)
{
    ComplexVector root(r.dim());
    for (int i = 0; i < r.dim(); ++i)
        root[i] = PrincipalSqrt(r[i]);
    const ComplexMatrix L = Diagonal(root);
    const ComplexMatrix Yn = MultiplyComplexMatrices(MultiplyComplexMatrices(L, Y), L);
    return CayleyTransform(Yn, 1, 1, S) == 0;
}

// Both ends' references (the first N values, twice); false for a zero value or too few.
bool EndReferences(const std::vector<double>& values, int N, ComplexVector& r)
{
    if (static_cast<int>(values.size()) < N)
        return false;
    r = ComplexVector(2 * N);
    for (int i = 0; i < N; ++i)
    {
        if (values[static_cast<size_t>(i)] == 0.0)
            return false;
        r[i] = r[N + i] = Complex(values[static_cast<size_t>(i)]);
    }
    return true;
}

std::unique_ptr<CNetworkDataSolution> Fail(AString* why, const AString& text)
{
    if (why)
        *why = text;
    return nullptr;
}
} // namespace

std::unique_ptr<CNetworkDataSolution> CQuexModalSolution::CreateTransmissionLineSolution(
    const AString& portName, double length, const std::vector<double>& frequencies,
    const std::vector<double>* referenceImpedances, bool storeYZ, AString* why)
{
    const AString end1 = portName + AString("_1"), end2 = portName + AString("_2");
    const int n = static_cast<int>(GetMatrixSize());
    std::vector<int> rows;
    std::unique_ptr<CNetworkDataSolution> result;
    const bool terminal = !m_PortTerminals.empty();
    if (terminal)
    {
        std::vector<AString> names;
        for (int i = 0; i < n; ++i)
        {
            const CNetworkMatrixEntry* e = GetMatrixEntry(static_cast<unsigned>(i));
            if (e && e->m_PortName.CompareNoCase(portName) == 0 && !e->m_TerminalName.empty())
            {
                names.push_back(e->m_TerminalName);
                rows.push_back(i);
            }
        }
        const int N = static_cast<int>(rows.size());
        std::vector<AString> terminalNames;
        for (const AString& suffix : {AString("_1"), AString("_2")})
            for (const AString& t : names)
                terminalNames.push_back(t + suffix);
        auto line = std::make_unique<CNetworkTerminalSolution>(std::vector<AString>{end1, end2},
                                                               std::vector<int>{N, N}, terminalNames);
        NameTerminalSolutionEntries(*line);
        result = std::move(line);
    }
    else
    {
        int N = 0;
        for (size_t p = 0; p < m_PortNames.size() && p < m_NumberOfModes.size(); ++p)
            if (m_PortNames[p].CompareNoCase(portName) == 0)
            {
                N = m_NumberOfModes[p];
                break;
            }
        for (int i = 0; i < n && static_cast<int>(rows.size()) < N; ++i)
            if (const CNetworkMatrixEntry* e = GetMatrixEntry(static_cast<unsigned>(i));
                e && e->m_PortName.CompareNoCase(portName) == 0)
                rows.push_back(i);
        result = std::make_unique<CNetworkModalSolution>(
            std::vector<AString>{end1, end2},
            std::vector<int>{static_cast<int>(rows.size()), static_cast<int>(rows.size())});
    }
    result->SetSolutionType(kDiscreteSweep);
    const int N = static_cast<int>(rows.size());
    ComplexVector references;
    if (referenceImpedances && !EndReferences(*referenceImpedances, N, references))
        return Fail(why, "a reference impedance of the line is 0 or missing");

    for (double f : frequencies)
    {
        CNetworkData* q = GetPostprocessedData(f, 1e-5, true, false);
        if (!q)
            return Fail(why, AString::Fmt("no data at %g Hz", f));
        ComplexMatrix B, Z, ratio;
        ComplexVector zz;
        ComplexMatrix W; // terminal form: the line's port impedance matrix
        if (terminal)
        {
            auto* t = dynamic_cast<CQuexTerminalData*>(q);
            const CQuexModalData* modal = t ? t->GetBaseModalData() : nullptr;
            const ComplexMatrix* G = modal ? modal->GetTerminalGammaMatrix() : nullptr;
            const ComplexMatrix* T = modal ? modal->GetTerminalTMatrix() : nullptr;
            if (!BK_ASSERT_MSG(t != nullptr, "termData != 0") || !G || !T || G->num_rows() < n ||
                T->num_rows() < n)
                return Fail(why, AString::Fmt("no terminal propagation data at %g Hz", f));
            ComplexMatrix g(N, N), Tp(N, N);
            for (int r = 0; r < N; ++r)
                for (int c = 0; c < N; ++c)
                {
                    g[r][c] = (*G)[rows[static_cast<size_t>(r)]][rows[static_cast<size_t>(c)]];
                    Tp[r][c] = (*T)[rows[static_cast<size_t>(r)]][rows[static_cast<size_t>(c)]];
                }
            // E = V diag(exp(-l lambda)) V^-1.
            ComplexMatrix E(N, N);
            if (N == 1)
                E[0][0] = Exp(g[0][0] * -length);
            else if (N > 1)
            {
                ComplexMatrix V;
                ComplexVector lambda;
                if (!ComputeEigenVectorsAndValues(g, V, lambda))
                    return Fail(why, AString::Fmt("no eigen-decomposition at %g Hz", f));
                ComplexMatrix VD(N, N);
                for (int r = 0; r < N; ++r)
                    for (int c = 0; c < N; ++c)
                        VD[r][c] = V[r][c] * Exp(lambda[c] * -length);
                // E = VD V^-1, i.e. E^T solves V^T E^T = VD^T.
                ComplexMatrix Et;
                if (SolveComplexMatrixSystem(TNT::transpose(V), TNT::transpose(VD), Et) != 0)
                    return Fail(why, AString::Fmt("defective propagation matrix at %g Hz", f));
                E = TNT::transpose(Et);
            }
            B = LineMatrix(E);
            if (!LineRatio(B, ratio))
                return Fail(why, AString::Fmt("the line has no impedance matrix at %g Hz", f));
            ComplexMatrix TT(2 * N, 2 * N);
            for (int r = 0; r < N; ++r)
                for (int c = 0; c < N; ++c)
                    TT[r][c] = TT[N + r][N + c] = Tp[r][c];
            const ComplexMatrix TTt = TNT::transpose(TT);
            Z = MultiplyComplexMatrices(MultiplyComplexMatrices(TT, ratio), TTt);
            W = MultiplyComplexMatrices(TT, TTt);
            for (auto& e : Z)
                e = e * 0.5;
            for (auto& e : W)
                e = e * 0.5;
        }
        else
        {
            auto* modal = dynamic_cast<CQuexModalData*>(q);
            const ComplexVector* gamma = modal ? modal->GetGammaVector() : nullptr;
            const ComplexVector* zo = modal ? modal->GetPortImpedance() : nullptr;
            if (!BK_ASSERT_MSG(modal != nullptr, "modalData != 0") || !gamma || !zo || gamma->dim() < n ||
                zo->dim() < n)
                return Fail(why, AString::Fmt("no modal propagation data at %g Hz", f));
            ComplexMatrix D(N, N);
            zz = ComplexVector(2 * N);
            ComplexVector root(2 * N);
            for (int j = 0; j < N; ++j)
            {
                const int k = rows[static_cast<size_t>(j)];
                D[j][j] = Exp((*gamma)[k] * -length);
                zz[j] = zz[N + j] = (*zo)[k];
                root[j] = root[N + j] = PrincipalSqrt((*zo)[k]);
            }
            B = LineMatrix(D);
            if (!LineRatio(B, ratio))
                return Fail(why, AString::Fmt("the line has no impedance matrix at %g Hz", f));
            const ComplexMatrix Zd = Diagonal(root);
            Z = MultiplyComplexMatrices(MultiplyComplexMatrices(Zd, ratio), Zd);
        }
        ComplexMatrix Y;
        if (SolveComplexMatrixSystem(Z, IdentityComplexMatrix(2 * N), Y) != 0)
            return Fail(why, AString::Fmt("the line's impedance matrix is singular at %g Hz", f));
        ComplexMatrix S = B;
        if (referenceImpedances && !ReferredS(Y, references, S))
            return Fail(why, AString::Fmt("no scattering matrix at %g Hz", f));

        CNetworkData* d = result->GetOrCreateData(f);
        d->SetSMatrix(&S, true);
        if (terminal)
        {
            auto* td = static_cast<CNetworkTerminalData*>(d);
            const ComplexMatrix K = referenceImpedances ? Diagonal(references) : W;
            td->SetPortImpedanceFromMatrix(&K);
        }
        else
        {
            ComplexVector z = referenceImpedances ? references : zz;
            static_cast<CNetworkModalData*>(d)->SetPortImpedanceVector(&z, true);
        }
        if (storeYZ)
        {
            d->SetYMatrix(&Y, true);
            d->SetZMatrix(&Z, true);
        }
    }
    return result;
}
