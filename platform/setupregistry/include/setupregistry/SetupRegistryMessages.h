#pragma once
// Message numbers of the messages the setup registry posts itself (group, text id, message id).
// Their texts live in the message table of group 12:
//   101 "The name '%1' of a solve setup is not valid: %2"
//   102 "Two solve setups are named '%1'."
//   103 "The design has no solve setup."
//   104 "The data link names no source project."
//   105 "The data link names no source design."
//   106 "The data link names no source solution."
// All are errors (severity 1).

namespace setupmsg
{

inline constexpr int kGroup = 12;

inline constexpr int kInvalidSetupName = 101;   // args: name, reason
inline constexpr int kDuplicateSetupName = 102; // args: name
inline constexpr int kNoSetups = 103;           // no args
inline constexpr int kLinkNoProject = 104;      // no args
inline constexpr int kLinkNoDesign = 105;       // no args
inline constexpr int kLinkNoSolution = 106;     // no args

} // namespace setupmsg
