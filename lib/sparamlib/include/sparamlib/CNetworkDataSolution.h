#pragma once
// A network solution: the network data points of one solution over frequency (one per solved
// frequency, plus a cache of points made by interpolation or from a state-space model), the
// matrix entries naming the rows and columns of every matrix, the solution's type and
// provenance, an optional noise solution and an optional state-space model, and its persisted
// form, the "SolutionData" block.
//
// Abstract: the derived solutions (modal, terminal, product modal) supply their point classes,
// their post-processing setup and their port layout.
//
// Frequency lookup: tolerance exactly 0 asks for the stored key itself; any other tolerance t
// searches f +- max(t, f * 1e-9) and takes the lowest stored frequency inside the window.
//
// Port selection while reading: an owner that keeps only some ports of a stored solution sets
// the port index map (stored index -> kept index) before Read; the reader and the points'
// readers then keep only those ports.

#include "basekit/AString.h"
#include "basekit/io/CBlock.h"
#include "basekit/io/Streamio.h"
#include "sparamlib/CNetworkData.h"
#include "sparamlib/CNetworkMatrixEntry.h"
#include "sparamlib/CNetworkPostprocSetup.h"
#include "sparamlib/CNoiseDataSolution.h"
#include "sparamlib/CStateSpaceModel.h"
#include "sparamlib/ComplexMatrixFunctions.h"

#include <cstdint>
#include <map>
#include <memory>
#include <utility>
#include <vector>

class CInterpolateVisitor;
class CNetworkSolutionVisitor;

class CNetworkDataSolution : public io::CStreamio_block_object
{
public:
    enum SolutionType : int
    {
        kSolutionNone = 0,
        kAdaptive = 1,
        kDiscreteSweep = 2,
        kCircuitData = 3,
        kInterpolateNeville = 4,
        kQuexFastSweep = 5,
        kQuexInterpolatingSweep = 6,
        kStateSpaceFit = 7,
    };
    enum ObjectType : int
    {
        kObjectNone = 0,
        kObjectModal = 1,
        kObjectTerminal = 2,
        kObjectQuexModal = 3,
        kObjectQuexTerminal = 4,
    };
    static const std::vector<AString>& SolutionTypeNames();
    static const std::vector<AString>& ObjectTypeNames();

    // Bound on the matrix entries taken from a block: every data point read allocates
    // matrices of that size squared.
    static constexpr int kMaxMatrixEntries = 4096;

    using PointMap = std::map<double, std::unique_ptr<CNetworkData>>;
    using RenormList = std::vector<std::pair<int, sparam::Complex>>;
    using DeembedList = std::vector<std::pair<int, double>>;

    explicit CNetworkDataSolution(const AString& name = AString());
    // Adopts the entries (not copies) and numbers them by position.
    explicit CNetworkDataSolution(const std::vector<CNetworkMatrixEntry*>& entries);
    // Copies of the entries, numbered by position.
    explicit CNetworkDataSolution(const std::vector<CNetworkMatrixEntry>& entries);
    ~CNetworkDataSolution() override;

    // ---- block ------------------------------------------------------------------------------
    AString GetItemName() const override { return "SolutionData"; }
    // Reading: Read(block). Writing: WriteData(block, false) -> 0, or 1 when it failed.
    io::ReadError DoDataExchange(io::CBlock& block, bool reading) override;
    // 0 success, 1 success with a refused duplicate point, else the first failing part's error.
    io::ReadError Read(const io::CBlock& block) override;
    virtual bool WriteData(io::CBlock& block, bool includeInterpolated) const;

    // ---- solution class ---------------------------------------------------------------------
    virtual CNetworkDataSolution* Clone() const = 0;
    virtual CNetworkData* AddData(const CNetworkData* point);
    virtual CNetworkData* GetOrCreateData(double frequency);
    virtual bool RemoveData(double frequency);
    virtual bool IsQuexModalSolution() const { return false; }
    virtual bool HasUniformSweepGrid();
    virtual bool HasDiscreteSweepData();
    virtual void* GetOptionalData() const { return nullptr; }

    // ---- matrix entries ---------------------------------------------------------------------
    virtual unsigned GetMatrixSize() const;
    virtual int GetNumPorts() const { return static_cast<int>(GetMatrixSize()); }
    virtual int GetNumModes(unsigned) const { return 1; }
    virtual CNetworkMatrixEntry* FindMatrixEntry(const AString& name) const;
    virtual CNetworkMatrixEntry* GetMatrixEntry(unsigned index) const;
    virtual AString GetMatrixEntryName(unsigned index) const;

    // ---- points -----------------------------------------------------------------------------
    virtual CNetworkData* GetPostprocessedData(double frequency, double tolerance, bool interpolate,
                                               bool raw);
    virtual CNetworkData* GetTerminalData(double frequency, double tolerance, bool interpolate) = 0;
    virtual unsigned GetNumSolvedFrequencies() const;
    virtual int GetNumFrequencies() const;
    virtual void GetSolvedFrequencyRange(double& low, double& high) const;
    virtual unsigned GetFrequencies(std::vector<double>& list, bool includeInterpolated) const;
    virtual unsigned GetInterpolatedFrequencies(std::vector<double>& list) const;
    // True when the solution can produce points between its samples (types 4 to 7).
    virtual bool GetFrequencyRange(double& low, double& high) const;

