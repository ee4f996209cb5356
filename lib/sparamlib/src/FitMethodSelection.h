#pragma once
// Creation of the fitting method and the interpolator of a data kind, and the filter
// tolerance handed to a freshly created method.
//
// Method kind: 0 rational polynomial (CRatPolyMethod / RatPolyInterpolator), 1 Neville
// (CNevilleMethod / NevilleInterpolator). Result codes: 0 success, 4 unsupported kind.

#include <memory>

class CReflectExplor;
class Interpolator;

// Kind 0 creates a CRatPolyMethod with its normalise-by-width option set to option; kind 1 a
// CNevilleMethod (option keeps its default, true); other kinds store null and return 4.
int CreateFitMethod(int kind, std::unique_ptr<CReflectExplor>& method, bool option);
// The same factory under the name the adaptive interpolation uses.
inline int CreateInterpolationMethod(int kind, std::unique_ptr<CReflectExplor>& method, bool option)
{
    return CreateFitMethod(kind, method, option);
}

// Kind 0 creates a RatPolyInterpolator, kind 1 a NevilleInterpolator; others store null, 4.
int CreateInterpolator(int kind, std::unique_ptr<Interpolator>& interpolator);

// Relative filter threshold for a method, from the target tolerance of a kind and the error
// its previous fit reported: 0.1 while currentError <= 25 * target, doubling for every further
// factor 25, at most 0.5.
double getFilterTolerance(double targetTolerance, double currentError);
