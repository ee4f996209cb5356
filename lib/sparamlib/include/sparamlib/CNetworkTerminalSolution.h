#pragma once
// The network solution in terminal form: terminal data points over frequency, the ports of the
// design with the number of terminals of each and the terminal names, the block structure that
// every point's port-impedance and propagation matrices share (one block per port), and
// post-processing on demand: a requested point is copied, de-embedded, converted to
// differential pairs, renormalised and calibrated, and the copy is cached on the point until
// the setup changes.

#include "sparamlib/CNetworkDataSolution.h"
#include "sparamlib/CNetworkTerminalData.h"
#include "sparamlib/CTerminalPortMatrix.h"

#include <memory>
#include <vector>

class CNetworkTerminalSolution : public CNetworkDataSolution
{
public:
    CNetworkTerminalSolution();
    // One terminal per port.
    explicit CNetworkTerminalSolution(const std::vector<AString>& portNames);
    CNetworkTerminalSolution(const std::vector<AString>& portNames, const std::vector<int>& terminalsPerPort,
                             const std::vector<AString>& terminalNames);
    // Adopts the entries and derives the ports from them.
    explicit CNetworkTerminalSolution(const std::vector<CNetworkMatrixEntry*>& entries);
    CNetworkTerminalSolution(const CNetworkTerminalSolution& other);
    CNetworkTerminalSolution& operator=(const CNetworkTerminalSolution& other);
    ~CNetworkTerminalSolution() override;

    // ---- block ------------------------------------------------------------------------------
    // The base keys, then "MultiTerminal", "PortNames", "PortModes", "PortTerminals".
    bool WriteData(io::CBlock& block, bool includeInterpolated) const override;
    // The base's result (or the "Postprocessing" sub-block's); the ports follow the entries read.
    io::ReadError Read(const io::CBlock& block) override;

    // ---- ports and entries ------------------------------------------------------------------
    CNetworkDataSolution* Clone() const override;
    int GetNumPorts() const override { return static_cast<int>(m_PortNames.size()); }
    int GetNumModes(unsigned port) const override;
    int GetPortModes(std::vector<int>& out) const override;
    // The entry whose terminal entry name equals name exactly.
    CNetworkMatrixEntry* FindMatrixEntry(const AString& name) const override;
    AString GetMatrixEntryName(unsigned index) const override;
    void OnMatrixEntriesChanged() override;
    void BuildMatrixEntries() override;
    virtual bool IsMultiTerminal() const { return m_MultiTerminal; }
    // Builds the shared structure when none is held and points every terminal point's port
    // matrices at it.
    virtual void AttachTerminalPortMatrix();
    // The shared block structure (built from the ports and entries on first need).
    TerminalBlockStructurePtr GetTerminalPortMatrix();
    const std::vector<AString>& GetPortNames() const { return m_PortNames; }
    const std::vector<AString>& GetPortTerminals() const { return m_PortTerminals; }
    const std::vector<int>& GetTerminalsPerPort() const { return m_NumberOfModes; }

    // ---- points -----------------------------------------------------------------------------
    // The stored (or interpolated) point, post-processed into a cached copy when the setup asks
    // for de-embedding, differential pairs, renormalisation or lumped-port calibration.
    CNetworkData* GetPostprocessedData(double frequency, double tolerance, bool interpolate,
                                       bool raw) override;
    CNetworkData* GetTerminalData(double frequency, double tolerance, bool interpolate) override;
    bool Accept(CNetworkSolutionVisitor& visitor) override;
    CNetworkData* Interpolate(double frequency, CInterpolateVisitor& visitor,
                              bool allowOutsideRange) override;
    CNetworkData* EvaluateStateSpace(const double& frequency, CInterpolateVisitor& visitor) override;
    CNetworkData* CreateData(const CNetworkData* source) override;
    CNetworkData* CreateData(double frequency) override;
    CNetworkData* CreateData() override;
    CNetworkData* CopyData(const CNetworkData* point) override { return CreateData(point); }

    // ---- post-processing setup --------------------------------------------------------------
    using CNetworkDataSolution::SetPostprocSetup;
    void SetPostprocSetup(const CNetworkPostprocSetup* setup) override;
    void UpdatePostprocessing(const RenormList& renormImpedances,
                              const DeembedList& deembedDistances) override;
    void ClearPostprocessing() override;
    CNetworkPostprocSetup* GetPostprocSetup() const override { return m_PostprocSetup.get(); }
    void ClearPostprocessedData() override;

protected:
    // The setup asks for work on a terminal point.
    static bool NeedsTerminalPostprocessing(const CNetworkPostprocSetup& setup);
    // A post-processed copy of point (owned by the caller).
    std::unique_ptr<CNetworkTerminalData> MakePostprocessedCopy(CNetworkTerminalData& point,
                                                                double frequency);

    std::vector<AString> m_PortNames;
    std::vector<int> m_NumberOfModes;
    std::vector<AString> m_PortTerminals;
    bool m_MultiTerminal = false;
    std::unique_ptr<CNetworkPostprocSetup> m_PostprocSetup;
    TerminalBlockStructurePtr m_TerminalPortMatrix;
};