    virtual bool Accept(CNetworkSolutionVisitor& visitor);
    virtual CNetworkData* Interpolate(double frequency, CInterpolateVisitor& visitor, bool allowOutsideRange);

    // ---- operations over all points (true when every point's operation succeeded) -----------
    virtual bool Deembed(const TNT::Vector<double>& distances, bool lossless, bool includeInterpolated);
    virtual bool DeembedLengths(const TNT::Vector<double>& lengths,
                                const TNT::Vector<double>& relativePermittivities, bool includeInterpolated);
    virtual bool ApplyPortDelays(const TNT::Vector<double>& delays, bool includeInterpolated);
    virtual bool SetRenormImpedances(const sparam::ComplexVector& impedances, bool includeInterpolated);

    // ---- post-processing --------------------------------------------------------------------
    // Stores a copy of setup (null removes the held one).
    virtual void SetPostprocSetup(const CNetworkPostprocSetup* setup) = 0;
    void SetPostprocSetup(std::unique_ptr<CNetworkPostprocSetup> setup) { SetPostprocSetup(setup.get()); }
    virtual void UpdatePostprocessing(const RenormList& renormImpedances,
                                      const DeembedList& deembedDistances) = 0;
    virtual void ClearPostprocessing() = 0;
    virtual CNetworkPostprocSetup* GetPostprocSetup() const = 0;
    virtual void ClearPostprocessedData() = 0;
    virtual CNetworkData* CopyData(const CNetworkData* point) = 0;
    virtual void RecordMemoryUse(double) {}
    virtual int GetPortModes(std::vector<int>& list) const = 0;
    // The state-space route of the lookup; null without a model or when the visitor fails.
    virtual CNetworkData* EvaluateStateSpace(const double& frequency, CInterpolateVisitor& visitor);
    // Lumped-port calibration of a post-processed point (here: nothing to calibrate).
    virtual void CalibrateLumpedPorts(double frequency, CNetworkData* point,
                                      const CNetworkPostprocSetup* setup, const std::vector<int>& portModes,
                                      int numPorts);

    // ---- point factories --------------------------------------------------------------------
    virtual CNetworkData* CreateData(const CNetworkData* source) = 0;
    virtual CNetworkData* CreateData(double frequency) = 0;
    virtual CNetworkData* CreateData() = 0;
    virtual void OnMatrixEntriesChanged() {}
    virtual void BuildMatrixEntries() {}

    // The 50-ohm scattering form (AdmittanceScatteringConversion.h) of every solved point's Y
    // (computed on request), in ascending frequency, with the frequencies. The forms are cached
    // per point and made again only when the point's Y changed, so repeated interpolation
    // requests convert each solved point once. False when a solved point is null or has no Y.
    [[nodiscard]] bool GetSolvedScattering50(std::vector<const sparam::ComplexMatrix*>& forms,
                                             std::vector<double>& frequencies);

    // DC values of terminal port data: for every entry the per-length series resistance
    // Re(gamma z) and shunt conductance Re(gamma / z) at the two lowest solved frequencies above
    // 0, extrapolated to 0 as even functions of frequency, floored at 2.5e-4 and 1e-7; impedance
    // (i, i) = sqrt(R / G) and gamma (i, i) = sqrt(R G), zero elsewhere. False, both outputs
    // untouched, with fewer than 3 solved points (4 when the lowest is at 0 Hz).
    [[nodiscard]] bool ExtrapolateTerminalDataToDC(sparam::ComplexMatrix& impedance,
                                                   sparam::ComplexMatrix& gamma);

    // ---- non-virtual ------------------------------------------------------------------------
    AString GetName() const { return m_Name; }
    void SetName(const AString& name) { m_Name = name; }
    int GetSolutionType() const { return m_SolutionType; }
    void SetSolutionType(int type) { m_SolutionType = type; }
    int GetObjectType() const { return m_ObjectType; }
    int GetAdaptivePass() const { return m_AdaptivePass; }
    void SetAdaptivePass(int pass) { m_AdaptivePass = pass; }
    double GetEnergyError() const { return m_EnergyError; }
    void SetEnergyError(double e) { m_EnergyError = e; }

    CNetworkMatrixEntry* FindMatchingEntry(const AString& name, int matrixIndex) const;
    CNetworkMatrixEntry* FindMatchingEntry(const AString& name) const { return FindMatchingEntry(name, 0); }
    void SetMatrixEntries(const std::vector<CNetworkMatrixEntry*>& entries, bool copy);
    // Appends a copy at the next matrix index.
    void AddMatrixEntry(const CNetworkMatrixEntry& entry);
    void ClearMatrixEntries();
    void ClearData();
    void ClearDataPoints();
    void ClearInterpolatedData();
    bool RemoveInterpolatedData(double frequency);
    // Takes ownership on success; false (caller keeps the point) when the frequency is solved.
    bool InsertData(CNetworkData* point);

