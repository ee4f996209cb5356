#pragma once
// Interpolation of network data over a frequency band divided into sub-ranges.
//
// The band [m_LowSampleFreq, m_HighSampleFreq] is cut into contiguous sub-ranges; sub-range i
// covers [low_i, high_i] with high_i = low_(i+1). Each sub-range has its own adaptive
// interpolator (CAdaptiveInterp), created by the derived class. A sub-range whose interpolator
// is full is split in two (see CQuexInterpolator::AddDataPoint); sub-ranges never merge. The
// interpolator proposes the next frequency to solve (GetNextFrequency), judges convergence
// (IsConverged) and keeps its partition in a block (WriteToBlock / ReadFromBlock).
//
// Frequencies are matched with a relative tolerance of 1e-8 of the reference value: x matches
// r when |x - r| < 1e-8 r. A frequency on a shared bound belongs to the lower sub-range.
//
// Neither the contents of the sub-range interpolators nor the options of the derived class are
// persisted: after reading or copying, the partition exists with empty (null) interpolators
// that are created on the next addition, and the owner adds its stored points again.

#include "basekit/io/CBlock.h"
#include "basekit/io/ReadError.h"

#include <cmath>
#include <memory>
#include <vector>

class CAdaptiveInterp;

class CPartitionedRangeInterpolator
{
public:
    // Bounds of the sub-range basis size (also after the environment override).
    static constexpr int kMinSubRangeBasisSize = 10;
    static constexpr int kMaxSubRangeBasisSize = 100;
    // Most sample points a band may have (the largest frequency sweep is a million points).
    static constexpr int kMaxNumSamples = 1000001;
    // Environment variable that replaces the sub-range basis size when it holds an integer.
    static constexpr const char* kSubRangeBasisSizeVariable = "INTERP_SUBRANGE_BASIS_SIZE";
    // Environment variable: when set, the error-driven choice starts from the most negative
    // error instead of 0 (a sub-range with zero error may then be chosen).
    static constexpr const char* kUseMaxErrorVariable = "USE_MAX_ERROR_FOR_INTERP";
    // Largest tolerance handed out with a proposed frequency.
    static constexpr double kMaxFrequencyTolerance = 5e8;
    // Relative tolerance of frequency matches.
    static constexpr double kRelFreqTolerance = 1e-8;

    CPartitionedRangeInterpolator(int matSize, int maxSubRangeBasisSize, int minNumSubRanges);
    CPartitionedRangeInterpolator(int matSize, double errorTolerance, int maxBasisSize, int numSamples,
                                  double lowSampleFreq, double highSampleFreq, int maxSubRangeBasisSize,
                                  int minBasisSize, int minNumSubRanges);
    // Copies settings, partition and frequency sequence; the sub-range interpolators start
    // empty (null) and are created on the next addition.
    CPartitionedRangeInterpolator(const CPartitionedRangeInterpolator& other);
    CPartitionedRangeInterpolator& operator=(const CPartitionedRangeInterpolator& other);
    virtual ~CPartitionedRangeInterpolator();

    // ---- block ------------------------------------------------------------------------------
    // Reads the keys of the sub-block the owner gives; meant for a freshly made interpolator
    // (the range lists are appended to). io::kNoError, or io::kBadValue for a sample count
    // outside 0 .. kMaxNumSamples or a negative basis size (a damaged file: the grid it implies
    // could not be listed).
    virtual io::ReadError ReadFromBlock(const io::CBlock& block);
    // Writes the settings and, with sub-ranges, the partition and the frequency sequence. True.
    virtual bool WriteToBlock(io::CBlock& block) const;

    // ---- made by the derived class -----------------------------------------------------------
    // An empty interpolator over the whole band, and over [low, high] (owned by the caller).
    virtual CAdaptiveInterp* CreateRangeInterpolator() = 0;
    virtual CAdaptiveInterp* CreateRangeInterpolator(double low, double high) = 0;
    virtual double GetInterpolationError() = 0;

    // ---- sub-range queries (an index outside 0 .. NumRanges-1 gives the neutral result) ------
    // The first sub-range whose high bound is above f or matches it; the last one for f above
    // the band; -1 without sub-ranges.
    int FindRangeIndex(double f) const;
    void GetRangeBounds(int rangeIndex, double& low, double& high) const;
    int GetRangeBasisSize(int rangeIndex) const;
    // Current error of the sub-range interpolator with more than 2 basis points, else twice the
    // tolerance; 0 outside.
    double GetRangeError(int rangeIndex) const;
    bool IsRangeConverged(int rangeIndex) const;
    // Frequencies of the sequence in the sub-range (plus its low bound when the lower
    // neighbour holds it), ascending, without repeats.
    void GetRangeFrequencies(int rangeIndex, std::vector<double>& list) const;
    void GetRangeBasisFrequencies(int rangeIndex, std::vector<double>& list) const;
    double GetMaxRangeBasisFrequency(int rangeIndex) const;
    std::vector<double> GetFreqSequence() const { return m_FreqSequence; }
    bool IsBasisFrequency(double f) const;

