#pragma once
// Output-variable queries.
//
// EMOutputVariableHelper is how design-data code asks about the output variables of a design
// (named expressions, some of which need an evaluation context). The design answers from its
// live definitions; the engine answers from the block that WriteOutputVariableInfo wrote:
//
//   OVMap(S11=1, Gain=2)            one named number per output variable, in map order
//   $begin 'Context'
//       S11(ctxA=10, ctxB=11)       per output variable, its contexts (possibly none)
//       Gain()
//   $end 'Context'
//
// Identifiers travel as numbers and are read back as 32-bit integers; a number that is not an
// integer in the 32-bit range is refused (ExchangeNameIdMap answers 1 for it).

#include "basekit/AString.h"
#include "basekit/id/ID.h"
#include "basekit/io/CBlock.h"
#include "basekit/io/ReadError.h"

#include <map>
#include <set>
#include <vector>

class IOrvaneCommand;
class EMOutputVariableHelper;

// Name -> identifier, ordered by name.
using OutputVariableMap = std::map<AString, id::ID>;
// Identifier -> name.
using OutputVariableIDMap = std::map<id::ID, AString>;

// Decides which entries a map query returns.
using OutputVariableFilter = bool (*)(const EMOutputVariableHelper* helper, const AString& name);

// Accepts every output variable.
bool AcceptAllOutputVariables(const EMOutputVariableHelper* helper, const AString& name);
// Accepts the output variables whose expression needs a context.
bool RequiresContextFilter(const EMOutputVariableHelper* helper, const AString& name);

// Exchanges a name -> identifier map as one function item named key.
// Writing appends key(name1=id1, name2=id2, ...) (also for an empty map) and answers 0.
// Reading: a missing item throws io::ReadError(2) when throwMode is 1, else answers 2 and leaves
// the map; a present item replaces the map with its named numeric arguments (a repeated name
// keeps its first value) and answers 0, or 1 when some argument was not a named integer that
// fits 32 bits (that argument is skipped).
io::ReadError ExchangeNameIdMap(io::CBlock& block, bool reading, const AString& key, OutputVariableMap& map,
                                int throwMode);

class EMOutputVariableHelper
{
public:
    EMOutputVariableHelper() = default;
    virtual ~EMOutputVariableHelper() = default;

    // Appends the names of GetOutputVariablesMap (with the filter) in map order.
    virtual void GetOutputVariableNames(std::vector<AString>& names, OutputVariableFilter filter) const;
    virtual void GetOutputVariablesMap(OutputVariableMap& map, OutputVariableFilter filter) const = 0;
    virtual bool DoesOutputVarExpressionRequireContext(const AString& name) const = 0;
    virtual void GetContextsForOutputVariable(OutputVariableMap& contexts, const AString& outputVariable,
                                              OutputVariableFilter filter) const = 0;
    // Base: nothing.
    virtual void EnableOutputVariableParseCache(bool enable);
    virtual bool IsOutputVariableOfReportType(int reportType, const AString& name) const = 0;
    // Base: the set form with a set holding the one identifier.
    virtual bool IsOutputVariableAffectedByNonVersionedEdits(const IOrvaneCommand* command, int key,
                                                             id::ID outputVariable) const;
    // Base: false.
    virtual bool IsOutputVariableAffectedByNonVersionedEdits(const IOrvaneCommand* command, int key,
                                                             const std::set<id::ID>& outputVariables) const;
    // Base: the assertion "0" and nothing else; a reading implementation overrides it.
    virtual void ReadOutputVariableInfo(const io::CBlock& block);
    // Writes "OVMap" and the "Context" sub-block (see the file comment).
    virtual void WriteOutputVariableInfo(io::CBlock& block);

    // Conveniences; each builds a fresh map through the queries above.
    bool OutputVariableExists(const AString& name) const;
    id::ID GetOutputVariableID(const AString& name) const;
    AString GetOutputVariableName(id::ID outputVariable) const;
    id::ID GetContextID(id::ID outputVariable, const AString& contextName) const;
    AString GetContextName(id::ID outputVariable, id::ID context) const;
    bool HasContext(const AString& outputVariable, id::ID context) const;
    bool HasContext(id::ID outputVariable, id::ID context) const;
    // The filtered map inverted; a later name overwrites an earlier one with the same identifier.
    void GetOutputVariableNamesByID(OutputVariableIDMap& out, OutputVariableFilter filter) const;

private:
    // Context map of a variable with the requires-context filter.
    OutputVariableMap ContextsOf(const AString& outputVariable) const;
};