    PointMap::const_iterator FrequencyMapBegin() const { return m_FrequencyMap.begin(); }
    PointMap::const_iterator FrequencyMapEnd() const { return m_FrequencyMap.end(); }
    PointMap::const_iterator InterpolatedMapBegin() const { return m_InterpolatedFrequencyMap.begin(); }
    PointMap::const_iterator InterpolatedMapEnd() const { return m_InterpolatedFrequencyMap.end(); }

    CNoiseDataSolution* GetNoiseSolution() const { return m_NoiseSolution.get(); }
    CNoiseDataSolution* CreateNoiseSolution();
    void SetNoiseSolution(const CNoiseDataSolution& noise);
    void DeleteNoiseSolution() { m_NoiseSolution.reset(); }
    CStateSpaceModel* GetStateSpaceModel() const { return m_StateSpaceModel.get(); }
    CStateSpaceModel* SetStateSpaceModel(const CStateSpaceModel& model);
    void DeleteStateSpaceModel() { m_StateSpaceModel.reset(); }

    // ---- port selection while reading --------------------------------------------------------
    void SetPortIndexMap(const std::map<int, int>& map) { m_PortIndexMap = map; }
    const std::map<int, int>& GetPortIndexMap() const { return m_PortIndexMap; }
    bool IsPortIndexKept(int index) const;
    int MapPortIndex(int index) const;
    void RemapMatrix(sparam::ComplexMatrix& matrix) const;
    // result receives the column selection of matrix (its previous matrix is deleted); unchanged
    // when matrix is smaller than the selection.
    void RemapMatrixColumns(const sparam::ComplexMatrix& matrix,
                            std::unique_ptr<sparam::ComplexMatrix>& result) const;
    void RemapVector(sparam::ComplexVector& vector) const;
    void SetNumPortsRead(int count) { m_NumPortsRead = count; }
    int GetNumPortsRead() const { return m_NumPortsRead; }

    // The same selection in the form the data points' readers ask for it: the stored entry
    // count (the ports read when a selection is set, else the matrix size), the kept index of
    // a stored entry (-1: dropped) and the reductions of stored matrices and vectors.
    void SetStoredEntryMapping(int storedSize, std::vector<int> storedToKept);
    int GetStoredMatrixSize() const;
    int GetKeptEntryIndex(int storedIndex) const;
    void ReduceStoredMatrix(sparam::ComplexMatrix& m) const;
    void ReduceStoredVector(sparam::ComplexVector& v) const;
    // The kept columns of a stored matrix (a copy of m when nothing is dropped).
    std::unique_ptr<sparam::ComplexMatrix> ReduceStoredColumns(const sparam::ComplexMatrix& m) const;

protected:
    CNetworkDataSolution(const CNetworkDataSolution& other);
    CNetworkDataSolution& operator=(const CNetworkDataSolution& other);

    // The visitor the lookup uses for a solution type (Neville, product range interpolation,
    // state-space evaluation); null when no visitor serves the type.
    virtual std::unique_ptr<CInterpolateVisitor> CreateLookupVisitor(int solutionType) const;
    // Lowest key of map inside [f - e, f + e], or end.
    static PointMap::const_iterator FindInWindow(const PointMap& map, double f, double e);
    // Reads the points of one sub-block; the first error (not 0 or 1) ends the read.
    io::ReadError ReadPoints(const io::CBlock& points, bool interpolated, bool& refused);
    void DropInterpolatedTwin(double frequency);

    AString m_Name;
    PointMap m_FrequencyMap;
    PointMap m_InterpolatedFrequencyMap;
    std::vector<std::unique_ptr<CNetworkMatrixEntry>> m_MatrixEntries;
    int m_SolutionType = kSolutionNone;
    int m_ObjectType = kObjectNone;
    int m_AdaptivePass = -1;
    double m_EnergyError = 0.0;
    std::unique_ptr<CNoiseDataSolution> m_NoiseSolution;
    std::unique_ptr<CStateSpaceModel> m_StateSpaceModel;
    std::map<int, int> m_PortIndexMap;
    int m_NumPortsRead = 0;

private:
    // The Y a cached 50-ohm form was made from, and the form.
    struct Scattering50
    {
        sparam::ComplexMatrix y;
        sparam::ComplexMatrix s;
    };
    std::map<const CNetworkData*, Scattering50> m_Scattering50;
};

// A new solution of the class named by the block's "ObjectType", read from the block; null
// when the type cannot be read, names no class built here ("None", "QuexTerminal") or the
// block does not read. Owned by the caller.
std::unique_ptr<CNetworkDataSolution> CreateNetworkSolution(const io::CBlock& block);

// The modal solution, which the modal data points ask for their port layout.
#include "sparamlib/CNetworkModalSolution.h"
