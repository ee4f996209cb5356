#pragma once
// The product's modal data point: the modal point plus the characteristic impedances of every
// mode under three definitions (Zpi, Zpv and Zvi = the matched root of Zpi Zpv), and the
// terminal description of multi-conductor ports: the terminal T matrix (modal to terminal
// voltages), the terminal P matrix, the terminal R matrix relating the unmatched and matched
// mode bases, and the terminal propagation matrix G = (R^-1)^T diag(Gamma) R^T built from R.
//
// Terminal matrices arrive unmatched; ConvertFromUnmatchedTerminalMatrices replaces T and P by
// their matched forms once (R stored, S carried into the new basis, flag set) and rebuilds G on
// every call. De-embedding of a point with T uses the matrix exponential of G per port block.
//
// Element kinds 1, 2, 4 and 8 always answer modal values; terminal values have their own kinds.

#include "sparamlib/CNetworkModalData.h"

#include <vector>

class CQuexModalData;
class CNetworkPostprocSetup;

// What a product point asks of its owning solution; the product modal solution implements it.
class IQuexModalDataOwner
{
public:
    virtual ~IQuexModalDataOwner() = default;
    // kQuantityZpi, kQuantityZvi or kQuantityZpv: the impedance used when a point has no
    // explicit port impedances.
    virtual int GetPreferredImpedance() const { return kQuantityZpi; }
    // For each matrix index the index of the same entry in port order; null when the matrix
    // is in port order. The inverse maps back (inverse[order[i]] = i).
    virtual const std::vector<int>* GetPostprocOrder() const { return nullptr; }
    virtual const std::vector<int>* GetPostprocOrderInverse() const { return nullptr; }
    // Derivative solutions: the nominal point at the frequency (within the tolerance), null
    // when there is none or the owner is not a derivative solution.
    virtual CQuexModalData* GetNominalData(double /*frequency*/, double /*tolerance*/, bool /*create*/)
    {
        return nullptr;
    }
};

class CQuexModalData : public CNetworkModalData
{
public:
    CQuexModalData();
    CQuexModalData(CNetworkDataSolution* solution, double frequency);
    CQuexModalData(const CQuexModalData& other);
    CQuexModalData& operator=(const CQuexModalData& other);
    ~CQuexModalData() override;

    // ---- block -------------------------------------------------------------------------------
    // Modal items, then "Zpi", "Zpv", "Zvi", "TerminalTMatrix", "TerminalPMatrix",
    // "TerminalRMatrix" and, with R only, "ConvertedFromUnmatchedTerminalMatrices".
    bool WriteBlock(io::CBlock& block) const override;
    // The modal read, then the product keys; an unreadable item drops its member (status 1).
    io::ReadError Read(const io::CBlock& block) override;

    // ---- matrices ----------------------------------------------------------------------------
    // The stored matrix; a missing one is computed only when asked and GetPortImpedance
    // yields a vector.
    sparam::ComplexMatrix* GetSMatrix(bool compute = false) override;
    sparam::ComplexMatrix* GetYMatrix(bool compute = false) override;
    sparam::ComplexMatrix* GetZMatrix(bool compute = false) override;
    // The explicit port impedances, else the owner's preferred choice of Zpi, Zpv or Zvi
    // (Zpi without an owner that says otherwise).
    const sparam::ComplexVector* GetPortImpedance() const override;

    // ---- element access ----------------------------------------------------------------------
    // Modal kinds as the modal point; 64/128/256 the impedance vectors (index row), 512, 1024,
    // 0x80000, 0x100000 the T, P, R and G matrices (created as zeros when absent); terminal
    // S/Y/Z/impedance/gamma kinds read through the terminal view (read only).
    bool SetElement(const NetworkQuantityKind& kind, const sparam::Complex& value, int row, int col) override;
    sparam::Complex GetElement(const NetworkQuantityKind& kind, int row, int col) override;

    // ---- post-processing ---------------------------------------------------------------------
    // Without T: the modal de-embedding. With T: S := Q S Q, Q = ComputeDeembedTransform
    // (distances per entry, or per port for multi-mode owners; the two flags do not apply);
    // present Y and Z are recomputed from the new S. False, changing nothing, without S, without
    // G or when the distances fit neither entries nor ports.
    bool Deembed(const TNT::Vector<double>& distances, bool lossless, bool scaleByWaveNumber) override;
    // New port impedances (|z| <= 1e-10 keeps an entry): S is renormalised through z, and T's
    // columns are scaled by sqrt(new) / sqrt(old) so that T keeps mapping the normalised waves
    // to terminal voltages. False, changing nothing, without S or old impedances or on a size
    // mismatch or singular system.
    bool Renormalize(const sparam::ComplexVector& impedances) override;
    uint32_t GetMemorySize() const override;

    // ---- impedance vectors -------------------------------------------------------------------
    // Zvi computed once from Zpi and Zpv when absent (kept and then written).
    const sparam::ComplexVector* GetZvi() const;
    const sparam::ComplexVector* GetZpi() const { return m_Zpi.get(); }
    const sparam::ComplexVector* GetZpv() const { return m_Zpv.get(); }
    // Copy-or-take rules of SetSMatrix (null deletes).
    void SetZpi(sparam::ComplexVector* v, bool copy = true);
    void SetZpv(sparam::ComplexVector* v, bool copy = true);
    void SetZvi(sparam::ComplexVector* v, bool copy = true);

