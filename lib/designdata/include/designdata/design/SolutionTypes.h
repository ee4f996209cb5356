#pragma once
// The solution types of a design (block "DesignDataManager", item SolutionType, written by
// name in this order), and the one test which of them solve in the time domain.

namespace solutiontype
{

inline constexpr int kDrivenModal = 0;      // "DrivenModal"
inline constexpr int kDrivenTerminal = 1;   // "DrivenTerminal"
inline constexpr int kEigenmode = 2;        // "Eigenmode"
inline constexpr int kTransientNetwork = 3; // "Transient Network"
inline constexpr int kTransient = 4;        // "Transient"

// True for the two time-domain solution types.
constexpr bool IsTransientSolution(int solutionType)
{
    return solutionType == kTransientNetwork || solutionType == kTransient;
}

} // namespace solutiontype
