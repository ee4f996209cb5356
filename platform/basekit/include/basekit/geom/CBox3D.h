#pragma once
// CBox3D: an axis-aligned 3-D box, possibly empty.
//
// A new box is empty (minimum corner at the largest double, maximum corner at its
// negative); expanding an empty box by a point makes the box of that point alone.
//
// Test codes:
//   TestPointInBox(p, tol):  1 outside, 2 on the boundary (within tol of a face), 3 inside.
//   TestBox(other, tol):     1 apart (the boxes do not meet), 2 other lies inside this
//                            box, 3 the boxes meet but other is not inside.
// In TestBox this box is first grown by tol on every side (a negative tol shrinks it),
// so tol > 0 counts boxes that come within tol of each other as meeting and tol < 0
// asks for "inside by at least |tol|". An empty box meets nothing.

#include "basekit/geom/Pos3D.h"
#include "basekit/geom/Vec3D.h"

#include <ostream>

class CBox3D
{
public:
    enum PointTest
    {
        kPointOutside = 1,
        kPointOnBoundary = 2,
        kPointInside = 3
    };
    enum BoxTest
    {
        kBoxesApart = 1,
        kBoxInside = 2,
        kBoxesOverlap = 3
    };

    // An empty box.
    CBox3D();
    // The box spanned by two opposite corners (in any order).
    CBox3D(const CPos3D& a, const CPos3D& b);

    // Sets the box spanned by two opposite corners (in any order).
    void SetBox(const CPos3D& a, const CPos3D& b);
    // Makes the box empty.
    void SetEmpty();
    void Reset() { SetEmpty(); }
    bool IsEmpty() const;

    // Grows the box to hold p (a point with a NaN coordinate is ignored).
    void Expand(const CPos3D& p);
    // Grows the box to hold another box (an empty one changes nothing).
    void Expand(const CBox3D& other);
    // Moves every face outwards by pad (inwards when negative). An empty box stays empty;
    // shrinking past the centre leaves an empty box.
    void AddPadding(double pad);
    void AddPadding(const CVec3D& pad);

    const CPos3D& GetMin() const { return m_Min; }
    const CPos3D& GetMax() const { return m_Max; }
    const CPos3D& GetLow() const { return m_Min; }
    const CPos3D& GetHigh() const { return m_Max; }
    // Centre, and extents along x, y, z; the origin and zero extents for an empty box.
    CPos3D GetCenter() const;
    CVec3D GetSize() const;
    double GetMaxExtent() const;
    double GetDiagonalLength() const { return GetSize().Norm(); }
    double GetVolume() const;

    int TestPointInBox(const CPos3D& p, double tol = 0.0) const;
    int TestBox(const CBox3D& other, double tol = 0.0) const;
    bool Contains(const CPos3D& p, double tol = 0.0) const { return TestPointInBox(p, tol) != kPointOutside; }
    bool Intersects(const CBox3D& other, double tol = 0.0) const
    {
        return TestBox(other, tol) != kBoxesApart;
    }

    friend bool operator==(const CBox3D& a, const CBox3D& b);
    friend bool operator!=(const CBox3D& a, const CBox3D& b) { return !(a == b); }
    friend std::ostream& operator<<(std::ostream& os, const CBox3D& b);

private:
    CPos3D m_Min;
    CPos3D m_Max;
};
