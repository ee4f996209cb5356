#pragma once
// CDirectedLineData: boundary data with one directed line on its assignment (a current line,
// an integration line). The line is kept as its two end points in model coordinates and
// exchanged as a sub-block named after the line holding the start and end points as function
// items of three numbers, e.g.
//     $begin 'CurrentLine'
//         Start(0, 0, 0)
//         End(0, 1, 0)
//     $end 'CurrentLine'
// A line block that is present but malformed is reported as ddmsg::kDirectedLineWarning (warning) by the
// owning boundary and ends the exchange with -1; a missing line block reads as status 2.

#include "basekit/geom/Pos3D.h"
#include "designdata/boundaries/CBoundData.h"

class CDirectedLineData : public CBoundData
{
public:
    CDirectedLineData(const AString& lineName, const AString& startName, const AString& endName);
    ~CDirectedLineData() override = default;

    io::ReadError DoDataExchange(io::CBlock& block, bool reading) override;
    // CBoundData validation, then: a line shorter than the model tolerance fails with
    // ddmsg::kDirectedLineInvalid. (The test that a longer line lies on the assignment needs the
    // geometry's face containment and is not made here.)
    bool ValidateForModel(const VariableValues* variation, bool post) override;

    // Copies the base part and both end points.
    void CopyLineFrom(const CDirectedLineData& other);
    bool IsLineEqual(const CDirectedLineData& other) const;

    const CPos3D& GetStart() const { return m_Start; }
    const CPos3D& GetEnd() const { return m_End; }
    void SetLine(const CPos3D& start, const CPos3D& end)
    {
        m_Start = start;
        m_End = end;
    }
    void GetLineEndPoints(CPos3D& start, CPos3D& end) const
    {
        start = m_Start;
        end = m_End;
    }
    const AString& GetLineName() const { return m_LineName; }

protected:
    CDirectedLineData(const CDirectedLineData&) = default;
    CDirectedLineData& operator=(const CDirectedLineData&) = default;

    AString m_LineName;
    AString m_StartName;
    AString m_EndName;
    CPos3D m_Start;
    CPos3D m_End;
};
