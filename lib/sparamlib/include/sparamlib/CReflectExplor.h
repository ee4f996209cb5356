#pragma once
// Interpolation methods with interval error and entry filter.
//
// A method fits, for every matrix entry, one interpolating kernel through the full sample set
// (a samples) and one through a reduced set (b <= a samples). The magnitude of the difference
// of the two fits is the interpolation error; it is integrated over every interval between
// neighbouring (sorted) samples, combined over the entries (largest value per interval) and
// turned into: the next sample (midpoint of the worst interval), the worst interval error, an
// overall error and the error of every interval.
//
// An entry filter first measures every entry cheaply and keeps only the entries whose error
// is not small compared with the worst one (filter threshold, relative). Without an entry
// subset, filtering starts at ten entries.
//
// CRatPolyMethod uses JordanInterp kernels evaluated at s = j*x; its overall error is the sum
// of the interval errors over the span of the samples. CNevilleMethod uses NevilleInterp
// kernels at x; its overall error is the largest interval error per unit width (when the
// normalise-by-width switch is on).
//
// Status codes: 0 success, 4 invalid arguments or error mode, 5 an integration failed.
// A method object serves one fit; the entry data and the entry subset stay the caller's and
// are never modified.

#include "basekit/math/AComplex.h"
#include "basekit/math/TNT.h"
#include "sparamlib/ComplexMatrixFunctions.h"

#include <functional>
#include <memory>
#include <vector>

class JordanInterp;
class NevilleInterp;

class CReflectExplor
{
public:
    using EntryData = std::vector<const sparam::ComplexVector*>;
    using Integrand = std::function<double(double)>;

    CReflectExplor() = default;
    CReflectExplor(const CReflectExplor&) = delete;
    CReflectExplor& operator=(const CReflectExplor&) = delete;
    virtual ~CReflectExplor();

    // |F(x) - R(x)| of the entry's full-set and reduced-set kernels; 0 for an unknown entry.
    virtual double evalError(double x, int entry) = 0;
    // |F(x)|; 0 for an unknown entry.
    virtual double evalMagnitude(double x, int entry) = 0;
    // Full map: a sample numbers (null: 0..a-1); reduced map: b sample numbers (null: 0..b-1).
    virtual int fit(int a, const TNT::Vector<int>* fullMap, const TNT::Vector<double>& abscissae,
                    const EntryData& data, int b, const TNT::Vector<int>* reducedMap);
    virtual int fit(int a, const TNT::Vector<double>& abscissae, const EntryData& data, int b,
                    const TNT::Vector<int>* reducedMap);
    virtual int fit(const TNT::Vector<double>& abscissae, const EntryData& data, int b,
                    const TNT::Vector<int>* reducedMap);

    // Entry filter over n entries (called by fit once the kernels exist).
    int setFilter(int n);

    // ---- settings, set before a fit ----------------------------------------------------
    void setDataScale(const AComplex<double>& scale) { m_DataScale = scale; }
    AComplex<double> getDataScale() const { return m_DataScale; }
    // Ascending entry indices among which the filter may keep entries (not owned); null = all.
    void setEntrySubset(const std::vector<int>* subset) { m_EntrySubset = subset; }
    const std::vector<int>* getEntrySubset() const { return m_EntrySubset; }
    void setFilterThreshold(double t) { m_FilterThreshold = t; }
    double getFilterThreshold() const { return m_FilterThreshold; }
    // 0 absolute, 1 relative to the magnitude of the full-set fit; others fail the fit with 4.
    void setErrorMode(int mode) { m_ErrorMode = mode; }
    int getErrorMode() const { return m_ErrorMode; }
    void setNormaliseByWidth(bool on) { m_NormaliseByWidth = on; }
    bool getNormaliseByWidth() const { return m_NormaliseByWidth; }

    // ---- results -------------------------------------------------------------------
    double getNextSample() const { return m_NextSample; }
    double getWorstIntervalError() const { return m_WorstIntervalError; }
    double getOverallError() const { return m_OverallError; }
    const TNT::Vector<double>& getIntervalErrors() const { return m_IntervalErrors; }
    void setIntervalErrors(const TNT::Vector<double>& errors) { m_IntervalErrors = errors; }
    const std::vector<int>& getKeptEntries() const { return m_KeptEntries; }
    int getSampleCount() const { return m_SampleCount; }
    // The i-th sample in ascending order; 0 outside.
    double getSample(int i) const;

