#pragma once
// Interpolation of one complex quantity given at a set of real abscissae (frequencies).
//
// JordanInterp: a rational continued fraction in s with real coefficients, evaluated on the
// imaginary axis s = j*f, so that it takes conjugate values at conjugate points like the
// response of a real network:
//   V(s) = scale * (s, when a DC zero was divided out) / D0(s),
//   Dk(s) = gk + fk*s + (s^2 + ek^2) / D(k+1)(s)   (ek != 0)
//   Dk(s) = gk + s / D(k+1)(s)                     (ek == 0), 1 / D(termCount) = 0.
// NevilleInterp: the diagonal rational interpolant (Bulirsch-Stoer) evaluated in Neville's
// tableau form at a real abscissa, with an error estimate.
//
// Both kernels normalise the data by their largest magnitude and treat magnitudes below 1e-30
// as zero. Interpolator wraps one kernel for callers that interpolate one complex vector.
// Kernels write work data during evaluation: one thread at a time per object.

#include "basekit/math/AComplex.h"
#include "basekit/math/TNT.h"
#include "sparamlib/ComplexMatrixFunctions.h"

#include <memory>

class JordanInterp
{
public:
    // No capacity: not to be fitted or evaluated.
    JordanInterp() = default;
    explicit JordanInterp(int capacity);
    // Capacity n, fitted to all n samples.
    JordanInterp(int n, const TNT::Vector<double>& abscissae, const sparam::ComplexVector& values);

    // Replaces the terms by a fit through n samples (map[i], or i without a map). n is at
    // most the capacity.
    void fit(int n, const TNT::Vector<double>& abscissae, const sparam::ComplexVector& values,
             const TNT::Vector<int>* map = nullptr);
    AComplex<double> evaluate(const AComplex<double>& s) const;

    int getTermCount() const { return m_TermCount; }
    bool hasDcZero() const { return m_DcZero; }
    double getScale() const { return m_Scale; }
    // Term k: its abscissa e, linear coefficient f and constant coefficient g.
    double getTermAbscissa(int k) const;
    double getLinearCoeff(int k) const;
    double getConstantCoeff(int k) const;

private:
    TNT::Vector<double> m_LinearCoeffs;
    TNT::Vector<double> m_ConstCoeffs;
    TNT::Vector<double> m_TermAbscissae;
    int m_TermCount = 0;
    bool m_DcZero = false;
    double m_Scale = 0;
};

class NevilleInterp
{
public:
    NevilleInterp() = default;
    explicit NevilleInterp(int capacity);
    NevilleInterp(int n, const TNT::Vector<double>& abscissae, const sparam::ComplexVector& values);

    int fit(int n, const TNT::Vector<double>& abscissae, const sparam::ComplexVector& values,
            const TNT::Vector<int>* map = nullptr);
    // 0, or 1 when the tableau breaks down (value then holds the estimate reached so far,
    // scaled back). The error estimate is relative to the kernel's scale.
    int evaluate(double x, AComplex<double>& value, AComplex<double>& error);
    AComplex<double> evaluate(double x);

    int getPointCount() const { return m_PointCount; }
    double getScale() const { return m_Scale; }

private:
    TNT::Vector<double> m_Abscissae;
    sparam::ComplexVector m_Values;
    int m_PointCount = 0;
    double m_Scale = 0;
    std::unique_ptr<sparam::ComplexVector> m_Upper;
    std::unique_ptr<sparam::ComplexVector> m_Lower;
};

class Interpolator
{
public:
    Interpolator() = default;
    Interpolator(const Interpolator&) = delete;
    Interpolator& operator=(const Interpolator&) = delete;
    // Replaces the kernel by one of capacity n fitted to the n samples. Returns 0.
    virtual int fit(int n, const TNT::Vector<double>& abscissae, const sparam::ComplexVector& values,
                    const TNT::Vector<int>* map) = 0;
    // out[i] := value at frequencies[i]; nothing when either is null. A shorter out is resized
    // (old contents dropped); a longer one keeps its trailing values.
    virtual void evaluateAll(const TNT::Vector<double>* frequencies, sparam::ComplexVector* out);
    virtual AComplex<double> evaluate(double f) = 0;
    virtual ~Interpolator() = default;
};

class RatPolyInterpolator : public Interpolator
{
public:
    RatPolyInterpolator() = default;
    int fit(int n, const TNT::Vector<double>& abscissae, const sparam::ComplexVector& values,
            const TNT::Vector<int>* map) override;
    // The kernel at s = j*f; 0 before the first fit.
    AComplex<double> evaluate(double f) override;
    const JordanInterp* getKernel() const { return m_Kernel.get(); }

private:
    std::unique_ptr<JordanInterp> m_Kernel;
};

class NevilleInterpolator : public Interpolator
{
public:
    NevilleInterpolator() = default;
    int fit(int n, const TNT::Vector<double>& abscissae, const sparam::ComplexVector& values,
            const TNT::Vector<int>* map) override;
    AComplex<double> evaluate(double f) override;
    const NevilleInterp* getKernel() const { return m_Kernel.get(); }

private:
    std::unique_ptr<NevilleInterp> m_Kernel;
};

// Index of the sample nearest to f among abscissae[0..n-1] (first on ties), distance set;
// -1 (distance untouched) when abscissae holds fewer than n values or n < 1.
int findNearestSample(int n, const TNT::Vector<double>& abscissae, double f, double& distance);
// The same over abscissae[list[0]] .. abscissae[list[n-1]]; returns the sample number.
int findNearestSample(int n, const TNT::Vector<double>& abscissae, double f, const TNT::Vector<int>& list,
                      double& distance);
// index := 0..n-1 ordered by decreasing key (n = keys.size(); equal keys in no defined order).
void sortIndexDescending(const TNT::Vector<double>& keys, TNT::Vector<int>& index);
// Largest magnitude among values[start] .. values[end-1]; 0 when start >= end.
double maxMagnitude(const sparam::ComplexVector& values, int start, int end);
