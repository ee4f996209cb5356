#pragma once
// ValueUsesIntrinsicVariables: whether a value's expression names one of the platform's
// intrinsic variables (Freq, Pass, Time, X, ...). The names used are appended to names (each
// once, in order of first use), except those listed in allowed (ignoring case); the answer is
// true when at least one name was appended. Only the value's own text is looked at, not the
// values of the design variables it names.

#include "basekit/AString.h"

#include <vector>

class Value;

bool ValueUsesIntrinsicVariables(const Value& value, std::vector<AString>& names,
                                 const std::vector<AString>* allowed = nullptr);