    // ---- integration rules (also used by tests) -------------------------------------------
    // Simpson by successive trapezoid levels; false when not converged within maxLevels.
    static bool simpsonIntegrate(const Integrand& f, double lo, double hi, double eps, int maxLevels,
                                 double& result);
    // Open Romberg on the midpoint rule (tripling), tolerance 1e-3 relative, 14 levels.
    static bool rombergOpenIntegrate(const Integrand& f, double lo, double hi, double& result);
    // Neville polynomial extrapolation of (h[i], s[i]), i < n, to t; false on equal abscissae.
    static bool polyExtrapolate(const double* h, const double* s, int n, double t, double& value,
                                double& error);

protected:
    // Kernel hooks of the concrete methods.
    virtual int createKernels(int entryCount, int a, int b) = 0;
    virtual void fitKernels(int entry, int a, const TNT::Vector<int>* fullMap, int b,
                            const TNT::Vector<int>* reducedMap, const TNT::Vector<double>& abscissae,
                            const sparam::ComplexVector& values) = 0;
    virtual double computeOverallError(TNT::Vector<double>& combined) = 0;

    // The common fit (first form).
    int doFit(int a, const TNT::Vector<int>* fullMap, const TNT::Vector<double>& abscissae,
              const EntryData& data, int b, const TNT::Vector<int>* reducedMap);

    int m_SampleCount = 0;
    TNT::Vector<double> m_Samples;
    double m_OverallError = 0;
    double m_WorstIntervalError = 0;
    TNT::Vector<double> m_IntervalErrors;
    double m_NextSample = 0;
    AComplex<double> m_DataScale{1.0, 0.0};
    std::vector<int> m_KeptEntries;
    double m_FilterThreshold = 0;
    int m_ErrorMode = 0;
    const std::vector<int>* m_EntrySubset = nullptr;
    bool m_NormaliseByWidth = true;
    int m_EntryCount = 0;

private:
    int setSamples(int a, const TNT::Vector<int>* fullMap, const TNT::Vector<double>& abscissae);
    int computeEntryMeasures(int n, std::vector<double>& measure);
    int computeIntervalErrors(const std::vector<int>& entries, std::vector<TNT::Vector<double>>& values);
};

// The full-set and reduced-set kernels of every entry of a method (instantiated for
// JordanInterp and NevilleInterp).
template <class Kernel> class CKernelPairs
{
public:
    CKernelPairs();
    ~CKernelPairs();
    // entryCount pairs of capacities a and b; 4 (none made) without entries.
    int Create(int entryCount, int a, int b);
    void Fit(int entry, int a, const TNT::Vector<int>* fullMap, int b, const TNT::Vector<int>* reducedMap,
             const TNT::Vector<double>& abscissae, const sparam::ComplexVector& values);
    Kernel& Full(int entry) { return *m_Full[static_cast<size_t>(entry)]; }
    Kernel& Reduced(int entry) { return *m_Reduced[static_cast<size_t>(entry)]; }

private:
    std::vector<std::unique_ptr<Kernel>> m_Full;
    std::vector<std::unique_ptr<Kernel>> m_Reduced;
};

class CRatPolyMethod : public CReflectExplor
{
public:
    CRatPolyMethod();
    ~CRatPolyMethod() override;

    double evalError(double x, int entry) override;
    double evalMagnitude(double x, int entry) override;

protected:
    int createKernels(int entryCount, int a, int b) override;
    void fitKernels(int entry, int a, const TNT::Vector<int>* fullMap, int b,
                    const TNT::Vector<int>* reducedMap, const TNT::Vector<double>& abscissae,
                    const sparam::ComplexVector& values) override;
    double computeOverallError(TNT::Vector<double>& combined) override;

private:
    CKernelPairs<JordanInterp> m_Kernels;
};

class CNevilleMethod : public CReflectExplor
{
public:
    CNevilleMethod();
    ~CNevilleMethod() override;

    double evalError(double x, int entry) override;
    double evalMagnitude(double x, int entry) override;

protected:
    int createKernels(int entryCount, int a, int b) override;
    void fitKernels(int entry, int a, const TNT::Vector<int>* fullMap, int b,
                    const TNT::Vector<int>* reducedMap, const TNT::Vector<double>& abscissae,
                    const sparam::ComplexVector& values) override;
    double computeOverallError(TNT::Vector<double>& combined) override;

private:
    CKernelPairs<NevilleInterp> m_Kernels;
};
