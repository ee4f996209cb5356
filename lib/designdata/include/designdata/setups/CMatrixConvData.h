#pragma once
// CMatrixConvData: per-element convergence limits of the network matrix (of a driven setup, or
// of an interpolating sweep's basis). Each CMatrixConvEntry keys one matrix element by row
// (port, mode, domain) and column (port, mode, domain) and holds a magnitude and a phase limit;
// or one of the three all-entries flags makes the first entries templates for every element,
// every diagonal or every off-diagonal element.
//
// Block (sub-block "ConvergenceMatrix" of a setup, "InterpolationBasisConvergence" of a sweep):
//   AllEntries=true MagMinThreshold=0.01
//   Entry(PortID1=3, ModeNum1=1, DomainID1=-1, PortID2=3, ModeNum2=1, DomainID2=-1,
//         MagLimit='0.02', PhaseLimit='1')
// In scripting the ports and domains go by name: Port1='P1', Domain1='' (and Port2, Domain2).
// Every function item of the block reads as an entry; a duplicate key replaces the earlier
// entry in its place. An item missing a port, mode or limit is dropped and recorded as kNotMade.
//
// Modes are 1-based. Ports and domains are resolved through the owner setup's manager
// services (IQuexSetupServices).

#include "basekit/id/ID.h"
#include "basekit/io/Streamio.h"
#include "basekit/msg/OrvaneMessage.h"
#include "basekit/value/Value.h"

#include <map>
#include <vector>

class CSolutionSweep;
class CSolveSetup;
class IOrvaneCommand;

class CMatrixConvEntry : public io::CStreamio_item_object
{
public:
    CMatrixConvEntry() = default;
    CMatrixConvEntry(int port1, int mode1, int domain1, int port2, int mode2, int domain2,
                     const FloatValue& magLimit, const FloatValue& phaseLimit);
    CMatrixConvEntry(const CMatrixConvEntry& other) = default;
    // Copies the keys, the limits and the scripting flag; not the setup.
    CMatrixConvEntry& operator=(const CMatrixConvEntry& other);
    ~CMatrixConvEntry() override = default;

    AString GetItemName() const override { return "Entry"; }
    io::CBlock_ptr<io::CBlock_item> BlockItem() const override;
    bool BlockItem(const io::CBlock_item& item) override;
    // Exchanges the entry with one function item; false when a port, mode or limit fails.
    [[nodiscard]] bool ExchangeItem(io::CBlock_item& item, bool reading);

    bool MatchesKey(int port1, int mode1, int domain1, int port2, int mode2, int domain2) const;
    bool IsEqual(const CMatrixConvEntry& other) const;
    bool IsDiagonal() const;
    FloatValue GetMagLimit() const { return mMagLimit; }
    FloatValue GetPhaseLimit() const { return mPhaseLimit; }

    int mPort1ID = id::invalidID;
    int mPort2ID = id::invalidID;
    int mMode1 = -1;
    int mMode2 = -1;
    int mDomain1ID = id::invalidID;
    int mDomain2ID = id::invalidID;
    FloatValue mMagLimit{Units::kNoUnits};
    FloatValue mPhaseLimit{Units::kNoUnits};
    // Set only for one exchange in scripting: names resolve through this setup's manager.
    const CSolveSetup* mSetup = nullptr;
    bool mUseNames = false;
};

// One row (or column) of the convergence matrix.
struct CMatrixConvPosition
{
    int portID = id::invalidID;
    int domainID = id::invalidID;
    int mode = 0;
    bool operator==(const CMatrixConvPosition&) const = default;
};

class CMatrixConvData : public virtual io::CStreamio_block_object
{
public:
    using EntryList = std::vector<CMatrixConvEntry>;

    // Owned by a sweep (block "InterpolationBasisConvergence") or by a setup ("ConvergenceMatrix").
    CMatrixConvData(CSolutionSweep* ownerSweep, int flag);
    CMatrixConvData(CSolveSetup* ownerSetup, int flag);
    ~CMatrixConvData() override = default;

    AString GetItemName() const override;
    [[nodiscard]] io::ReadError DoDataExchange(io::CBlock& block, bool reading) override;

    void CopyFrom(const CMatrixConvData& other);
    // Entry counts, flags, threshold and entries (in order) equal.
    bool IsEqual(const CMatrixConvData& other) const;
    bool operator==(const CMatrixConvData& other) const { return IsEqual(other); }

    // Keyed edits (key order: port1, mode1, domain1, port2, mode2, domain2).
    void AddEntry(const CMatrixConvEntry& entry, bool clearFlags);
    void RemoveEntry(int port1, int mode1, int domain1, int port2, int mode2, int domain2);
    void ClearEntries();
    EntryList::iterator FindEntry(int port1, int mode1, int domain1, int port2, int mode2, int domain2);
    EntryList::const_iterator FindEntry(int port1, int mode1, int domain1, int port2, int mode2,
                                        int domain2) const;
    int GetNumEntries() const { return static_cast<int>(mEntries.size()); }
    int GetEntryCount() const { return GetNumEntries(); }
    const EntryList& GetEntries() const { return mEntries; }

    // Limit test of one entry: a setup's data needs both limits > 0 (error 10046); a sweep's
    // data too, so that no limit <= 0 reaches the solver.
    [[nodiscard]] bool CheckLimits(double magnitude, double phase) const;
    // No entry and no flag: error 10047. Then CheckLimits on every entry.
    [[nodiscard]] bool Validate() const;
    [[nodiscard]] bool IsValid() const { return Validate(); }

    // Registers the owner for undo and records the setup (and sweep) as edited in command.
    void MarkEdited(IOrvaneCommand* command) const;
    // Port edits; true when an entry was removed (MarkEdited before each removal).
    bool RemovePortEntries(int portID, IOrvaneCommand* command);
    bool RemoveEntriesBeyondModes(int portID, int modeCount, IOrvaneCommand* command);
    // Removes every entry whose port references no longer name ports of the design.
    void PruneEntries();

    // Numbers the matrix rows over ports, domain instances and modes.
    void BuildIndexMap();
    // Drops the index; the next GetLimits numbers the matrix again.
    void InvalidateIndex()
    {
        mIndexMap.clear();
        mMatSize = 0;
    }
    int GetMatSize() const { return mMatSize; }
    const std::map<int, CMatrixConvPosition>& GetIndexMap() const { return mIndexMap; }
    // Limits of element (row, col): magnitude and phase; 0 and 0 when none applies.
    void GetLimits(int row, int col, double& magnitude, double& phase);

    bool mAllEntries = true;
    bool mAllDiagEntries = false;
    bool mAllOffDiagEntries = false;
    double mMagMinThreshold = 0.01;

private:
    template <class Pred> bool RemoveIf(Pred drop, IOrvaneCommand* command);
    void AddOwnerMessage(const MessageCode& code) const;

    EntryList mEntries;
    CSolveSetup* mParentSetup = nullptr;
    CSolutionSweep* mParentSweep = nullptr;
    int mMatSize = 0;
    std::map<int, CMatrixConvPosition> mIndexMap;
};
