#pragma once
// The product's partitioned-range interpolator: CQuexAdaptiveInterp objects over the
// sub-ranges, fed with the quantities of product modal and product terminal data points by
// data kind, and filling data points at any frequency from them.
//
// Selection mask of AddDataPoint (bit -> kind, source on the point):
//   0x1   S matrix                (GetSMatrix(false), skipped when absent)
//   0x2   Zpi                     (modal points)
//   0x4   Zpv                     (modal points)
//   0x8   Zvi                     (modal points, computed from Zpi and Zpv)
//   0x10  propagation constants   (modal points)
//   0x20  terminal T matrix       (modal: TerminalTMatrix; terminal point: its T matrix)
//   0x40  terminal P matrix       (modal: TerminalPMatrix; terminal point: its P matrix)
//   0x80  terminal gamma matrix   (modal points)
//   0x100 terminal Zo = 1/2 T T^T (modal points)
// A quantity absent on a modal point is skipped; a selected T or P missing on a terminal point
// fails the addition.

#include "sparamlib/CPartitionedRangeInterpolator.h"

#include <utility>
#include <vector>

class CNetworkData;

class CQuexInterpolator : public CPartitionedRangeInterpolator
{
public:
    // Selection bits of AddDataPoint.
    enum DataKindBits : int
    {
        kAddSMatrix = 0x1,
        kAddZpi = 0x2,
        kAddZpv = 0x4,
        kAddZvi = 0x8,
        kAddGamma = 0x10,
        kAddTMatrix = 0x20,
        kAddPMatrix = 0x40,
        kAddTerminalGammaMatrix = 0x80,
        kAddTerminalZoMatrix = 0x100,
        kAddAll = 0x1FF,
    };

    // Passivity check off (tolerance 0.001), no selected S entries. The modal solution's
    // readers use (n, 1, 20, 0, true, -1).
    CQuexInterpolator(int matSize, int minNumSubRanges, int maxSubRangeBasisSize, int optionA, bool optionB,
                      int mask);
    CQuexInterpolator(int matSize, double errorTolerance, int maxBasisSize, int numSamples,
                      double lowSampleFreq, double highSampleFreq, int minBasisSize, int minNumSubRanges,
                      int maxSubRangeBasisSize, int optionA, bool optionB, bool passivityCheck,
                      double passivityTolerance, int mask);
    // The base copy plus the options; the selected S entries are not copied (a copy starts with
    // none, an assigned interpolator keeps its own).
    CQuexInterpolator(const CQuexInterpolator& other);
    CQuexInterpolator& operator=(const CQuexInterpolator& other);
    ~CQuexInterpolator() override;

    CAdaptiveInterp* CreateRangeInterpolator() override;
    CAdaptiveInterp* CreateRangeInterpolator(double low, double high) override;
    // The weighted interpolation error.
    double GetInterpolationError() override;

    // Adds the point's quantities selected by kindMask to the sub-range of its frequency,
    // splitting a full sub-range (or, with forceSplit, the sub-range at the point's frequency).
    // With addToSequence the frequency is recorded in the sequence (false when the basis is
    // full). False for a point of another class, a missing terminal matrix or a refused sample.
    bool AddDataPoint(CNetworkData* data, int kindMask, bool addToSequence, bool forceSplit);
    // Fills the point from the sub-range interpolator of its frequency.
    bool InterpolateDataPoint(CNetworkData* data);
    // Fills S, P, T, the terminal gamma matrix and (modal points) Zpi, Zpv and the propagation
    // constants from interp at the point's frequency, each kind only when interp holds samples
    // of it. False when a required kind cannot be evaluated (earlier kinds stay stored).
    bool FillDataPoint(CAdaptiveInterp* interp, CNetworkData* data);
    // Appends row * matSize + column for each pair.
    void SetSelectedSMatrixConvEntries(const std::vector<std::pair<int, int>>& entries);
    const std::vector<int>& GetSelectedSMatrixConvEntries() const { return m_SelectedSMatrixConvEntries; }

    int GetInterpOptionA() const { return m_InterpOptionA; }
    bool GetInterpOptionB() const { return m_InterpOptionB; }
    bool GetPassivityCheck() const { return m_PassivityCheck; }
    double GetPassivityTolerance() const { return m_PassivityTolerance; }
    int GetInterpMask() const { return m_InterpMask; }

protected:
    bool AddDataPointToRange(int rangeIndex, CNetworkData* data, int kindMask, bool top, bool addToSequence,
                             bool forceSplit);
    // Adds the selected kinds of the point at frequency f to interp; true when all succeed.
    bool AddKinds(CAdaptiveInterp* interp, CNetworkData* data, int kindMask, double f);

    int m_InterpOptionA = 0;
    bool m_InterpOptionB = true;
    bool m_PassivityCheck = false;
    double m_PassivityTolerance = 0.001;
    int m_InterpMask = -1;
    std::vector<int> m_SelectedSMatrixConvEntries;
};
