#include "designdata/boundaries/CRobinData.h"
#include "designdata/design/DesignDataMessages.h"

#include "basekit/io/DataExchange.h"
#include "basekit/value/ValueExchange.h"
#include "designdata/boundaries/CBoundary.h"
#include "designdata/boundaries/CSolverRobinBoundary.h"
#include "designdata/geometry/CEntityIDList.h"

io::ReadError CRobinData::DoDataExchange(io::CBlock& block, bool reading)
{
    ClearReadStatus();
    if (CBoundData::DoDataExchange(block, reading) < 0)
    {
        return GetReadStatus();
    }
    // The values are the user's: they are saved (a missing key keeps its value).
    for (auto [key, value] : {std::pair<const char*, Value*>{"Resistance", &m_Resistance},
                              {"Reactance", &m_Reactance},
                              {"SecondResistance", &m_SecondResistance},
                              {"SecondReactance", &m_SecondReactance}})
    {
        const io::ReadError r = io::DoDataExchange(block, reading, key, *value);
        if (r < 0)
        {
            RecordError(r);
        }
    }
    return GetReadStatus();
}

std::unique_ptr<CBoundData> CRobinData::Clone() const
{
    return std::unique_ptr<CBoundData>(new CRobinData(*this));
}

void CRobinData::CopyFrom(const CBoundData& other)
{
    const auto* o = dynamic_cast<const CRobinData*>(&other);
    if (!CopyBaseFrom(other) || !o)
    {
        return;
    }
    m_Resistance = o->m_Resistance;
    m_Reactance = o->m_Reactance;
    m_SecondResistance = o->m_SecondResistance;
    m_SecondReactance = o->m_SecondReactance;
}

bool CRobinData::IsEqual(const CBoundData& other) const
{
    const auto* o = dynamic_cast<const CRobinData*>(&other);
    return o && m_Resistance == o->m_Resistance && m_Reactance == o->m_Reactance &&
           m_SecondResistance == o->m_SecondResistance && m_SecondReactance == o->m_SecondReactance;
}

void CRobinData::SetDefaults()
{
    m_Resistance = Value(kFreeSpaceImpedance, Units::kNoUnits);
    m_Reactance = Value(kFreeSpaceImpedance, Units::kNoUnits);
    m_SecondResistance = Value(0.0, Units::kNoUnits);
    m_SecondReactance = Value(0.0, Units::kNoUnits);
}

void CRobinData::GetValues(std::vector<Value*>& values)
{
    values.insert(values.end(), {&m_Resistance, &m_Reactance, &m_SecondResistance, &m_SecondReactance});
}

bool CRobinData::ValidateAssignment(const CEntityIDList& entities, const VariableValues* variation, bool post)
{
    bool r = CBoundData::ValidateAssignment(entities, variation, post);
    if (entities.IsEmpty())
    {
        if (m_pBoundary)
        {
            m_pBoundary->AddBoundaryMessage(kErrorMessage, ddmsg::kRobinNotAssigned, true);
        }
        r = false;
    }
    return r;
}

void CRobinData::SetupSolverBoundary(CSolverAssignable* solverAssignable) const
{
    if (auto* solver = dynamic_cast<CSolverRobinBoundary*>(solverAssignable))
    {
        solver->m_Resistance = m_Resistance;
        solver->m_Reactance = m_Reactance;
        solver->m_SecondResistance = m_SecondResistance;
        solver->m_SecondReactance = m_SecondReactance;
    }
}
