#pragma once
// CQuexSolverSolveSetupMgr: the solver-side list of solve setups that the design-side setup
// manager exports for a solve. It owns its setups; the order is the order they were added.

#include "designdata/setups/CQuexSolverSolveSetup.h"

#include <memory>
#include <vector>

class CQuexSolverSolveSetupMgr
{
public:
    CQuexSolverSolveSetupMgr() = default;
    CQuexSolverSolveSetupMgr(const CQuexSolverSolveSetupMgr&) = delete;
    CQuexSolverSolveSetupMgr& operator=(const CQuexSolverSolveSetupMgr&) = delete;
    virtual ~CQuexSolverSolveSetupMgr() = default;

    // A new, empty solver setup, not yet in the list; the caller owns it until AddSolverSetup.
    virtual std::unique_ptr<CQuexSolverSolveSetup> NewSolverSetup() const
    {
        return std::make_unique<CQuexSolverSolveSetup>();
    }
    // Takes the setup and appends it; null is ignored.
    void AddSolverSetup(std::unique_ptr<CQuexSolverSolveSetup> setup)
    {
        if (setup)
        {
            m_Setups.push_back(std::move(setup));
        }
    }
    const std::vector<std::unique_ptr<CQuexSolverSolveSetup>>& GetSolverSetups() const { return m_Setups; }
    int GetNumSolverSetups() const { return static_cast<int>(m_Setups.size()); }

private:
    std::vector<std::unique_ptr<CQuexSolverSolveSetup>> m_Setups;
};
