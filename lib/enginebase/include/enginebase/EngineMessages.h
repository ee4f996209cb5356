#pragma once
// Message numbers of the messages the engine frame posts (group, text id, message id), with what
// each reports. Errors; they carry the kind kEngineMessageKind.

#include "basekit/msg/OrvaneMessage.h"

namespace enginemsg
{

inline constexpr int kSolveGroup = 5;
inline constexpr int kProgramGroup = 30000;
// The kind of the frame's error messages.
inline constexpr int kEngineMessageKind = 7;

// A file could not be sent to the client (arguments: local path, remote path).
inline constexpr MessageCode kFileSendFailed{kSolveGroup, 10112, 5134};
// A file could not be copied or moved to its destination (source, destination, system text).
inline constexpr MessageCode kFileCopyFailed{kSolveGroup, 10113, 5135};
// A file could not be retrieved (name, source, system text).
inline constexpr MessageCode kFileRetrieveFailed{kSolveGroup, 10114, 5136};
// A file could not be received from the client (remote path, local path).
inline constexpr MessageCode kFileReceiveFailed{kSolveGroup, 10115, 5137};
// The solve could not be prepared (pre-solve check or callbacks).
inline constexpr MessageCode kSolvePrepareFailed{kSolveGroup, 10117, 5138};
// The solver's request channel could not be created.
inline constexpr MessageCode kRequestChannelFailed{kSolveGroup, 10118, 5139};
// A program did not start (program).
inline constexpr MessageCode kProgramNotStarted{kSolveGroup, 10119, 5140};
// A program ended with an unexpected exit code (program).
inline constexpr MessageCode kProgramExitCode{kSolveGroup, 10120, 5141};
// A program ended without an exit code: killed, or at its time limit (program).
inline constexpr MessageCode kProgramNoExitCode{kSolveGroup, 10121, 5142};
// A program did not start, with the system's code (program, code).
inline constexpr MessageCode kProgramStartCode{kProgramGroup, 131, 0};
// The simulation folder could not be created (temporary folder).
inline constexpr MessageCode kSimDirFailed{kSolveGroup, 10193, 5285};
// The solve step of a program failed (step text).
inline constexpr MessageCode kSolveStepFailed{kSolveGroup, 10122, 5143};
// Thermal feedback is not available in this engine (setup name).
inline constexpr MessageCode kThermalFeedbackUnavailable{kSolveGroup, 10124, 5145};

} // namespace enginemsg
