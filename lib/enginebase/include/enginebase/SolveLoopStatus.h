#pragma once
// Status codes of a solve loop (0: none yet / success). The solve thread hands the final one to
// the client.

namespace solvestatus
{

inline constexpr int kNone = 0;
inline constexpr int kPrepareFailed = 4;        // the pre-solve check failed
inline constexpr int kCallbacksFailed = 5;      // the client's callbacks could not be taken over
inline constexpr int kRequestChannelFailed = 6; // the solver's request channel could not be made
inline constexpr int kProgramNotStarted = 9;
inline constexpr int kProgramExitCode = 10;
inline constexpr int kFailed = 11;
inline constexpr int kAborted = 13;
inline constexpr int kSimDirFailed = 17;

} // namespace solvestatus
