#pragma once
// The data point of a modal network solution: each matrix entry (a mode of a port) has a port
// (reference) impedance and a propagation constant. S, Y and Z are computed from one another
// on request with the reference impedances split symmetrically between rows and columns and
// no complex conjugates (R = diag(sqrt Zo)):
//     y = R Y R,  z = R^-1 Z R^-1,  S = (I + y)^-1 (I - y) = (z + I)^-1 (z - I).
// A computation that meets a singular system fails: nothing is stored and the getter answers
// null. The post-processing operations (de-embedding, phase shift, renormalisation, lumped
// port calibration) change the point in place.

#include "sparamlib/CNetworkData.h"
#include "sparamlib/CQuexDifferentialPair.h"

#include <vector>

class CNetworkTerminalData;

class CNetworkModalData : public CNetworkData
{
public:
    CNetworkModalData();
    CNetworkModalData(CNetworkDataSolution* solution, double frequency);
    CNetworkModalData(const CNetworkModalData& other);
    CNetworkModalData& operator=(const CNetworkModalData& other);
    ~CNetworkModalData() override;

    io::ReadError Read(const io::CBlock& block) override;
    bool WriteBlock(io::CBlock& block) const override;

    sparam::ComplexMatrix* GetSMatrix(bool compute = false) override;
    sparam::ComplexMatrix* GetYMatrix(bool compute = false) override;
    sparam::ComplexMatrix* GetZMatrix(bool compute = false) override;

    bool SetElement(const NetworkQuantityKind& kind, const sparam::Complex& value, int row, int col) override;
    bool SetVectorElement(const NetworkQuantityKind& kind, const sparam::Complex& value, int index) override;
    sparam::Complex GetElement(const NetworkQuantityKind& kind, int row, int col) override;
    sparam::Complex GetVectorElement(const NetworkQuantityKind& kind, int index) override;

    // S_ij *= e_i e_j with e_i = exp(d_i gamma_i [k0 when scaleByWaveNumber]) (real part of the
    // exponent dropped when lossless). Y and Z, when present, are recomputed from the new S and
    // kept as stored. False, changing nothing, without S or Gamma or when the distances fit
    // neither the entries nor (multi-mode solutions) the ports.
    bool Deembed(const TNT::Vector<double>& distances, bool lossless, bool scaleByWaveNumber) override;
    // S_ij *= e_i e_j with e_i = exp(i 2 pi f t_i); Y and Z as for Deembed.
    bool ShiftPhases(const TNT::Vector<double>& delays) override;
    // New port impedances (|z| <= 1e-10 keeps an entry's impedance); S is recomputed from Y and
    // kept as stored. Nothing changes when it fails.
    bool Renormalize(const sparam::ComplexVector& impedances) override;
    // Removes each flagged lumped port's feed series impedance from Z and renormalises S to
    // referenceImpedances (0 entries keep the port impedance). Computed on copies: on failure
    // the point is unchanged.
    bool CalibrateLumpedPorts(int portCount, const std::vector<int>& modesPerPort,
                              const std::vector<bool>& portsToCalibrate,
                              const std::vector<const sparam::ComplexMatrix*>& portMatrices,
                              const sparam::ComplexVector& referenceImpedances,
                              const std::vector<int>* entryIndex) override;

    bool Accept(CNetworkDataVisitor& visitor) override { return visitor.VisitModalData(*this); }
    CNetworkData* GetPostprocessedPoint() override;
    uint32_t GetMemorySize() const override;

    // ---- modal quantities ---------------------------------------------------------------
    virtual const sparam::ComplexVector* GetPortImpedance() const { return m_PortImpedance.get(); }
    const sparam::ComplexVector* GetGammaVector() const { return m_Gamma.get(); }
    const sparam::ComplexMatrix* GetTerminalTransform() const { return m_TerminalTransform.get(); }
    // Copy-or-take rules of SetSMatrix.
    void SetPortImpedanceVector(sparam::ComplexVector* v, bool copy = true);
    void SetGammaVector(sparam::ComplexVector* v, bool copy = true);
    // Element stores creating the n-element zero vector; out of range: nothing.
    void SetPortImpedance(int index, const sparam::Complex& value);
    void SetGamma(int index, const sparam::Complex& value);
    void SetTerminalTransform(const sparam::ComplexMatrix& T);

