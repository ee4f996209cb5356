#pragma once
// The thermal feedback handler of a solve loop. Thermal coupling is not available in this engine:
// every query answers kFeedbackFailed and the first one posts kThermalFeedbackUnavailable as a
// warning. Setups still read the old key "ThermalFeedback"; its effect waits for the coupling.

#include "basekit/AString.h"

class SolveLoopVedraFeedbackHandler
{
public:
    // Result bits of a query.
    static constexpr int kFeedbackFailed = 1;
    static constexpr int kUseTemperatureFile = 2;
    static constexpr int kForceSolveWithTemperature = 4;
    static constexpr const char* kQueryName = "vedraThermal";

    explicit SolveLoopVedraFeedbackHandler(const AString& setupName) : m_SetupName(setupName) {}

    // (solution ID, frequency, name) -> result bits.
    int Query(int solutionId, double frequency, const AString& name);

private:
    AString m_SetupName;
    bool m_Reported = false;
};
