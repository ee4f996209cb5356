#pragma once
// The product's modal network solution: product modal points (CQuexModalData) over frequency,
// the port and mode layout, the characteristic impedance that serves as port impedance, a
// post-processing order of the matrix entries (with its inverse, handed to the points'
// lumped-port calibration), a local post-processing setup carried with the solution, and the
// modal keys it adds to the "SolutionData" block.
//
// Post-processed points: the setup first sets each point's port impedances
// (ApplyPortCharImpedances), then the point is de-embedded and renormalised to the setup's
// renormalisation impedances, and lumped ports are calibrated.

#include "sparamlib/NetworkModalSolution.h"
#include "sparamlib/QuexModalData.h"

#include <memory>
#include <vector>

class CQuexModalSolution : public CNetworkModalSolution, public IQuexModalDataOwner
{
public:
    CQuexModalSolution();
    CQuexModalSolution(const std::vector<AString>& portNames, const std::vector<int>& numberOfModes,
                       const std::vector<AString>& portTerminals = {});
    CQuexModalSolution(const CQuexModalSolution& other);
    CQuexModalSolution& operator=(const CQuexModalSolution& other);
    ~CQuexModalSolution() override;

    // ---- block ------------------------------------------------------------------------------
    // ReadModalBlock with all data kinds and no re-ordering.
    io::ReadError Read(const io::CBlock& block) override;
    // The modal solution's keys, then "ModalData", "LastSolvedFreq", "IeEnergyError",
    // "PreferredImpedance", "LocalPostprocessing" and "PostprocOrder".
    bool WriteData(io::CBlock& block, bool includeInterpolated) const override;
    // Reads the block; with a port order (new port i = stored port order[i]) and an entry
    // order (likewise for entries) the points and the port layout are re-ordered.
    virtual io::ReadError ReadModalBlock(const io::CBlock& block, int dataKinds,
                                         const std::vector<int>* portOrder,
                                         const std::vector<int>* entryOrder);

    // ---- solution class ---------------------------------------------------------------------
    CNetworkDataSolution* Clone() const override;
    bool IsQuexModalSolution() const override { return true; }
    bool Accept(CNetworkSolutionVisitor& visitor) override;

    // ---- points -----------------------------------------------------------------------------
    // The stored or interpolated point (never interpolating a "DiscreteSweep" solution),
    // post-processed by the setup when it asks for any post-processing (copy cached on the point).
    CNetworkData* GetPostprocessedData(double frequency, double tolerance, bool interpolate,
                                       bool raw) override;
    // Every solved point de-embedded by its own Deembed; true whatever the points report.
    bool Deembed(const TNT::Vector<double>& distances, bool lossless, bool includeInterpolated) override;
    // Stores the impedances as explicit values of the setup (created when absent); true.
    bool SetRenormImpedances(const sparam::ComplexVector& impedances, bool includeInterpolated) override;
    // The base calibration with the inverse post-processing order as the points' entry order.
    void CalibrateLumpedPorts(double frequency, CNetworkData* point, const CNetworkPostprocSetup* setup,
                              const std::vector<int>& portModes, int numPorts) override;
    CNetworkData* CreateData(const CNetworkData* source) override;
    CNetworkData* CreateData(double frequency) override;
    CNetworkData* CreateData() override;

    // ---- IQuexModalDataOwner ----------------------------------------------------------------
    int GetPreferredImpedance() const override { return m_PreferredImpedance; }
    const std::vector<int>* GetPostprocOrder() const override { return m_PostprocOrder.get(); }
    const std::vector<int>* GetPostprocOrderInverse() const override { return m_InversePostprocOrder.get(); }

    // ---- layout -----------------------------------------------------------------------------
    // The port name of a matrix entry (also into portName) and the 0-based mode index within it.
    virtual AString GetEntryPortAndMode(int index, AString& portName, int& modeIndex) const;
    // Rebuilds the entries from ports and modes and names them ("PortName", terminal names,
    // "ModalEntryName" = "<port>:<mode>").
    void NameMatrixEntries();
    // M'(i, j) = M(p[i], p[j]) for S, P, T and G; R rows only; Zpi, Zpv and Gamma (only
    // without T) v'[i] = v[p[i]]. An order of the wrong size or with bad indices is ignored.
    static void PermuteDataPoint(CQuexModalData& point, const std::vector<int>& order);

    // ---- settings ---------------------------------------------------------------------------
    bool IsModalData() const { return m_ModalData; }
    void SetModalData(bool modal) { m_ModalData = modal; }
    void SetPreferredImpedance(int code) { m_PreferredImpedance = code; }
    double GetLastSolvedFreq() const { return m_LastSolvedFreq; }
    void SetLastSolvedFreq(double f) { m_LastSolvedFreq = f; }
    double GetIeEnergyError() const { return m_IeEnergyError; }
    void SetIeEnergyError(double e) { m_IeEnergyError = e; }
    const CNetworkPostprocSetup* GetLocalPostprocessing() const { return m_LocalPostprocessing.get(); }
    // A copy (none for null).
    void SetLocalPostprocessing(const CNetworkPostprocSetup* setup);
    // Sets the order (a permutation of the n entries, else ignored) and builds its inverse.
    bool SetPostprocOrder(const std::vector<int>& order);

protected:
    // How a point read from the block is brought to its matched terminal form; derivative
    // solutions override it (ComputeTerminalGammaDerivative).
    virtual void ConvertPointAfterRead(CQuexModalData& point)
    {
        point.ConvertFromUnmatchedTerminalMatrices();
    }
    void BuildInverseOrder();

    int m_PreferredImpedance = kQuantityZpi;
    double m_LastSolvedFreq = 0.0;
    std::unique_ptr<std::vector<int>> m_PostprocOrder;
    std::unique_ptr<std::vector<int>> m_InversePostprocOrder;
    bool m_ModalData = true;
    std::unique_ptr<CNetworkPostprocSetup> m_LocalPostprocessing;
    double m_IeEnergyError = 0.0;
};
