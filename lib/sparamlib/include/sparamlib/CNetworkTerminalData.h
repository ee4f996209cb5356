#pragma once
// One frequency point of network data in terminal form: beside S, Y and Z it holds the
// reference (port) impedances and the propagation constants of the terminals as block-diagonal
// terminal-to-port matrices (one block per port). S, Y and Z are converted into one another
// with the block-wise normalisation
//     y = Zo^1/2 Y Zo^1/2,  z = Zo^-1/2 Z Zo^-1/2,  S = (I + y)^-1 (I - y) = (z + I)^-1 (z - I),
// unit reference impedance without a port impedance matrix. A modal point builds one of these
// as its terminal view (CNetworkModalData::GetTerminalData).

#include "sparamlib/CNetworkData.h"
#include "sparamlib/CTerminalPortMatrix.h"
#include "sparamlib/DeepCopyPtr.h"

class CNetworkModalData;
class CQuexDifferentialPair;

class CNetworkTerminalData : public CNetworkData
{
public:
    CNetworkTerminalData();
    // An empty point (no matrices) of the owner at the frequency.
    CNetworkTerminalData(CNetworkDataSolution* solution, double frequency);
    // Deep copy (owner included); the post-processed copy is not carried over.
    CNetworkTerminalData(const CNetworkTerminalData& other);
    CNetworkTerminalData& operator=(const CNetworkTerminalData& other);
    ~CNetworkTerminalData() override;
    // A deep copy of the same class (the modal point that holds a terminal point copies it
    // through this).
    virtual CNetworkTerminalData* CloneTerminalData() const { return new CNetworkTerminalData(*this); }

    // ---- block -----------------------------------------------------------------------------
    // Base items, then "PortImpedance" and "Gamma" (terminal-to-port sub-blocks) and
    // "Transform" (complex matrix item), each when present.
    bool WriteBlock(io::CBlock& block) const override;
    // 0, or 1 when "PortImpedance" or "Transform" cannot be read (that member dropped); an
    // unreadable "Gamma" is only dropped. A full n x n matrix is accepted for the two port
    // matrices and split into blocks by the owner's entries.
    io::ReadError Read(const io::CBlock& block) override;

    // ---- matrices on request ---------------------------------------------------------------
    // Computed from another matrix of the point with the block-wise normalisation; a singular
    // system or missing input stores nothing and answers null.
    sparam::ComplexMatrix* GetSMatrix(bool compute = false) override;
    sparam::ComplexMatrix* GetYMatrix(bool compute = false) override;
    sparam::ComplexMatrix* GetZMatrix(bool compute = false) override;

    // 1, 2, 4, 32 as the base; 0x800, 0x1000, 0x2000 as 1, 2, 4; 8 and 0x4000 the port
    // impedance matrix element; 16 and 0x8000 the propagation matrix element (0 across
    // ports or when the matrix is absent); 0 for other kinds or matrix size < 1.
    sparam::Complex GetElement(const NetworkQuantityKind& kind, int row, int col) override;
    // 1, 2, 4, 32 as the base; 8 / 16 set an element of the port impedance / propagation
    // matrix, made on the owner's structure when absent (false across ports or without one).
    bool SetElement(const NetworkQuantityKind& kind, const sparam::Complex& value, int row, int col) override;

    bool Accept(CNetworkDataVisitor& visitor) override { return visitor.VisitTerminalData(*this); }
    // The post-processed copy when there is one, else this point.
    CNetworkData* GetPostprocessedPoint() override
    {
        return m_PostprocessedData ? m_PostprocessedData.get() : this;
    }
    uint32_t GetMemorySize() const override;

