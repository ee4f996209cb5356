#pragma once
// The network solution of a driven modal design: ports carrying one or more modes, the matrix
// entries laid out port by port and mode by mode, a private copy of the post-processing setup
// and post-processed points made on request and cached on the stored points, with the cache
// bounded by the recorded memory of the points handed out.

#include "sparamlib/CNetworkDataSolution.h"
#include "sparamlib/CNetworkModalData.h"
#include "sparamlib/CTerminalPortMatrix.h"

#include <map>
#include <memory>
#include <vector>

class CNetworkModalSolution : public CNetworkDataSolution
{
public:
    // Recorded point data (kilobytes) above which post-processed points are discarded.
    static constexpr int kPostprocMemoryLimitKB = 51200;

    // Frequencies nearly equal (relative and absolute tolerance 1e-5 of the larger magnitude)
    // share one memory record.
    struct TolerantLess
    {
        bool operator()(double a, double b) const;
    };

    CNetworkModalSolution();
    CNetworkModalSolution(const std::vector<AString>& portNames, const std::vector<int>& numberOfModes);
    CNetworkModalSolution(const std::vector<AString>& portNames, const std::vector<int>& numberOfModes,
                          const std::vector<AString>& portTerminals);
    // Adopts the entries and derives the port layout from them.
    explicit CNetworkModalSolution(const std::vector<CNetworkMatrixEntry*>& entries);
    // Copies of the entries; the port layout is derived from them.
    explicit CNetworkModalSolution(const std::vector<CNetworkMatrixEntry>& entries);
    CNetworkModalSolution(const CNetworkModalSolution& other);
    CNetworkModalSolution& operator=(const CNetworkModalSolution& other);
    ~CNetworkModalSolution() override;

    io::ReadError Read(const io::CBlock& block) override;
    bool WriteData(io::CBlock& block, bool includeInterpolated) const override;

    CNetworkDataSolution* Clone() const override;
    int GetNumPorts() const override { return static_cast<int>(m_PortNames.size()); }
    int GetNumModes(unsigned port) const override;
    AString GetMatrixEntryName(unsigned index) const override;
    CNetworkData* GetPostprocessedData(double frequency, double tolerance, bool interpolate,
                                       bool raw) override;
    CNetworkData* GetTerminalData(double frequency, double tolerance, bool interpolate) override;
    bool Accept(CNetworkSolutionVisitor& visitor) override;
    CNetworkData* Interpolate(double frequency, CInterpolateVisitor& visitor,
                              bool allowOutsideRange) override;
    bool SetRenormImpedances(const sparam::ComplexVector& impedances, bool includeInterpolated) override;
    using CNetworkDataSolution::SetPostprocSetup;
    void SetPostprocSetup(const CNetworkPostprocSetup* setup) override;
    void UpdatePostprocessing(const RenormList& renormImpedances,
                              const DeembedList& deembedDistances) override;
    void ClearPostprocessing() override;
    CNetworkPostprocSetup* GetPostprocSetup() const override { return m_PostprocSetup.get(); }
    void ClearPostprocessedData() override;
    CNetworkData* CopyData(const CNetworkData* from) override { return CreateData(from); }
    void RecordMemoryUse(double frequency) override;
    int GetPortModes(std::vector<int>& out) const override;
    CNetworkData* EvaluateStateSpace(const double& frequency, CInterpolateVisitor& visitor) override;
    CNetworkData* CreateData(const CNetworkData* from) override;
    CNetworkData* CreateData(double frequency) override;
    CNetworkData* CreateData() override;
    void OnMatrixEntriesChanged() override;
    void BuildMatrixEntries() override;

    virtual const AString& GetPortName(int portIndex) const;
    virtual bool HasMultiModePorts() const { return m_HasMultiModePorts; }
    virtual int GetNumPortNames() const { return static_cast<int>(m_PortNames.size()); }
    virtual int GetPortNames(std::vector<AString>& out) const;
    virtual int GetPortTerminals(std::vector<AString>& out) const;
    virtual int GetDataMemoryKB(double frequency) const;
    virtual void FlushPostprocessedData(double frequency);

    // The block structure of the terminal matrices of this solution's points (one block per
    // port, listing the entries of that port), built from the port layout on the first call and
    // shared from then on; a later change of the layout does not rebuild it.
    TerminalBlockStructurePtr GetTerminalPortMatrix();
    // Replaces the shared structure (null: built again on the next request).
    void SetTerminalPortMatrix(TerminalBlockStructurePtr structure)
    {
        m_TerminalPortMatrix = std::move(structure);
    }

    bool IsDataMemoryOverLimit(double frequency) const;
    int GetNumModesOfPort(const AString& portName) const;
    bool IsHigherOrderMode() const { return m_HigherOrderMode; }
    void SetHigherOrderMode(bool on) { m_HigherOrderMode = on; }
    int GetDataMemoryTotalKB() const { return m_DataMemoryTotal; }

protected:
    // A de-embedded, pair-converted and renormalised copy of point for a modal-form setup.
    CNetworkData* MakeModalCopy(CNetworkModalData& point, const CNetworkPostprocSetup& setup);
    template <class Visit> CNetworkData* FillNewPoint(double frequency, Visit visit, bool markInterpolated);

    bool m_HigherOrderMode = false;
    bool m_HasMultiModePorts = false;
    std::unique_ptr<CNetworkPostprocSetup> m_PostprocSetup;
    std::map<double, int, TolerantLess> m_DataMemory;
    int m_DataMemoryTotal = 0;
    std::vector<AString> m_PortNames;
    std::vector<int> m_NumberOfModes;
    std::vector<AString> m_PortTerminals;
    TerminalBlockStructurePtr m_TerminalPortMatrix;
};