    // out := T M T^-1 when T is present; nothing otherwise (or when T is singular).
    void ConvertToTerminal(const sparam::ComplexMatrix& M, sparam::ComplexMatrix* out) const;
    // out_i := (T diag(v) T^-1)_ii; zeros without T.
    void ConvertVectorToTerminal(const sparam::ComplexVector& v, sparam::ComplexVector& out) const;

    // The terminal view of the point: an attached point (not owned) when set; else the owned
    // one, built on the first request with create true from T (null without T): propagation
    // and impedance port matrices T diag(Gamma) T^-1 and T diag(Zo) T^-1 (block-diagonal per
    // port of the owner), S = T S T^-1 and a copy of T. Matrices computed later on this point
    // are carried over; post-processing that changes this point refreshes the view in place.
    virtual CNetworkTerminalData* GetTerminalData(bool create);
    void AttachTerminalData(CNetworkTerminalData* data) { m_AttachedTerminalData = data; }
    // The owned terminal-point slot: what it holds (may be null), and replacing it (the old
    // point is deleted, the new one, which may be null, is adopted with this point as its
    // source).
    CNetworkTerminalData* GetTerminalDataSlot() const { return m_TerminalData.get(); }
    void SetTerminalDataSlot(CNetworkTerminalData* data);

    // The post-processed copy (owned), attached by the owning solution.
    void SetPostprocessedData(CNetworkData* data);

    // Per-port values expanded to the n entries into out: as they are when there are n; one
    // per port of a multi-mode modal owner, each repeated for the port's modes. False otherwise.
    template <class T> bool ExpandPortValues(const T* values, int count, int n, std::vector<T>& out) const;

protected:
    // Brings the owned terminal view up to date after this point changed: port matrices from
    // Gamma and Zo, and S, Y, Z from those present here (the others dropped there). Virtual:
    // a product point whose view is built from its terminal T matrix refreshes that view its
    // own way instead of through the modal terminal transform.
    virtual void RefreshTerminalData();
    // After S changed in place: the Y and Z that were present are recomputed from the new S
    // (both dropped first, so that neither comes from the other's stale values) and kept as
    // stored, or with the derived flags they had when keepDerivedFlags; then the terminal view
    // is refreshed.
    void RecomputeImmittancesFromS(bool keepDerivedFlags);
    // The owned view's S, Y or Z := T M T^-1 (nothing without a view or an invertible T).
    void CarryToTerminal(const sparam::ComplexMatrix* M, NetworkQuantityKind kind);

    // The owned terminal view is cloned for each copy of the point (it stands for its point).
    sparam::DetachedPtr<CNetworkTerminalData> m_TerminalData;
    CNetworkTerminalData* m_AttachedTerminalData = nullptr;
    sparam::DetachedPtr<CNetworkData> m_PostprocessedData; // never carried by copies
    sparam::DeepCopyPtr<sparam::ComplexVector> m_Gamma;
    sparam::DeepCopyPtr<sparam::ComplexVector> m_PortImpedance;
    sparam::DeepCopyPtr<sparam::ComplexMatrix> m_TerminalTransform;

private:
    // The owned terminal view := a clone of other's standing for this point (none without one).
    void CloneTerminalDataFrom(const CNetworkModalData& other);
    // Multiplies S by diag(e) on both sides and recomputes Y and Z that were present.
    void ScaleScatteringAndRefresh(const std::vector<sparam::Complex>& e);
};

// Mixed-mode conversion of the differential pairs: Y' = B Y A (entry p of a pair becomes its
// differential mode, q its common mode); the point keeps Y' (stored) and drops S and Z.
// False, changing nothing, when no Y can be obtained or a pair's indices are invalid.
bool ApplyDifferentialPairs(CNetworkData& data, const std::vector<const CQuexDifferentialPair*>& pairs);

namespace sparam
{
// The conversions of the modal point on plain matrices (n x n, zo of n): false on a
// singular system or size mismatch, out unchanged then.
bool ConvertSToY(const ComplexMatrix& S, const ComplexVector& zo, ComplexMatrix& Y);
bool ConvertSToZ(const ComplexMatrix& S, const ComplexVector& zo, ComplexMatrix& Z);
bool ConvertYToS(const ComplexMatrix& Y, const ComplexVector& zo, ComplexMatrix& S);
bool ConvertZToS(const ComplexMatrix& Z, const ComplexVector& zo, ComplexMatrix& S);
// Y = Z^-1 (and Z = Y^-1).
bool InvertImmittance(const ComplexMatrix& M, ComplexMatrix& inverse);
} // namespace sparam
