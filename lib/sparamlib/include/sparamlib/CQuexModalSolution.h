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
//
// An interpolating sweep keeps its interpolation basis (CQuexInterpolator) here: the frequency
// list is then the sweep's sample grid, points between the solved ones are interpolated, and
// below the lowest solved frequency the data is extrapolated towards DC by a low-order
// least-squares fit (real parts even, imaginary parts odd in frequency, so S is real at DC).
// Solutions whose data is shown in terminal form (ModalData false) hand out product terminal
// points built from their modal points.

#include "sparamlib/CNetworkModalSolution.h"
#include "sparamlib/CQuexModalData.h"

#include <memory>
#include <vector>

class CQuexInterpolator;
class CQuexTerminalData;

class CNetworkTerminalSolution;
namespace io
{
class CAbstract_istream;
class CAbstract_ostream;
} // namespace io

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
    // "PreferredImpedance", "InterpolationBasis", "LocalPostprocessing" and "PostprocOrder".
    bool WriteData(io::CBlock& block, bool includeInterpolated) const override;
    // Reads the block; with a port order (new port i = stored port order[i]) and an entry
    // order (likewise for entries) the points and the port layout are re-ordered. A basis read
    // from "InterpolationBasis" is refilled from the solved points for the kinds of the mask.
    virtual io::ReadError ReadModalBlock(const io::CBlock& block, int dataKinds,
                                         const std::vector<int>* portOrder,
                                         const std::vector<int>* entryOrder);

    // ---- the field solver's result stream -------------------------------------------------
    // The stream holds one "Soln" block (this solution's modal block) and then one "freq" block
    // per newly solved frequency: the point's keys and the interpolation keys below.
    struct StreamPointKeys
    {
        bool forceSubrangeSplit = false;
        bool updateInterpProperties = false;
        int maxBasisSize = 0;      // written with updateInterpProperties only
        double errorTolerance = 0; // likewise
        int numSamples = 0;        // likewise
    };
    // Writers of the stream (doubles at round-trip precision); false when the stream failed.
    [[nodiscard]] bool WriteStreamSolution(io::CAbstract_ostream& stream) const;
    [[nodiscard]] static bool WriteStreamPoint(io::CAbstract_ostream& stream, const CQuexModalData& point,
                                               const StreamPointKeys& keys);
    // Reads the stream into this freshly made solution: the "Soln" block as ReadModalBlock
    // reads it (a type "None" becomes "QuexInterpolatingSweep" with a basis, "DiscreteSweep"
    // without), the basis refilled for dataKinds, then every "freq" block merged into the
    // solved point of its frequency (or a new one) and added to the basis with its keys applied.
    // 0 on success; -2 when the stream ends inside a block or fails, or a point cannot be read
    // (the caller discards the partly read solution); else the status of the solution's or the
    // local post-processing's reader. derivativeData: the points' terminal gamma matrices are
    // derivatives and a new basis takes option B false.
    [[nodiscard]] int ReadFromStream(io::CAbstract_istream& stream, int dataKinds,
                                     const std::vector<int>* portOrder, const std::vector<int>* entryOrder,
                                     const std::vector<std::pair<int, int>>* convergenceEntries,
                                     bool derivativeData, bool convertTerminalMatrices);

    // ---- transmission-line model of a port ------------------------------------------------
    // A new two-port solution (owned by the caller) modelling a uniform line of the given
    // length with the cross-section of the port (name matched regardless of case): ends
    // "<port>_1" and "<port>_2", a "DiscreteSweep" with one point per frequency. Terminal form
    // (a CNetworkTerminalSolution from the terminal propagation matrix) when the solution has
    // port terminals, modal form (a CNetworkModalSolution from the modes' propagation constants
    // and port impedances) otherwise. Without reference impedances S is the line matrix B and
    // the port impedances are the line's; with them S is referred to them (same value at both
    // ends). storeYZ: the points also get the line's Y and Z. Null, with the reason in *why,
    // when a point cannot be had or is of the wrong kind, a reference impedance is 0, or the line
    // has no impedance matrix (I - B singular: zero length, lossless half-wave multiples).
    std::unique_ptr<CNetworkDataSolution> CreateTransmissionLineSolution(
        const AString& portName, double length, const std::vector<double>& frequencies,
        const std::vector<double>* referenceImpedances, bool storeYZ, AString* why = nullptr);

    // ---- solution class ---------------------------------------------------------------------
    CNetworkDataSolution* Clone() const override;
    bool IsQuexModalSolution() const override { return true; }
    bool Accept(CNetworkSolutionVisitor& visitor) override;

    // ---- points -----------------------------------------------------------------------------
    // The stored or interpolated point (never interpolating a "DiscreteSweep" solution),
    // post-processed by the setup when it asks for any post-processing (copy cached on the point).
    // Without a setup and with ModalData false, a modal point is presented as a product terminal
    // point (kept in its terminal slot). Below the lowest solved frequency of a solution with a
    // basis, the values come from the DC extrapolation.
    CNetworkData* GetPostprocessedData(double frequency, double tolerance, bool interpolate,
                                       bool raw) override;
    // The point in terminal form, null where no terminal view exists (several modes on a port
    // without a terminal setup or port terminals, no S matrix).
    CNetworkData* GetTerminalData(double frequency, double tolerance, bool interpolate) override;
    // Without a basis every solved point is de-embedded by its own Deembed (true whatever the
    // points report). With one, the sweep becomes discrete: the sample grid is interpolated,
    // de-embedded and becomes the solved data; the basis is dropped.
    bool Deembed(const TNT::Vector<double>& distances, bool lossless, bool includeInterpolated) override;
    // A new point filled by the visitor: the range visitor when there is a basis, else only a
    // "InterpolateNeville" solution or a "DiscreteSweep" one with the rational visitor.
    CNetworkData* Interpolate(double frequency, CInterpolateVisitor& visitor,
                              bool allowOutsideRange) override;
    // Sets the DC fit to be redone, then stores the copy.
    using CNetworkModalSolution::SetPostprocSetup;
    void SetPostprocSetup(const CNetworkPostprocSetup* setup) override;

    // ---- frequencies ------------------------------------------------------------------------
    // With a basis: the number of grid samples, else the number of solved frequencies.
    int GetNumFrequencies() const override;
    // With a basis and sweepGrid: the sample grid (from 0 with "ExtrapToDC"); else the solved
    // frequencies ascending. Appends; answers the new size.
    unsigned GetFrequencies(std::vector<double>& list, bool sweepGrid) const override;
    unsigned GetInterpolatedFrequencies(std::vector<double>& list) const override;
    // The basis band (from 0 with "ExtrapToDC"), else the solved range; true for the
    // interpolating solution types.
    bool GetFrequencyRange(double& low, double& high) const override;
    // A "DiscreteSweep" of at least 500 evenly spaced points (from any start) shown as one
    // matrix per frequency.
    bool HasUniformSweepGrid() override;
    // A "DiscreteSweep" of at least 20 points whose data is terminal.
    bool HasDiscreteSweepData() override;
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
    // The same naming for a terminal solution, after it rebuilt its entries from its ports.
    static void NameTerminalSolutionEntries(CNetworkTerminalSolution& solution);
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

    // ---- interpolation basis ----------------------------------------------------------------
    CQuexInterpolator* GetInterpolator() const { return m_Interpolator.get(); }
    // Adopts the basis (may be null) and makes this an interpolating sweep.
    void SetInterpolator(CQuexInterpolator* interpolator);
    // Refills a copied or freshly read basis from the solved points (all kinds); with an
    // empty sequence the solved frequencies give it first, and range errors are refreshed
    // when asked.
    void RebuildInterpolator(bool evaluateRangeErrors);
    // Interpolated points at every grid frequency not yet held.
    void FillInterpolationGrid();

    // ---- extrapolation to DC ----------------------------------------------------------------
    // The fit settings from the environment ("DC_EXTRAP_POLYNOMIAL_ORDER",
    // "DC_EXTRAP_NUM_SAMPLES", "DC_EXTRAP_SAMPLE_DELTA"; out-of-range values are reported and
    // used) for the lowest and highest solved frequencies.
    static void ReadDCExtrapolationSwitches(double fLow, double fHigh, int& order, int& numSamples,
                                            double& delta);
    // Least-squares operators (P+1 x K) of the even and damped, and of the even and odd bases at
    // the samples fLow + k delta.
    static void BuildDampedFitOperators(double fLow, int order, int numSamples, double delta,
                                        sparam::ComplexMatrix& evenOp, sparam::ComplexMatrix& dampedOp);
    static void BuildEvenOddFitOperators(double fLow, int order, int numSamples, double delta,
                                         sparam::ComplexMatrix& evenOp, sparam::ComplexMatrix& oddOp);
    // Fits every quantity of the samples just above the lowest solved frequency (only with a
    // basis and while a fit is needed).
    void FitDCExtrapolation();
    // Overwrites the point's quantities with the fitted values at its frequency.
    void EvaluateDCExtrapolation(CNetworkData& point) const;
    bool IsDCFitNeeded() const { return m_DCFitNeeded; }
    int GetDCPolynomialOrder() const { return m_DCPolynomialOrder; }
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
    // The product terminal point presenting a modal point (kept in its terminal slot).
    CNetworkData* PresentAsTerminal(CQuexModalData& point);
    // The post-processed copy of a point (made once and kept on the point).
    CNetworkData* PostprocessPoint(double frequency, CNetworkData* point, CNetworkPostprocSetup& setup);
    // Extrapolates the point when the frequency lies below the lowest solved one.
    void ApplyDCExtrapolation(double frequency, CNetworkData* point);
    // A new basis for n entries with the readers' settings.
    std::unique_ptr<CQuexInterpolator> MakeReaderInterpolator() const;
    // Adds the solved point of every sequence frequency to the basis for the kinds of the mask.
    void AddSequencePointsToBasis(CQuexInterpolator& basis, int dataKinds);

    int m_PreferredImpedance = kQuantityZpi;
    double m_LastSolvedFreq = 0.0;
    std::unique_ptr<std::vector<int>> m_PostprocOrder;
    std::unique_ptr<std::vector<int>> m_InversePostprocOrder;
    bool m_ModalData = true;
    std::unique_ptr<CNetworkPostprocSetup> m_LocalPostprocessing;
    std::unique_ptr<CQuexInterpolator> m_Interpolator;
    // DC fit: coefficient vectors of P+1 values (real parts: even fit; imaginary parts: the
    // odd or damped fit), matrices stored row by row. Neither copied nor persisted.
    bool m_DCFitNeeded = true;
    int m_DCPolynomialOrder = 1;
    std::vector<sparam::ComplexVector> m_DCSCoefficients;
    std::vector<sparam::ComplexVector> m_DCYCoefficients;
    std::vector<sparam::ComplexVector> m_DCZCoefficients;
    std::vector<sparam::ComplexVector> m_DCGammaCoefficients;
    std::vector<sparam::ComplexVector> m_DCPortImpedanceCoefficients;
    std::vector<sparam::ComplexVector> m_DCTerminalImpedanceCoefficients;
    double m_IeEnergyError = 0.0;
};
