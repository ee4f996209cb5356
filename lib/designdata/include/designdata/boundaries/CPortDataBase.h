#pragma once
// CPortDataBase: the data record the port kinds share (wave port 3, lumped port 4, Floquet
// port 21). In a "DrivenModal" design a port is described by its modes (PortModeData: an
// integration line, the characteristic-impedance word, a renormalisation impedance and an
// alignment group), in every other solution type by its terminals (CQxPortBase). It adds
// line-mode alignment, de-embedding, the reporter filter and the time profile of transient
// solutions, and fills the solver-side port data.
//
// Block keys after the port base's: by kind "UseLineModeAlignment" (older "PolarizeEField",
// "UseLineAlignment"), "DoDeembed", "DeembedDist"; reading a wave port also takes the older
// port-wide renormalisation ("DoRenorm"/"RenormValue" in modal designs, "RenormImp" otherwise)
// as the default of its modes or terminals; then "Modes" (modal) or the terminals, then
// "ShowReporterFilter" and "ReporterFilter(b, b, ...)". The "Modes" block holds one sub-block
// "Mode<n>" per mode: "ModeNum", "UseIntLine", with a line "IntLine" ("Start", "End"),
// "CharImp" and "AlignmentGroup", and "RenormImp" when it is not zero. A mode sub-block whose
// "ModeNum" is missing or outside 1 .. GetNumModes is skipped; a malformed mode list or
// terminal list is a read error of the record.
//
// Without a manager (or design-data manager) a record answers as in a "DrivenModal" design,
// the design kind a new design has.

#include "designdata/boundaries/CQxPortBase.h"
#include "designdata/boundaries/IPortExcitationData.h"
#include "designdata/sweeps/CTimeProfile.h"

#include <vector>

class CSolverPortData;
class CQuexPortLocationData;

// One mode of a port.
struct PortModeData
{
    bool UseIntLine = false;
    CGeometryPosition IntLineStart;
    CGeometryPosition IntLineEnd;
    AString CharImp = "Zpi";
    Value RenormImp{0.0, Units::kDefaultResistance};
    int AlignmentGroup = 0;

    // CharImp, UseIntLine and RenormImp; with a line also the line and the alignment group.
    bool operator==(const PortModeData& other) const;
};

class CPortDataBase : public CQxPortBase, public IPortExcitationData
{
public:
    // The most modes a port keeps (counts from blocks are bounded by it).
    static constexpr int kMaxModes = 1000;

    CPortDataBase();
    ~CPortDataBase() override = default;

    io::ReadError DoDataExchange(io::CBlock& block, bool reading) override;
    // Modal: the same alignment flag and modes (in any order); terminal designs: the terminal
    // lists; both: renormalisation and de-embedding. A record of another kind is not equal.
    bool IsEqual(const CBoundData& other) const override;
    bool DiffersForSolve(const CBoundData& other) const override;
    void UpdateGeometryPositions() override;
    [[nodiscard]] bool CheckGeometryPositions(bool checkOnly) override;
    [[nodiscard]] bool ValidateForModel(const VariableValues* variation, bool post) override;
    void SetDefaults() override;
    void GetValues(std::vector<Value*>& values) override;
    bool HasModes() const override { return true; }
    [[nodiscard]] int ReadTerminals(io::CBlock& block) override;
    bool IsWavePort() const override { return GetBoundaryType() == boundarykind::kWavePort; }
    bool GetModeIntLine(int mode, CPos3D& start, CPos3D& end) const override;
    const CTimeProfile* GetTimeProfile() const override { return &m_TimeProfile; }

    [[nodiscard]] virtual bool ValidateNumModes() = 0;
    [[nodiscard]] virtual bool ValidateModes(const VariableValues* variation);
    [[nodiscard]] virtual bool ValidateIntLine(const CPos3D& start, const CPos3D& end,
                                               const VariableValues* variation, bool post) const;
    // Modes in a modal design, terminals otherwise (the kind's rule); never above kMaxModes.
    virtual int GetNumModes() const = 0;
    // Modal: one mode entry per mode; otherwise one terminal entry per terminal record.
    virtual void FillSolverPortData(CSolverPortData& portData) const;

    // --- IPortExcitationData
    int GetExcitationCount() const override { return GetNumModes(); }
    bool IsDrivenModal() const override;
    id::ID GetTerminalID(int index) const override;
    AString GetTerminalName(int index) const override { return CQxPortBase::GetTerminalName(index); }
    bool ModeUsesIntLine(int index) const override;

    int GetSolutionType() const;
    bool IsTransientDesign() const;
    int GetNumActiveSources() const;
    bool IsSourceActive(int i) const;
    // Both points at the origin, then evaluated when i < GetNumModes and (the mode has a line
    // or definedOnly is false); false when an end cannot be evaluated.
    [[nodiscard]] bool GetModeIntLine(int i, CPos3D& start, CPos3D& end, const VariableValues* variation,
                                      bool si, bool definedOnly) const;
    bool IsModeRenormalized(int i) const;
    Value GetModeRenormImpedance(int i) const;
    void SetModeRenormImpedance(int i, const Value& value);
    bool IsRenormalized() const;
    [[nodiscard]] bool ValidateRenormImpedance(const Value& value) const;
    [[nodiscard]] bool ValidateDeembed() const;
    // Grows the modes to GetNumModes (bounded by kMaxModes); never shrinks them.
    void EnsureModeCount();
    Value GetDeembedDist() const { return m_DeembedDist; }
    AString GetModeCharImp(int i) const;
    [[nodiscard]] bool ComputePortLocation(const VariableValues* variation,
                                           CQuexPortLocationData& locations) const;

    const std::vector<PortModeData>& GetModes() const { return m_Modes; }
    std::vector<PortModeData>& GetModes() { return m_Modes; }
    CTimeProfile& EditTimeProfile() { return m_TimeProfile; }
    bool GetUseLineModeAlignment() const { return m_UseLineModeAlignment; }
    void SetUseLineModeAlignment(bool on) { m_UseLineModeAlignment = on; }
    bool GetDoDeembed() const { return m_DoDeembed; }
    void SetDeembed(bool on, const Value& distance)
    {
        m_DoDeembed = on;
        m_DeembedDist = distance;
    }

protected:
    CPortDataBase(const CPortDataBase&) = default;
    CPortDataBase& operator=(const CPortDataBase&) = default;
    void CopyPortDataFrom(const CPortDataBase& other);
    // Reads the "Modes" block (see the file comment); negative for a malformed list.
    [[nodiscard]] int ReadModes(io::CBlock& block, const Value& defaultRenorm);
    void WriteModes(io::CBlock& block) const;
    void PostBoundaryMessage(MessageSeverity severity, const MessageCode& code) const;
    void ResetModeLine(PortModeData& mode);
    [[nodiscard]] bool ValidateAlignmentGroups(const VariableValues* variation);

    CTimeProfile m_TimeProfile{Units::kVolt};
    bool m_UseLineModeAlignment = false;
    bool m_DoDeembed = false;
    Value m_DeembedDist{0.0, Units::kDefaultLength};
    std::vector<PortModeData> m_Modes{1};
    bool m_ShowReporterFilter = false;
    std::vector<bool> m_ReporterFilter;
    // The port-wide renormalisation read from an older block: the default of modes/terminals.
    Value m_DefaultRenorm{0.0, Units::kDefaultResistance};
};
