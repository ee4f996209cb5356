#pragma once
// Adaptive frequency interpolation of one frequency range.
//
// CAdaptiveInterp stores the solved samples of every kind of network data of a frequency
// range, proposes the next frequency to solve, decides when the interpolation has converged
// and evaluates the interpolated data at any frequency. This base holds the bookkeeping that
// does not depend on the data kinds (frequency list, tolerances and convergence counters,
// normalisation, reduced sample set, passivity members); CQuexAdaptiveInterp adds the data.
//
// Frequencies are stored normalised: divided by freqScale when |freqScale| > 1e-30. Two
// normalised frequencies closer than 1e-30 are the same sample.
//
// Result codes of the int operations: 0 success, 1 converged, 2 a new frequency is needed,
// 3 more points than maxSamples, 4 invalid arguments or missing data, 5 a numerical
// integration of the interpolation method failed, 6 a solved S sample is not passive.

#include "basekit/math/AComplex.h"
#include "basekit/math/TNT.h"
#include "sparamlib/ComplexMatrixFunctions.h"

#include <memory>
#include <vector>

// Kinds of data of an interpolating sweep. The mask bit of a kind is given by
// CQuexAdaptiveInterp::dataTypeBit (kField has bit 4096).
enum InterpDataType
{
    kSMatrix = 0,
    kZpi,
    kZpv,
    kZvi,
    kGamma,
    kTMatrix,
    kPMatrix,
    kField,
    kTerminalGammaMatrix,
    kTerminalZoMatrix
};

class CAdaptiveInterp
{
public:
    // Result of getInterpolatedData: the result holder of the type (owned by the interpolator,
    // overwritten by the next call for the same type), or nothing.
    struct InterpolatedData
    {
        const sparam::ComplexMatrix* matrix = nullptr;
        const sparam::ComplexVector* vector = nullptr;
        explicit operator bool() const { return matrix || vector; }
    };

    CAdaptiveInterp(unsigned numDataTypes, int matrixSize, int maxSamples, int defaultMethod);
    virtual ~CAdaptiveInterp();
    CAdaptiveInterp(const CAdaptiveInterp&) = delete;
    CAdaptiveInterp& operator=(const CAdaptiveInterp&) = delete;

    // ---- virtual interface -----------------------------------------------------------
    // Clears the convergence count of every type whose bit (1 << type) is in mask.
    virtual void resetDataTypes(unsigned mask);
    virtual InterpolatedData getInterpolatedData(unsigned type, double freq) = 0;
    // Next frequency from numPoints samples (the first ones, or those listed in indices).
    virtual int getNextFrequency(double& freq, int numPoints, const std::vector<int>* indices,
                                 bool reorder) = 0;
    virtual int getNextFrequency(double& freq) = 0;
    virtual int getNextFrequency(double& freq, double& spacing, bool checkPassivity) = 0;
    // The base has no passivity check: enabled becomes false.
    virtual void setupPassivityCheck(double fStart, double fStop, int numPoints, double tolerance,
                                     bool& enabled, unsigned monitored);
    virtual int buildInterpolants();

    // ---- range, tolerances, convergence ----------------------------------------------
    void setRange(double fLow, double fHigh, double tol);
    void setTolerance(double tol);
    void setTolerance(unsigned dataType, double tol);
    double getTolerance(unsigned type) const;
    bool isActive(unsigned type) const;
    void setRequiredPasses(int passes);
    int getRequiredPasses(unsigned type) const;
    int getPassCount(unsigned type) const;
    void setConverged(unsigned type, bool converged);
    void updateConvergence(unsigned type, double error);
    bool isConverged(unsigned type) const;

    // ---- frequency list ------------------------------------------------------------
    // 0 added or already present; 3 when the list is full.
    int addFrequency(double normalisedFreq);
    // Index of a stored frequency within 1e-30 (normalised), searched from the newest; -1 none.
    int findFrequency(double normalisedFreq) const;
    bool hasFrequency(double f) const;
    double getFrequency(int i) const;
    int getNumFrequencies() const { return numFrequencies; }
    double getLowFrequency() const { return DenormalizeFrequency(lowFreq); }
    double getHighFrequency() const { return DenormalizeFrequency(highFreq); }
    int getMaxSamples() const { return maxSamples; }

    // Frequency normalisation (scale used only when its magnitude exceeds 1e-30).
    void SetFrequencyScale(double scale) { freqScale = scale; }
    double NormalizeFrequency(double f) const;
    double DenormalizeFrequency(double x) const;

    // ---- reduced sample set --------------------------------------------------------
    int setBasisOrder(int count, const std::vector<int>& order);
    int getBasisSize() const { return basisSize; }
    const std::vector<int>& getBasisOrder() const { return basisOrder; }

    // ---- per-type settings ---------------------------------------------------------
    int getNumSamples(unsigned type) const;
    void countSample(unsigned type);
    void setValueScale(unsigned type, const AComplex<double>& scale);
    AComplex<double> getValueScale(unsigned type) const;
    void setInterpMethod(unsigned type, int method);
    int getInterpMethod(unsigned type) const;
    void setSignRefFreq(unsigned type, double f);
    double getSignRefFreq(unsigned type) const;
    void setSignMask(unsigned type, const std::vector<bool>& mask);
    std::vector<bool> getSignMask(unsigned type) const;
    int getNumSignMasks() const { return static_cast<int>(signMask.size()); }
    void setErrorMode(unsigned type, int mode);
    int getErrorMode(unsigned type) const;

    // ---- estimate results and passivity members --------------------------------------
    double getPeakError() const { return peakError; }
    const TNT::Vector<double>* getIntervalErrors() const { return intervalErrors.get(); }
    double getPassivityTolerance() const { return passivityTolerance; }
    void setSamplesPassive(bool passive) { samplesPassive = passive; }
    bool areSamplesPassive() const { return samplesPassive; }
    const std::vector<double>* getPassivityFreqs() const { return passivityFreqs.get(); }

    int getMatrixSize() const { return matrixSize; }
    int getFieldRows() const { return fieldRows; }
    int getFieldCols() const { return fieldCols; }
    unsigned getNumDataTypes() const { return numDataTypes; }

    // Unique per object (process-wide counter).
    int getIdentifier() const { return m_Identifier; }

    // Plain members read and written by the owner.
    double currentError = 0;
    double freqScale = 1;
    // In: normalised frequency of the newest sample (0 = none). Out: proposal in real units.
    double candidateFreq = 0;
    bool passivityCheck = false;
    int lastDataType = 0;
    int numFrequencies = 0;

protected:
    bool validType(unsigned type) const { return type < numDataTypes; }

    std::vector<unsigned> numSamples;
    std::vector<double> tolerance;
    std::vector<int> passCount;
    std::vector<AComplex<double>> valueScale;
    std::vector<int> interpMethod;
    std::vector<double> signRefFreq;
    std::vector<std::vector<bool>> signMask;
    std::vector<int> errorMode;
    unsigned numDataTypes = 0;
    int matrixSize = 0;
    int fieldRows = 0;
    int fieldCols = 0;
    std::vector<int> requiredPasses;
    int maxSamples = 0;
    std::unique_ptr<TNT::Vector<double>> frequencies;
    std::vector<int> basisOrder;
    int basisSize = 0;
    double peakError = 0;
    std::unique_ptr<TNT::Vector<double>> intervalErrors;
    double lowFreq = 0;
    double highFreq = 0;
    int defaultMethod = 0;
    double passivityTolerance = 0.001;
    bool samplesPassive = true;
    std::unique_ptr<std::vector<double>> passivityFreqs;

private:
    int m_Identifier = 0;
};
