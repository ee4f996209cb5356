#pragma once
// The product's adaptive frequency interpolator of one frequency range: the ten kinds of data
// that a solve produces (InterpDataType), their sample stores, fitted interpolators and result
// holders, the next-frequency step and the passivity check of the interpolated S matrix.
//
// Calling order of the owner for one range: construct; optionally setupPassivityCheck; per
// solved frequency addMatrixData/addVectorData for each type it has; set candidateFreq to the
// normalised frequency just added; call getNextFrequency; read currentError; repeat.
// getInterpolatedData serves any frequency once a type has samples. A type's interpolators are
// fitted on its first evaluation and kept; adding a sample of the type drops them, so the next
// evaluation refits (buildInterpolants refits every type at once).
//
// numSamples of a type counts the unbroken run of leading frequency slots that hold a sample of
// it (the fits run over those slots); a sample at an already stored frequency overwrites it.
// An exact zero at a non-zero frequency cannot be reproduced by the continued-fraction fit
// (such a sample is left out of the fraction), like any value below 1e-30.

#include "sparamlib/CAdaptiveInterp.h"

#include <array>
#include <memory>
#include <vector>

class Interpolator;
class CReflectExplor;

class CQuexAdaptiveInterp : public CAdaptiveInterp
{
public:
    static constexpr unsigned kNumDataTypes = 10;

    CQuexAdaptiveInterp(double fLow, double fHigh, int matrixSize, double tolerance, int maxSamples,
                        int defaultMethod, bool absoluteErrorOnly, const std::vector<int>* entries,
                        unsigned monitoredTypes);
    // The same with the shape of the kField samples.
    CQuexAdaptiveInterp(double fLow, double fHigh, int matrixSize, int fieldRows, int fieldCols,
                        double tolerance, int maxSamples, int defaultMethod, bool absoluteErrorOnly,
                        const std::vector<int>* entries, unsigned monitoredTypes);
    // No range, matrix size 0 and no sample capacity.
    CQuexAdaptiveInterp(int defaultMethod, bool absoluteErrorOnly, const std::vector<int>* entries,
                        unsigned monitoredTypes);
    ~CQuexAdaptiveInterp() override;

    // Mask bit of a data type (kField: 4096); 0 outside 0..9.
    static unsigned dataTypeBit(unsigned type);

    // ---- virtual interface -----------------------------------------------------------
    void resetDataTypes(unsigned mask) override;
    InterpolatedData getInterpolatedData(unsigned type, double freq) override;
    int getNextFrequency(double& freq, int numPoints, const std::vector<int>* indices, bool reorder) override;
    int getNextFrequency(double& freq) override;
    int getNextFrequency(double& freq, double& spacing, bool checkPassivity) override;
    void setupPassivityCheck(double fStart, double fStop, int numPoints, double tolerance, bool& enabled,
                             unsigned monitored) override;
    int buildInterpolants() override;

    // ---- samples -------------------------------------------------------------------
    // One sample of type 0, 5, 6, 7, 8 or 9 at freq (real units). 0, 3 (list full) or 4.
    int addMatrixData(unsigned type, double freq, const sparam::ComplexMatrix* m);
    // One sample of any type as the flat vector of its entries (row * columns + column).
    int addVectorData(unsigned type, double freq, const sparam::ComplexVector* v);
    // Appends count entry vectors of maxSamples zeros and creates the result holder.
    int createSampleStore(unsigned type, int count);
    // The entry vectors of a type (values in stored form); empty when the type has none.
    const std::vector<std::unique_ptr<sparam::ComplexVector>>& getSampleStore(unsigned type) const;

    // ---- interpolants --------------------------------------------------------------
    int createInterpolants(unsigned type);
    void releaseInterpolants(unsigned type);
    bool hasInterpolants(unsigned type) const;

    // ---- sign handling of types 1..4 -------------------------------------------------
    int recordSigns(unsigned type, double normalisedFreq, const sparam::ComplexVector& values);
    int fixSigns(unsigned type, sparam::ComplexVector& values) const;
    AComplex<double> toStoredValue(unsigned type, const AComplex<double>& v) const;
    AComplex<double> fromStoredValue(unsigned type, const AComplex<double>& w) const;

    // ---- next frequency and error estimates --------------------------------------------
    int selectNextFrequency(double& freq, double& spacing, int n, const std::vector<int>* indices,
                            bool reorder, bool checkPassivity);
    int buildBasisOrder(int n, const std::vector<int>* indices);
    int estimateError(unsigned type, int n, const std::vector<int>* indices);
    int estimateErrorRatPoly(unsigned type, int n, const std::vector<int>* indices, bool ratPoly);
    int updateAllErrors();

    // ---- passivity -----------------------------------------------------------------
    bool checkSamplesPassive();
    int checkInterpolantPassivity(int type, const std::vector<double>& checkFreqs, double& spacing);
    // 1 when A, U, V are not square of one size, sigma has another length or the
    // decomposition fails; else 0 with
    // largest = the largest singular value of A.
    static int maxSingularValue(const sparam::ComplexMatrix& A, sparam::ComplexMatrix& U,
                                sparam::ComplexMatrix& V, sparam::ComplexVector& sigma, double& largest);
    // Among samples 0..count-1 not in excluded, the one nearest to f (first on ties); -1 when
    // frequencies holds fewer than count values or no sample is left.
    static int findNearestUnusedSample(int count, const TNT::Vector<double>& frequencies, double f,
                                       const std::vector<int>* excluded);

    // ---- settings ------------------------------------------------------------------
    unsigned getMonitoredTypes() const { return monitoredTypes; }
    void setMonitoredTypes(unsigned mask) { monitoredTypes = mask; }
    bool isMonitored(unsigned type) const { return (monitoredTypes & dataTypeBit(type)) != 0; }
    const std::vector<int>& getEntrySubset() const { return sEntrySubset; }
    bool isAbsoluteErrorOnly() const { return absoluteErrorOnly; }

private:
    void initProductSettings(const std::vector<int>* entries, unsigned monitored, bool withRange);
    // Slot of freq in the frequency list (appending when new): 0, 3 or 4 with k set.
    int slotFor(double freq, int& k);
    void markSlot(unsigned type, int k);
    int numEntries(unsigned type) const;
    int runEstimate(unsigned type, int n, const std::vector<int>* indices, int methodKind, bool useErrorMode,
                    bool useSubset);
    int renormaliseTo50(double c, const sparam::ComplexMatrix& S, sparam::ComplexMatrix& S50);

    std::array<std::vector<std::unique_ptr<sparam::ComplexVector>>, kNumDataTypes> m_Stores;
    std::array<std::unique_ptr<sparam::ComplexMatrix>, kNumDataTypes> m_MatrixResults;
    std::array<std::unique_ptr<sparam::ComplexVector>, kNumDataTypes> m_VectorResults;
    std::array<std::unique_ptr<std::vector<std::unique_ptr<Interpolator>>>, kNumDataTypes> m_Interpolators;
    // Slots of the frequency list that hold a sample of the type.
    std::array<std::vector<bool>, kNumDataTypes> m_FilledSlots;
    bool absoluteErrorOnly = false;
    std::vector<int> sEntrySubset;
    unsigned monitoredTypes = 0;
};
