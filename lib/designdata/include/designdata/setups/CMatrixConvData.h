#pragma once
// CMatrixConvData: which matrix entries drive a convergence test (of a setup, or of an
// interpolating sweep's basis). So far: the entries as port pairs, the three all-entries
// flags, validation of an empty selection and a block form of its own keys.

#include "basekit/io/Streamio.h"

#include <vector>

class CSolutionSweep;
class CSolveSetup;

struct CMatrixConvEntry
{
    int RowPort = -1;
    int RowMode = 0;
    int ColPort = -1;
    int ColMode = 0;
    bool operator==(const CMatrixConvEntry&) const = default;
};

class CMatrixConvData : public virtual io::CStreamio_block_object
{
public:
    // Owned by a sweep (block "InterpolationBasisConvergence") or by a setup ("ConvergenceMatrix").
    CMatrixConvData(CSolutionSweep* ownerSweep, int flag);
    CMatrixConvData(CSolveSetup* ownerSetup, int flag);
    ~CMatrixConvData() override = default;

    AString GetItemName() const override;
    [[nodiscard]] io::ReadError DoDataExchange(io::CBlock& block, bool reading) override;

    void CopyFrom(const CMatrixConvData& other);
    bool operator==(const CMatrixConvData& other) const;
    int GetEntryCount() const { return static_cast<int>(m_Entries.size()); }
    std::vector<CMatrixConvEntry>& GetEntries() { return m_Entries; }
    // Drops entries whose ports no longer exist; nothing to check against yet.
    void PruneEntries() {}
    // Without entries and without an all-entries flag: error ddmsg::kMatrixConvNoEntries, false.
    [[nodiscard]] bool IsValid() const;

    bool m_AllEntries = true;
    bool m_AllDiagEntries = false;
    bool m_AllOffDiagEntries = false;
    double m_MagMinLimit = 0.01;

private:
    CSolutionSweep* m_pOwnerSweep = nullptr;
    CSolveSetup* m_pOwnerSetup = nullptr;
    std::vector<CMatrixConvEntry> m_Entries;
};