    // ---- settings ---------------------------------------------------------------------------
    void SetErrorTolerance(double tolerance);
    bool SetMaxBasisSize(int maxBasisSize);
    // Samples of the sweep grid; values outside 0 .. kMaxNumSamples are refused (false).
    bool SetNumSamples(int numSamples);
    void ResetDataKinds(unsigned mask);
    // Rebuilds the fits of every sub-range interpolator; the first non-zero result, else 0.
    int RebuildRangeFits();
    void SetupRangePassivityCheck(int rangeIndex, int numSamples, double tolerance, bool& flag,
                                  unsigned mask);

    // ---- sweep control ----------------------------------------------------------------------
    // Gives every sub-range interpolator its last frequency; with evaluate, refreshes each
    // one's error estimate (status of the last one, else 0).
    void UpdateRangeStates(int& status, bool evaluate);
    bool IsConverged();
    // The next frequency to solve: status 2 with the tolerance within which it is to be
    // matched; 0 with status 1 when nothing more is needed.
    double GetNextFrequency(int& status, double& tolerance);
    // Restores the order of the sequence (coarse to fine) from the solved frequencies.
    void MergeFrequencySequence(const std::vector<double>& frequencies);
    // Width-weighted mean error of the sub-ranges that want a frequency; rangeID receives the
    // identifier of the sub-range interpolator with the largest weighted error (-1 for none).
    double GetWeightedInterpolationError(int& rangeID);
    double GetMaxRangeInterpolationError();

    // ---- state ------------------------------------------------------------------------------
    int GetMatSize() const { return m_MatSize; }
    double GetErrorTolerance() const { return m_ErrorTolerance; }
    int GetMaxBasisSize() const { return m_MaxBasisSize; }
    int GetMinBasisSize() const { return m_MinBasisSize; }
    void SetMinBasisSize(int n) { m_MinBasisSize = n; }
    int GetBasisSize() const { return m_BasisSize; }
    double GetLowSampleFreq() const { return m_LowSampleFreq; }
    double GetHighSampleFreq() const { return m_HighSampleFreq; }
    int GetNumSamples() const { return m_NumSamples; }
    int GetMaxSubRangeBasisSize() const { return m_MaxSubRangeBasisSize; }
    int GetMinNumSubRanges() const { return m_MinNumSubRanges; }
    int GetNumRanges() const { return m_NumRanges; }
    // Frequency of the last point added to the sub-range (0 for none or outside).
    double GetRangeLastFrequency(int rangeIndex) const;
    // The sub-range interpolator (null outside or before it is created).
    CAdaptiveInterp* GetRangeInterpolator(int rangeIndex) const;
    bool AreInterpolatorsCreated() const { return m_InterpolatorsCreated; }

    // x matches r: |x - r| < 1e-8 r.
    static bool FrequencyMatches(double x, double r) { return std::abs(x - r) < kRelFreqTolerance * r; }

protected:
    bool ValidRange(int rangeIndex) const { return rangeIndex >= 0 && rangeIndex < m_NumRanges; }
    // Values below 10 become 10, above 100 become 100.
    void ClampSubRangeBasisSize();
    void ReadEnvironment();
    void CopyFrom(const CPartitionedRangeInterpolator& other);
    // One sub-range over the band (unless the interpolators exist already).
    void InitializeRanges();
    // Creates every missing sub-range interpolator for its bounds.
    void CreateMissingInterpolators();
    // interp->candidateFreq := f normalised by the interpolator's scale.
    static void GiveLastFrequency(CAdaptiveInterp* interp, double f);
    void GiveLastFrequencies();
    // The error estimate of sub-range k without candidate search, its interpolator given its
    // last frequency before and after; the estimate's status.
    int EstimateRangeError(int k, CAdaptiveInterp* interp);
    double SelectNextFrequency(int& status, double& tolerance);

    int m_MatSize = 0;
    double m_ErrorTolerance = 0.0;
    int m_MaxBasisSize = 50;
    int m_MinBasisSize = 0;
    int m_BasisSize = 0;
    double m_LowSampleFreq = 0.0;
    double m_HighSampleFreq = 0.0;
    int m_NumSamples = 0;
    int m_MaxSubRangeBasisSize = kMinSubRangeBasisSize;
    int m_MinNumSubRanges = 0;
    int m_NumRanges = 0;
    std::vector<double> m_RangeLowFreqs;
    std::vector<double> m_RangeHighFreqs;
    std::vector<double> m_RangeLastFreqs;
    std::vector<double> m_FreqSequence;
    std::vector<std::unique_ptr<CAdaptiveInterp>> m_RangeInterpolators;
    bool m_InterpolatorsCreated = false;
};
