#pragma once
// How a network solution's raw data are post-processed before they are reported or exported:
// renormalisation and de-embedding of the matrix entries, the characteristic impedance each
// entry takes as its port impedance, differential pairs, modal or terminal presentation,
// extrapolation to DC and lumped-port calibration. Every network solution owns at most one
// setup and persists it as a sub-block of its own block.
//
// Matrix entries are numbered from 0 port by port, and within a port mode by mode; Modes[p]
// entries belong to port p.

#include "basekit/AString.h"
#include "basekit/io/CBlock.h"
#include "sparamlib/CQuexDifferentialPair.h"
#include "sparamlib/ComplexMatrixFunctions.h"

#include <memory>
#include <utility>
#include <vector>

class CNetworkData;

class CNetworkPostprocSetup
{
public:
    using ComplexVectorPtr = std::unique_ptr<sparam::ComplexVector>;
    using RealVectorPtr = std::unique_ptr<TNT::Vector<double>>;

    // Characteristic-impedance choices (network quantity codes).
    static constexpr int kZpi = 64;
    static constexpr int kZvi = 128;
    static constexpr int kZpv = 256;
    // Bound on the port and entry counts taken from a block (vectors of that size are made).
    static constexpr int kMaxEntries = 1 << 16;

    CNetworkPostprocSetup() = default;
    // One element per port: the number of entries of that port.
    explicit CNetworkPostprocSetup(std::vector<int> entriesPerPort);
    CNetworkPostprocSetup(const CNetworkPostprocSetup& other);
    CNetworkPostprocSetup& operator=(const CNetworkPostprocSetup& other) { return Assign(other); }
    virtual ~CNetworkPostprocSetup();

    // Copies everything but ExplicitImpedFlags and RenormToPortImpeds.
    virtual CNetworkPostprocSetup& Assign(const CNetworkPostprocSetup& other);
    // Compares the persisted configuration (not Modes, Impeds, Dists, RenormImpeds, Names,
    // ExplicitImpedFlags, RenormToPortImpeds).
    virtual bool IsEqual(const CNetworkPostprocSetup& other) const;
    // Appends the setup's items; false when a differential pair failed to write.
    virtual bool Write(io::CBlock& block) const;
    // 0 success; -1 a required item is missing, a count is out of range or the block reports an
    // error; or the failing status of a differential pair. Nothing is rolled back.
    virtual int Read(const io::CBlock& block);

    // ---- queries ---------------------------------------------------------------------------
    bool NeedsRenormalization() const;
    bool NeedsDeembedding() const;
    // Dists when present, else DefaultDists, else null; the setup keeps ownership.
    const TNT::Vector<double>* GetDeembedDistances() const;
    bool HasExplicitRenormOrDeembed() const;
    bool IsRenormalizedToPortImpedance(int entry) const;
    bool HasPortsToCalibrate() const;
    bool HasPostprocessing() const;

    // ---- edits -----------------------------------------------------------------------------
    void Reset();
    void ClearExplicitRenormAndDeembed();
    void ClearDefaultRenormalization();
    void ClearDefaultDeembedding();
    void ClearPortCalibration();
    void RenormalizeAllEntries();
    // Returns the previous value; a change drops RenormImpeds.
    bool SetRenormToPortImpeds(bool value);
    // Deletes the own pairs and takes over the given ones (the list is emptied).
    void AdoptDiffPairs(std::vector<CQuexDifferentialPair*>& pairs);

    // ---- applying the setup to points -------------------------------------------------------
    // Product modal points only: each entry's port impedance becomes its explicit impedance,
    // 0 (terminal setup, entry not renormalised) or the chosen characteristic impedance
    // (PortCharImpeds) scaled by ImpedMultiplier; entries not renormalised write it back as
    // their renormalisation impedance. A missing Zpi/Zpv/Zvi vector on the point stops the walk
    // at that entry. Choice 0 without DefaultImpeds gives 0.
    void ApplyPortCharImpedances(CNetworkData& point);
    // RenormImpeds, built on the first call from DefaultImpeds (else zeros), non-zero Impeds
    // and, with RenormToPortImpeds, PortImpeds. The setup keeps ownership.
    const sparam::ComplexVector& GetRenormImpedances() const;
    // Replaces the explicit values of one design variation; out-of-range indices are
    // reported and skipped.
    void SetExplicitRenormAndDeembed(const std::vector<std::pair<int, sparam::Complex>>& impedances,
                                     const std::vector<std::pair<int, double>>& distances);
    bool HasSameExplicitRenormAndDeembed(const CNetworkPostprocSetup& other) const;
    // Vectors of a length other than mMatrixSize are reported and not stored.
    void SetDefaultRenormAndDeembed(bool isModal, const sparam::ComplexVector* impedances,
                                    const TNT::Vector<double>* distances);
    // Non-zero entries of v replace those of DefaultImpeds (when present).
    void MergeDefaultImpeds(const sparam::ComplexVector& v);
    // Pair entries of Impeds (else DefaultImpeds) take their PortImpeds values; all pairs go.
    void DissolveDiffPairs();
    // New element k = old element order[k]; orders with a wrong length or an index out of
    // range are reported and leave the setup unchanged.
    void ReorderEntries(const std::vector<int>& portOrder, const std::vector<int>& entryOrder);

    // ---- access ----------------------------------------------------------------------------
    int GetMatrixSize() const { return mMatrixSize; }
    std::vector<AString>& GetNames() { return Names; }
    const std::vector<AString>& GetNames() const { return Names; }
    // The pairs in order, for the point operations that take them.
    std::vector<const CQuexDifferentialPair*> GetDiffPairs() const;
    const std::vector<std::unique_ptr<CQuexDifferentialPair>>& DiffPairList() const { return DiffPairs; }
    // Appends a copy of pair.
    void AddDiffPair(const CQuexDifferentialPair& pair);

    // Members named after their block keys.
    int NumPorts = 0;
    int mMatrixSize = 0;
    bool IsModal = true;
    bool DoRenorm = false;
    bool DoDeembed = false;
    bool UseZpiOnly = true;
    ComplexVectorPtr PortImpeds;
    ComplexVectorPtr DefaultImpeds;
    ComplexVectorPtr Impeds;
    mutable ComplexVectorPtr RenormImpeds; // not persisted; a cache of GetRenormImpedances
    RealVectorPtr DefaultDists;
    RealVectorPtr Dists;
    bool LosslessDeembed = true;
    std::vector<int> Modes;
    std::vector<bool> DoPortRenorm;
    std::vector<bool> ExplicitImpedFlags; // not persisted
    std::vector<int> PortCharImpeds;
    double ImpedMultiplier = 1.0;
    std::vector<AString> Names; // not persisted
    bool ExtrapToDC = false;
    unsigned char RenormToPortImpeds = 0; // not persisted
    std::vector<double> PortLengths;
    std::vector<double> PortWidths;
    std::vector<bool> CalibratePorts;

private:
    std::vector<std::unique_ptr<CQuexDifferentialPair>> DiffPairs;
};