    // ---- post-processing -------------------------------------------------------------------
    // New reference impedances, one per entry (|z| <= 1e-10 keeps an entry): the block of each
    // changed entry becomes diagonal with z on the diagonal; S is recomputed from Y. False,
    // changing nothing, without Y (or a way to compute it) or on a size mismatch.
    bool Renormalize(const sparam::ComplexVector& impedances) override;
    // S := E S E with E the block-wise exponential of the propagation matrix, each port block
    // scaled by the distance of its first entry (real parts dropped when lossless). Present Y
    // and Z are recomputed from the new S. False, changing nothing, without S, the
    // propagation matrix or on a size mismatch.
    [[nodiscard]] virtual bool DeembedWithGamma(const TNT::Vector<double>& distances, bool lossless);
    // S_ij := S_ij q_i q_j with q_i = exp(j 2 pi f d_i) (one delay per entry, seconds); present Y
    // and Z are recomputed from the new S. False, changing nothing, without S or on a size
    // mismatch.
    bool ShiftPhases(const TNT::Vector<double>& delays) override;
    // The port impedance takes the in-block entries of the full matrix Z0; S is recomputed from
    // Y. False, changing nothing, without Y or on a size mismatch.
    [[nodiscard]] virtual bool RenormalizeToMatrix(const sparam::ComplexMatrix& impedances);
    // Removes the series impedance of each flagged lumped port's feed from Z and rebuilds Y and
    // S with the new reference impedances (0 keeps an entry's). True at frequency 0 (nothing
    // to remove); false, changing nothing, when no port is flagged, a flagged port lacks its
    // matrix, sizes do not match or a system is singular.
    bool CalibrateLumpedPorts(int portCount, const std::vector<int>& modesPerPort,
                              const std::vector<bool>& portsToCalibrate,
                              const std::vector<const sparam::ComplexMatrix*>& portMatrices,
                              const sparam::ComplexVector& referenceImpedances,
                              const std::vector<int>* entryIndex) override;
    // Mixed-mode admittance: per pair (p, q) row/column p becomes the differential quantity and
    // q the common one; only Y is kept. False, changing nothing, without Y or when a pair's
    // indices are not two distinct entries.
    [[nodiscard]] bool ConvertToDifferentialPairs(const std::vector<const CQuexDifferentialPair*>& pairs);
    // The full port-impedance matrix with each pair's block replaced by its common (at p) and
    // differential (at q) impedances from the pair's 2 x 2 eigen-decomposition. False without a
    // structured port impedance, for a pair across two multi-terminal ports or a failed
    // decomposition.
    [[nodiscard]] bool
    ComputeDifferentialPairImpedances(const std::vector<const CQuexDifferentialPair*>& pairs,
                                      sparam::ComplexMatrix& out) const;

    // ---- members ---------------------------------------------------------------------------
    // Copy-or-take rules of SetSMatrix (null deletes).
    void SetGammaMatrix(CTerminalPortMatrix* m, bool copy = true);
    void SetPortImpedanceMatrix(CTerminalPortMatrix* m, bool copy = true);
    const CTerminalPortMatrix* GetGammaMatrix() const { return m_Gamma.get(); }
    const CTerminalPortMatrix* GetPortImpedanceMatrix() const { return m_PortImpedance.get(); }
    // Full-matrix setters: null deletes; the port impedance is created on the owner's block
    // structure when absent (only for an owner that is a terminal solution), an absent gamma
    // stays absent; then the in-block entries of m are taken.
    void SetPortImpedanceFromMatrix(const sparam::ComplexMatrix* m);
    void SetGammaFromMatrix(const sparam::ComplexMatrix* m);
    // Element setters of the importers: the matrix is created on the owner's block structure
    // when absent (only for an owner that is a terminal solution). False, nothing stored,
    // outside 0 .. n-1, across ports or without a matrix.
    [[nodiscard]] bool SetGammaElement(int row, int col, const sparam::Complex& value);
    [[nodiscard]] bool SetPortImpedanceElement(int row, int col, const sparam::Complex& value);
    // Points both port matrices at the structure; a matrix laid out differently is rebuilt on
    // it from its full form (entries outside the new blocks dropped).
    void AttachPortMatrixStructure(const TerminalBlockStructurePtr& structure);
    // The modal-to-terminal transform the point was built with (copied; null deletes).
    void SetTransform(const sparam::ComplexMatrix* T);
    const sparam::ComplexMatrix* GetTransform() const { return m_Transform.get(); }

    // The modal point this point stands for: the one that built it, else an owned copy.
    virtual CNetworkModalData* GetModalData() const;
    void SetSourceModalData(CNetworkModalData* modal) { m_SourceModalData = modal; }
    void SetPostprocessedData(CNetworkTerminalData* data);
    virtual double GetTerminalInterpolationError() const { return m_TerminalInterpolationError; }
    virtual void SetTerminalInterpolationError(double e) { m_TerminalInterpolationError = e; }

    // The block structure of the owner's entries grouped by port (ports in order of first
    // appearance); a diagonal structure of n entries without an owner's entries.
    static TerminalBlockStructurePtr MakeOwnerStructure(const CNetworkDataSolution* solution, int n);

protected:
    // A zero matrix on the owner's shared structure; null when the owner is no terminal solution.
    CTerminalPortMatrix* NewOwnerPortMatrix() const;
    // After S changed: the Y and Z that were present are recomputed from it (kept as stored).
    void RecomputeImmittancesFromS();
    // Port impedance matrix usable for the normalisation of n x n matrices.
    const CTerminalPortMatrix* NormalisingImpedance(int n) const;

    sparam::DeepCopyPtr<CNetworkModalData> m_OwnedModalData;
    sparam::DetachedPtr<CNetworkTerminalData> m_PostprocessedData; // never carried by copies
    CNetworkModalData* m_SourceModalData = nullptr;
    sparam::DeepCopyPtr<CTerminalPortMatrix> m_Gamma;
    sparam::DeepCopyPtr<CTerminalPortMatrix> m_PortImpedance;
    double m_TerminalInterpolationError = 0.0;
    sparam::DeepCopyPtr<sparam::ComplexMatrix> m_Transform;
};
