#pragma once
// CDirectedLineData: boundary data with one directed line on its assignment (the current line
// of a lumped RLC, the direction of a source, the coordinate-system vector of a master or
// slave). The line is two geometry positions, exchanged as a sub-block named after the line
// holding one position block per end under the start and end keys:
//     $begin 'CurrentLine'
//         $begin 'Start'
//             IsAttachedToEntity=false ... XPosition='0' YPosition='0' ZPosition='0'
//         $end 'Start'
//         $begin 'End' ... $end 'End'
//     $end 'CurrentLine'
// An end may also be given as a function item of three coordinates in model length units
// (Start(0, 0, 0)), the form a script writes. A line block that is present but malformed is
// reported as ddmsg::kDirectedLineWarning and ends the exchange with -1; a missing line block
// reads as status 2.
//
// Validation: the end points are evaluated on the model; a line whose ends cannot be
// evaluated or that is shorter than the model tolerance fails with ddmsg::kDirectedLineInvalid,
// a longer line whose ends do not lie on the assigned faces with ddmsg::kDirectedLineOffFaces.

#include "basekit/geom/Pos3D.h"
#include "designdata/boundaries/CBoundData.h"
#include "designdata/geometry/CGeometryPosition.h"

class CDirectedLineData : public CBoundData
{
public:
    CDirectedLineData(const AString& lineName, const AString& startName, const AString& endName);
    ~CDirectedLineData() override = default;

    io::ReadError DoDataExchange(io::CBlock& block, bool reading) override;
    // CBoundData validation and ValidateLine.
    [[nodiscard]] bool ValidateForModel(const VariableValues* variation, bool post) override;
    // True when a position no longer evaluates on the model; unless checkOnly both are then
    // reset to the origin with the warning ddmsg::kDirectedLineReset.
    [[nodiscard]] bool CheckGeometryPositions(bool checkOnly) override;
    // After a geometry change: a line that no longer validates is reset to the origin with the
    // warning ddmsg::kDirectedLineReset.
    void UpdateGeometryPositions() override;

    // See the file comment; messages only when post is set.
    [[nodiscard]] bool ValidateLine(const VariableValues* variation, bool post) const;
    // Both end points (model length units, metres when si is set); both start at the origin
    // and false when an end cannot be evaluated.
    [[nodiscard]] bool GetEndPoints(CPos3D& start, CPos3D& end, const VariableValues* variation,
                                    bool si = false) const;

    // Copies the base part and both positions (the names stay).
    void CopyLineFrom(const CDirectedLineData& other);
    bool IsLineEqual(const CDirectedLineData& other) const;

    const CGeometryPosition& GetStart() const { return m_Start; }
    const CGeometryPosition& GetEnd() const { return m_End; }
    void GetLinePositions(CGeometryPosition& start, CGeometryPosition& end) const
    {
        start = m_Start;
        end = m_End;
    }
    void SetLinePositions(const CGeometryPosition& start, const CGeometryPosition& end)
    {
        m_Start = start;
        m_End = end;
    }
    // Absolute positions at the two points, given in metres.
    void SetLine(const CPos3D& start, const CPos3D& end);
    void ReverseLine() { std::swap(m_Start, m_End); }
    const AString& GetLineName() const { return m_LineName; }

protected:
    CDirectedLineData(const CDirectedLineData&) = default;
    CDirectedLineData& operator=(const CDirectedLineData&) = default;

    void ResetLine();

    AString m_LineName;
    AString m_StartName;
    AString m_EndName;
    CGeometryPosition m_Start;
    CGeometryPosition m_End;
};
