#pragma once
// CQuexSolverSolveSetup: the solver-side view of one solve setup, filled by the design-side
// setup (driven or eigenmode) for the engine's solve loop. Numbers are SI. It owns its sweeps.

#include "basekit/AString.h"
#include "basekit/id/ID.h"
#include "basekit/value/Value.h"
#include "designdata/sweeps/CSolverSweep.h"

#include <memory>
#include <vector>

class CQuexSolverSolveSetup
{
public:
    CQuexSolverSolveSetup() = default;
    CQuexSolverSolveSetup(const CQuexSolverSolveSetup&) = delete;
    CQuexSolverSolveSetup& operator=(const CQuexSolverSolveSetup&) = delete;

    // A new solver sweep of the right kind, not yet appended; the caller owns it.
    static std::unique_ptr<CSolverSweep> CreateSolverSweep(bool transient);
    // Takes the sweep; a null sweep or one with the invalid ID is dropped.
    void AppendSweep(std::unique_ptr<CSolverSweep> sweep);
    const std::vector<std::unique_ptr<CSolverSweep>>& GetSweeps() const { return m_Sweeps; }

    // The link call: the flag, and only when it is on the six origin values.
    void SetZephLink(bool link, const Value& x, const Value& y, const Value& z, const Value& phi,
                     const Value& theta, const Value& psi);
    bool GetZephLink() const { return m_ZephLink; }
    // X, Y, Z, Phi, Theta, Psi.
    const std::vector<Value>& GetZephLinkOrigin() const { return m_ZephLinkOrigin; }

    void SetDerivativeVariables(const std::vector<AString>& names, const std::vector<int>& flags)
    {
        m_DerivativeVariables = names;
        m_DerivativeFlags = flags;
    }
    const std::vector<AString>& GetDerivativeVariables() const { return m_DerivativeVariables; }
    const std::vector<int>& GetDerivativeFlags() const { return m_DerivativeFlags; }

    AString Name;
    id::ID SetupID = id::invalidID;
    double PercentRefinement = 0.0;
    // Adaptive passes the solver makes (0 for a ports-only solve).
    int MaximumPasses = 0;
    int MaxTetIncrease = 0;
    // Hertz: a driven setup's adaptive frequency, an eigenmode setup's minimum frequency.
    double Frequency = 0.0;
    int NumModes = 0;
    double PortAccuracy = 0.0;
    int PortMaxTri = 0;
    int PortMinTri = 0;
    bool UseABCOnPort = false;
    int BasisOrder = 0;
    bool UseIterativeSolver = false;
    double IterativeResidual = 0.0;
    bool SaveAnyFields = true;
    bool SaveRadFieldsOnly = false;

private:
    std::vector<std::unique_ptr<CSolverSweep>> m_Sweeps;
    std::vector<AString> m_DerivativeVariables;
    std::vector<int> m_DerivativeFlags;
    std::vector<Value> m_ZephLinkOrigin;
    bool m_ZephLink = false;
};
