#pragma once
// The product's terminal data point: one frequency of a multi-terminal result expressed per
// terminal instead of per mode. It is built from a product modal point (its base point), whose
// terminal T and P matrices it copies; from them it forms
//     the port impedance     Zo = 1/2 T T^T (in-block elements only, one block per port),
//     the terminal Z and Y   Z = 1/2 T (I + S')(I - S')^-1 T^T,  Y = Z^-1,
// with S' the base point's S de-embedded by the owner's post-processing setup, and an S
// renormalised to per-terminal reference impedances z (0: the terminal keeps its own
// impedance). With Zr the port impedance where every referenced terminal i is replaced by a
// lone z_i on the diagonal and R its square root (diagonal when every terminal is referenced),
//     G = R Y R,  S = (I - G)(I + G)^-1.
// Differential pairs change T before that (entry p of a pair carries the difference, q the
// mean of the two terminal voltages). T and P are written next to the point's S, Y and Z; the
// port impedance is not written. The point never de-embeds itself through a gamma matrix and
// never recomputes itself when its base point changes.

#include "sparamlib/CNetworkTerminalData.h"
#include "sparamlib/CQuexDifferentialPair.h"

#include <vector>

class CQuexModalData;

class CQuexTerminalData : public CNetworkTerminalData
{
public:
    // No owner, no base point, no T or P.
    CQuexTerminalData();
    // From a product modal point. With a T matrix: T and P copied, every terminal referenced
    // to 50 ohm. Without one: a copy of the base point's S when no port of the owner has more
    // than one mode, nothing otherwise. A null base point is reported ("baseData != 0").
    explicit CQuexTerminalData(CQuexModalData* baseData);
    // From a product modal point with one reference impedance per entry (0 keeps the entry's
    // own impedance) and differential pairs applied to T first. A null base point or one
    // without T or P is reported.
    CQuexTerminalData(CQuexModalData* baseData, const sparam::ComplexVector& referenceImpedances,
                      const std::vector<const CQuexDifferentialPair*>& pairs);
    CQuexTerminalData(const CQuexTerminalData& other);
    CQuexTerminalData& operator=(const CQuexTerminalData& other);
    ~CQuexTerminalData() override;
    CNetworkTerminalData* CloneTerminalData() const override { return new CQuexTerminalData(*this); }

    // ---- block ---------------------------------------------------------------------------------
    // "Frequency", "DataType", "SMatrix", "YMatrix", "ZMatrix" (as every data point), then
    // "TMatrix" and "PMatrix" when present. Port impedance, gamma and transform are not written.
    bool WriteBlock(io::CBlock& block) const override;
    // The data point's keys, then "TMatrix" and "PMatrix" (owner with n >= 1 only). A base
    // status other than 0 or 1 is returned at once; an unreadable T or P is dropped and the
    // status is 1.
    io::ReadError Read(const io::CBlock& block) override;

    // ---- matrices ------------------------------------------------------------------------------
    // S is never computed.
    sparam::ComplexMatrix* GetSMatrix(bool compute = false) override;
    // Computed (terminal point's block-wise normalisation) only when asked, S is present and
    // the base point's S has no all-zero column (no check without a base point).
    sparam::ComplexMatrix* GetYMatrix(bool compute = false) override;
    sparam::ComplexMatrix* GetZMatrix(bool compute = false) override;

    // ---- element access ------------------------------------------------------------------------
    // 1, 2, 4, 32 as a data point; 8 the port impedance element (0 across ports); 512 / 1024 the
    // T / P element; 0x200000 the base point's extra matrix element. 0 otherwise or when n < 1.
    sparam::Complex GetElement(const NetworkQuantityKind& kind, int row, int col) override;
    // 1, 2, 4 as a data point; 8 into the port impedance (made from the owner's block
    // structure when absent), true; 512 / 1024 into T / P (n x n zeros when absent), true.
    // False for other kinds or when n < 1.
    bool SetElement(const NetworkQuantityKind& kind, const sparam::Complex& value, int row, int col) override;

    bool Accept(CNetworkDataVisitor& visitor) override { return visitor.VisitQuexTerminalData(*this); }
    uint32_t GetMemorySize() const override;

    // ---- post-processing -----------------------------------------------------------------------
    // Always false: de-embedding is applied to the modal S before the terminal conversion.
    bool DeembedWithGamma(const TNT::Vector<double>& distances, bool lossless) override;
    // S re-referenced from the diagonal references o to z (one each per entry). Y and Z stored
    // in the point are left alone. False without S or when a length does not match S.
    virtual bool RenormalizeS(const sparam::ComplexVector& oldReferences,
                              const sparam::ComplexVector& newReferences);

