#include "designdata/boundaries/CDirectedLineData.h"
#include "designdata/design/DesignDataMessages.h"

#include "basekit/io/CBlock.h"
#include "designdata/boundaries/CBoundKernHelper.h"
#include "designdata/boundaries/CBoundary.h"
#include "designdata/boundaries/CBoundaryMgr.h"
#include "designdata/boundaries/CQuexBndValidateHelper.h"
#include "designdata/geometry/CGeomHelper.h"

namespace
{
CGeometryPosition Absolute(const CPos3D& p)
{
    CGeometryPosition position;
    position.SetAbsolutePosition(Value(p.x, Units::kNoUnits), Value(p.y, Units::kNoUnits),
                                 Value(p.z, Units::kNoUnits));
    return position;
}
} // namespace

CDirectedLineData::CDirectedLineData(const AString& lineName, const AString& startName,
                                     const AString& endName)
    : m_LineName(lineName), m_StartName(startName), m_EndName(endName)
{
}

io::ReadError CDirectedLineData::DoDataExchange(io::CBlock& block, bool reading)
{
    ClearReadStatus();
    if (CBoundData::DoDataExchange(block, reading) < 0)
    {
        return GetReadStatus();
    }
    const double toSI = CGeomHelper(m_pBoundaryMgr ? m_pBoundaryMgr->GetGeometryMgr() : nullptr, nullptr)
                            .GetModelToSIFactor();
    const io::ReadError line = CBoundKernHelper::ExchangePositionBlock(
        block, reading, m_LineName, m_StartName, m_EndName, m_Start, m_End, toSI);
    if (line < 0)
    {
        if (m_pBoundary)
        {
            m_pBoundary->AddBoundaryMessage(kWarningMessage, ddmsg::kDirectedLineWarning, true);
        }
        RecordError(line);
        return line;
    }
    // A record without a line keeps its positions; the key counts as missing.
    RecordError(line);
    return GetReadStatus();
}

bool CDirectedLineData::GetEndPoints(CPos3D& start, CPos3D& end, const VariableValues* variation,
                                     bool si) const
{
    start = CPos3D();
    end = CPos3D();
    const CGeomHelper helper(m_pBoundaryMgr ? m_pBoundaryMgr->GetGeometryMgr() : nullptr, variation);
    CPos3D a;
    CPos3D b;
    if (!helper.EvaluatePosition(m_Start, a, si) || !helper.EvaluatePosition(m_End, b, si))
    {
        return false;
    }
    start = a;
    end = b;
    return true;
}

bool CDirectedLineData::ValidateLine(const VariableValues* variation, bool post) const
{
    auto fail = [&](const MessageCode& code)
    {
        if (post && m_pBoundary)
        {
            m_pBoundary->AddBoundaryMessage(kErrorMessage, code, true);
        }
        return false;
    };
    CPos3D start;
    CPos3D end;
    // A line whose ends cannot be evaluated is no line at all, never a zero-length one that
    // happens to pass.
    if (!GetEndPoints(start, end, variation))
    {
        return fail(ddmsg::kDirectedLineInvalid);
    }
    const double length = (end - start).Length();
    if (length < GetModelTolerance(variation))
    {
        return fail(ddmsg::kDirectedLineInvalid);
    }
    const CEntityIDList* entities = m_pBoundary ? m_pBoundary->GetEntityList() : nullptr;
    const CQuexBndValidateHelper helper(m_pBoundaryMgr ? m_pBoundaryMgr->GetGeometryMgr() : nullptr,
                                        variation);
    if (length > 0.0 && (!entities || !helper.IsLineOnFaces(start, end, *entities)))
    {
        return fail(ddmsg::kDirectedLineOffFaces);
    }
    return true;
}

bool CDirectedLineData::ValidateForModel(const VariableValues* variation, bool post)
{
    const bool base = CBoundData::ValidateForModel(variation, post);
    const bool line = ValidateLine(variation, post);
    return base && line;
}

void CDirectedLineData::ResetLine()
{
    m_Start = CGeometryPosition();
    m_End = CGeometryPosition();
    if (m_pBoundary)
    {
        m_pBoundary->AddBoundaryMessage(kWarningMessage, ddmsg::kDirectedLineReset, true);
    }
}

bool CDirectedLineData::CheckGeometryPositions(bool checkOnly)
{
    const CGeomHelper helper(m_pBoundaryMgr ? m_pBoundaryMgr->GetGeometryMgr() : nullptr, nullptr);
    if (helper.IsPositionValid(m_Start) && helper.IsPositionValid(m_End))
    {
        return false;
    }
    if (!checkOnly)
    {
        ResetLine();
    }
    return true;
}

void CDirectedLineData::UpdateGeometryPositions()
{
    if (!ValidateLine(nullptr, false))
    {
        ResetLine();
    }
}

void CDirectedLineData::SetLine(const CPos3D& start, const CPos3D& end)
{
    m_Start = Absolute(start);
    m_End = Absolute(end);
}

void CDirectedLineData::CopyLineFrom(const CDirectedLineData& other)
{
    if (!CopyBaseFrom(other))
    {
        return;
    }
    m_Start = other.m_Start;
    m_End = other.m_End;
}

bool CDirectedLineData::IsLineEqual(const CDirectedLineData& other) const
{
    return m_Start == other.m_Start && m_End == other.m_End;
}