    // ---- terminal matrices -------------------------------------------------------------------
    const sparam::ComplexMatrix* GetTerminalTMatrix() const { return m_TMatrix.get(); }
    const sparam::ComplexMatrix* GetTerminalPMatrix() const { return m_PMatrix.get(); }
    const sparam::ComplexMatrix* GetTerminalRMatrix() const { return m_RMatrix.get(); }
    const sparam::ComplexMatrix* GetTerminalGammaMatrix() const { return m_TerminalGammaMatrix.get(); }
    // Null deletes. Otherwise ignored unless the matrix has n rows; assigned into the member
    // when present, else copied (copy true) or taken (copy false; an ignored matrix is then
    // deleted).
    void SetTerminalTMatrix(sparam::ComplexMatrix* m, bool copy = true);
    void SetTerminalPMatrix(sparam::ComplexMatrix* m, bool copy = true);
    void SetTerminalRMatrix(sparam::ComplexMatrix* m, bool copy = true);
    void SetTerminalGammaMatrix(sparam::ComplexMatrix* m, bool copy = true);
    bool IsConvertedFromUnmatchedTerminalMatrices() const { return m_ConvertedFromUnmatchedTerminalMatrices; }

    // Matches T and P once (R stored, S := (R^-1)^T S R^T, flag set) and rebuilds G. Nothing
    // without T; a point needing P or Gamma that lacks them is left unchanged. With
    // "USE_STANDARD_MODES" set, P := R^T S (R^-1)^T.
    void ConvertFromUnmatchedTerminalMatrices();
    // Derivative point (R and Gamma hold dR and dGamma): G := (d(R Gamma R^-1))^T at the
    // owner's nominal point (product rule). Nothing without T or a nominal point with R.
    void ComputeTerminalGammaDerivative();

    // ---- terminal computations ---------------------------------------------------------------
    // Z = 1/2 T (I + S)(I - S)^-1 T^T, Y = Z^-1. False on size mismatch or a singular system.
    bool ComputeYZFromS(const sparam::ComplexMatrix& S, sparam::ComplexMatrix& Y, sparam::ComplexMatrix& Z,
                        const sparam::ComplexMatrix& T) const;
    bool ComputeTerminalYZFromS(const sparam::ComplexMatrix& S, sparam::ComplexMatrix& Y,
                                sparam::ComplexMatrix& Z) const;
    // W = (T^H)^-1 P^H. False without T and P or when T is singular.
    bool ComputeTerminalCurrentTransform(sparam::ComplexMatrix& W) const;
    // v = T (a + S a). False (v unchanged) without T, P, S or on size mismatch.
    bool ComputeTerminalVoltages(const sparam::ComplexVector& a, sparam::ComplexVector& v);
    // Modal incident waves of terminal voltages: T^-1 v without S, else 1/2 (Vm + y Vm) with
    // Vm = T^-1 v and y = (I + S)^-1 (I - S). False (a unchanged) without T and P, on size
    // mismatch or a singular system.
    bool ComputeIncidentWaves(const sparam::ComplexVector& v, sparam::ComplexVector& a);
    // Terminals with z exactly 0 are driven (v given), the others loaded by z; v of the
    // loaded terminals from the terminal Y of S. False (v unchanged) when none or all are
    // driven, on size mismatch or a singular system.
    bool ComputeLoadedTerminalVoltages(const sparam::ComplexVector& z, const sparam::ComplexMatrix& S,
                                       sparam::ComplexVector& v) const;
    // True when sigma_min / sigma_max of T is below the threshold (equal is not), when the
    // decomposition fails or T is singular. Without T: assertion "m_TMatrix" and true.
    bool IsTerminalTMatrixIllConditioned(double threshold) const;

    // Q = V diag(exp(d_i l_i)) V^-1 with V, l the eigen-decomposition of G's port blocks
    // (the owner's ports and post-processing order). distances: one per entry. False without
    // G, on size mismatch or when the owner's ports do not cover the entries.
    bool ComputeDeembedTransform(const TNT::Vector<double>& distances, sparam::ComplexMatrix& Q) const;
    // S' = Q S Q with the point's S.
    bool ComputeDeembeddedSMatrix(const TNT::Vector<double>& distances, sparam::ComplexMatrix& out) const;

    // ---- terminal data point -----------------------------------------------------------------
    // An attached terminal point first, then the one held by this point. Otherwise null unless
    // create: a product terminal point (CQuexTerminalData) built from this point replaces what
    // was held and is kept. A point without T but with a usable modal terminal transform gets
    // the modal terminal view instead.
    CNetworkTerminalData* GetTerminalData(bool create) override;
    // A view built from T (a product terminal point) is never rewritten through the modal
    // terminal transform; a view made through that transform is refreshed as the base does.
    void RefreshTerminalData() override;
    // As GetTerminalData, but a new terminal point of a point with T is built with the
    // renormalisation impedances and the setup's differential pairs (none without a setup).
    CNetworkTerminalData* GetTerminalDataForPostprocessing(const CNetworkPostprocSetup* terminalSetup,
                                                           const sparam::ComplexVector& renormImpedances,
                                                           bool create);

private:
    IQuexModalDataOwner* Owner() const;

    sparam::DeepCopyPtr<sparam::ComplexVector> m_Zpi;
    sparam::DeepCopyPtr<sparam::ComplexVector> m_Zpv;
    sparam::DeepCopyPtr<sparam::ComplexMatrix> m_TMatrix;
    sparam::DeepCopyPtr<sparam::ComplexMatrix> m_PMatrix;
    sparam::DeepCopyPtr<sparam::ComplexMatrix> m_RMatrix;
    sparam::DeepCopyPtr<sparam::ComplexMatrix> m_TerminalGammaMatrix;
    bool m_ConvertedFromUnmatchedTerminalMatrices = false;
    mutable sparam::DeepCopyPtr<sparam::ComplexVector> m_Zvi; // computed on first request
    // The matched P while "USE_STANDARD_MODES" shows another P: this one is written.
    sparam::DeepCopyPtr<sparam::ComplexMatrix> m_PersistedPMatrix;
};