    // ---- T and P -------------------------------------------------------------------------------
    const sparam::ComplexMatrix* GetTMatrix() const { return m_TMatrix.get(); }
    const sparam::ComplexMatrix* GetPMatrix() const { return m_PMatrix.get(); }
    // Null deletes. A matrix whose row count differs from n is ignored (and deleted when it was
    // handed over, copy false). A present member keeps its identity and takes the values;
    // otherwise a copy is stored (copy true) or the matrix is adopted (copy false).
    void SetTMatrix(sparam::ComplexMatrix* m, bool copy);
    void SetPMatrix(sparam::ComplexMatrix* m, bool copy);
    // The base point as a product modal point; null without one or for another class.
    CQuexModalData* GetBaseModalData() const;

    // ---- conversions ---------------------------------------------------------------------------
    // T := D^-1 T with D the identity changed at each pair (p, q): D(p,p) = 0.5, D(p,q) = 1,
    // D(q,p) = -0.5, D(q,q) = 1 (later pairs overwrite). Pairs with indices outside 0 .. n - 1
    // or p == q are skipped; T stays when D is singular or T is not n x n.
    void ApplyDifferentialPairs(int n, const std::vector<const CQuexDifferentialPair*>& pairs);
    // Port impedance, Y, Z and S of this point from the base point and this point's T, with
    // one reference impedance per entry (missing entries count as 0).
    void ComputeFromModalData(CQuexModalData& baseData, const sparam::ComplexVector& referenceImpedances);
    // Y := diag(1/sqrt r) (I + S)^-1 (I - S) diag(1/sqrt r), Z := diag(sqrt r) (I - S)^-1 (I + S)
    // diag(sqrt r). False without S ("m_SMatrix != 0" reported) or when r does not fit S.
    bool ComputeYFromS(const sparam::ComplexVector& references);
    bool ComputeZFromS(const sparam::ComplexVector& references);
    // Y := A (I + S)^-1 (I - S) B^-1 (work := B^-1); Z := B (I - S)^-1 (I + S) A^-1
    // (work := A^-1). False, nothing changed, when A or B is not square of S's size.
    bool ComputeYFromTransforms(const sparam::ComplexMatrix& A, const sparam::ComplexMatrix& S,
                                const sparam::ComplexMatrix& B, sparam::ComplexMatrix& work);
    bool ComputeZFromTransforms(const sparam::ComplexMatrix& A, const sparam::ComplexMatrix& S,
                                const sparam::ComplexMatrix& B, sparam::ComplexMatrix& work);
    // M := (T^H)^-1 P^H for this point's T and P (solved as a linear system). False without T
    // and P of equal size.
    bool ComputeMismatchMatrix(sparam::ComplexMatrix& M) const;
    // Zc := T ((T^H)^-1 P^H)^-1. False when T and P are not square of one size.
    static bool ComputeCharacteristicImpedance(const sparam::ComplexMatrix& T, const sparam::ComplexMatrix& P,
                                               sparam::ComplexMatrix& Zc);
    // The port impedance's in-block elements := Z0 work, work := R^-1 (R given) or the inverse
    // of the mismatch matrix. Only with an owner; false when the sizes do not fit n.
    bool SetPortImpedanceFromModal(const sparam::ComplexMatrix& Z0, int n, const sparam::ComplexMatrix* R,
                                   sparam::ComplexMatrix& work);
    // With n the rows of B: A' = diag(v) A, work := (C + A')^-1 (C - A'),
    // K := (work + B)(work B + I)^-1, Rm := diag(1/sqrt v) C + diag(sqrt v) A, work := Rm K,
    // S := work Rm^-1. False, nothing changed, when the sizes do not fit.
    bool ComputeSFromMatrixPair(const sparam::ComplexMatrix& A, const sparam::ComplexMatrix& B,
                                const sparam::ComplexMatrix& C, const sparam::ComplexVector& v,
                                sparam::ComplexMatrix& work);

private:
    void InitFromBase(CQuexModalData* baseData);
    // The port impedance matrix, made over the owner's block structure when absent.
    CTerminalPortMatrix& EnsurePortImpedance(int n);

    sparam::DeepCopyPtr<sparam::ComplexMatrix> m_TMatrix;
    sparam::DeepCopyPtr<sparam::ComplexMatrix> m_PMatrix;
};
