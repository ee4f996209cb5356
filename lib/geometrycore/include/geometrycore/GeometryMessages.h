#pragma once
// The messages of the geometry modeller (group 7): numbers, help numbers and the one routine
// that posts them to the calling thread's engine message manager.

#include "basekit/AString.h"
#include "basekit/id/ID.h"
#include "basekit/msg/OrvaneMessage.h"

#include <initializer_list>

namespace geommsg
{

inline constexpr int kGroup = 7;
inline constexpr int kNoHelp = -1;

// Numbers (text ids) of group 7.
inline constexpr int kValueNotNumeric = 5;
inline constexpr int kBoxSizeZero = 6;
inline constexpr int kBadAxisName = 13;
inline constexpr int kAxisZero = 28;
inline constexpr int kBadPlaneName = 47;
inline constexpr int kAxesParallel = 96;
inline constexpr int kModelHasNoPart = 7;
inline constexpr int kPartsIntersect = 8;
inline constexpr int kReservedName = 103;
inline constexpr int kPartHasNoBody = 123;
inline constexpr int kModelSizeOutOfRange = 125;
inline constexpr int kPartIDInvalid = 137;
inline constexpr int kValidationStopped = 148;
inline constexpr int kReservedPartName = 156;
inline constexpr int kPartFailed = 161;
inline constexpr int kOperationMadeNoBody = 165;
inline constexpr int kCoordinateSystemFailed = 167;
inline constexpr int kPartRenamed = 183;
inline constexpr int kPlanarModelSolid = 227;
inline constexpr int kPlanarModelNegativeX = 229;
inline constexpr int kBodyCheckFailed = 261;
inline constexpr int kBodyChecksFailed = 262;
inline constexpr int kIntersectionChecksSkipped = 315;
inline constexpr int kAllChecksSkipped = 316;
inline constexpr int kEntityChecksSkipped = 317;

// Help numbers.
inline constexpr int kModelHasNoPartHelp = 120007;
inline constexpr int kPartsIntersectHelp = 120008;
inline constexpr int kBodyCheckHelp = 120024;
inline constexpr int kPlanarModelHelp = 120091;

// Posts (severity, 7, number, help, 6) with the arguments by position; the entity, when
// valid, is the message's action entity.
void Post(MessageSeverity severity, int number, int help, std::initializer_list<AString> args = {},
          id::ID entity = id::invalidID);

// The formatted text of a message (as the message libraries show it).
AString Format(int number, std::initializer_list<AString> args);

} // namespace geommsg
