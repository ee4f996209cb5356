#pragma once
// Block exchange of values: io::DoDataExchange overloads for Value and FloatValue.
//
// Writing appends key='value text' (Value::GetValueText). Reading takes the item's text (numbers
// read as their text) and sets it with SetValueText in the member's current unit (GetUnits):
//   missing key             2 (kMissing), member unchanged; a required read throws io::ReadError(2)
//   text that does not parse -1 (kBadValue), member unchanged
//   otherwise               0
// The function-item forms exchange named arguments the same way; the list forms exchange the
// unnamed arguments of a function item named key (reading: every argument that parses is
// appended in `units`, one that does not makes the result -1).

#include "basekit/io/DataExchange.h"
#include "basekit/value/Value.h"

#include <vector>

namespace io
{

ReadError DoDataExchange(CBlock& block, bool reading, const AString& key, Value& member,
                         TExcRq required = kExcOptional);
ReadError DoDataExchange(CBlock& block, bool reading, const AString& key, FloatValue& member,
                         TExcRq required = kExcOptional);
ReadError DoDataExchange(CBlock& block, bool reading, const AString& key, ComplexValue& member,
                         TExcRq required = kExcOptional);
ReadError DoDataExchange(CBlock_func& func, bool reading, const AString& key, Value& member,
                         TExcRq required = kExcOptional);
ReadError DoDataExchange(CBlock_func& func, bool reading, const AString& key, FloatValue& member,
                         TExcRq required = kExcOptional);

ReadError DoDataExchange(CBlock& block, bool reading, const AString& key, std::vector<Value>& members,
                         Units::FullUnitType units, TExcRq required = kExcOptional);
ReadError DoDataExchange(CBlock& block, bool reading, const AString& key, std::vector<FloatValue>& members,
                         Units::FullUnitType units, TExcRq required = kExcOptional);

} // namespace io
