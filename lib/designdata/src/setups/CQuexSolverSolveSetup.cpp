#include "designdata/setups/CQuexSolverSolveSetup.h"

std::unique_ptr<CSolverSweep> CQuexSolverSolveSetup::CreateSolverSweep(bool transient)
{
    // The solver transient sweep is not built yet: a transient sweep gets the plain view.
    if (transient)
    {
        return std::make_unique<CSolverSweep>();
    }
    return std::make_unique<CSolverFrequencySweep>();
}

void CQuexSolverSolveSetup::AppendSweep(std::unique_ptr<CSolverSweep> sweep)
{
    if (sweep && sweep->GetID() != id::invalidID)
    {
        m_Sweeps.push_back(std::move(sweep));
    }
}

void CQuexSolverSolveSetup::SetZephLink(bool link, const Value& x, const Value& y, const Value& z,
                                        const Value& phi, const Value& theta, const Value& psi)
{
    m_ZephLink = link;
    if (link)
    {
        m_ZephLinkOrigin = {x, y, z, phi, theta, psi};
    }
}
