#pragma once
// The script interface through which expression caches reach the solution-manager side: report
// type names, trace identifiers and the opaque evaluation contexts of cached expressions.
// The engine usually has none (caches then keep their contexts at 0 and skip the checks that need
// it). ScriptArgInfo is the script-argument form of a context.

#include "basekit/AString.h"
#include "basekit/id/ID.h"
#include "basekit/io/CBlock.h"

#include <cstdint>
#include <vector>

class ExpressionCacheItem;
class ExpressionCache;

// Opaque handle of an expression context, owned by the script interface; 0 is "none".
using ExpressionContextHandle = std::int64_t;

// A script argument: a type, a name and its data as block items.
class ScriptArgInfo
{
public:
    explicit ScriptArgInfo(int type = 0, AString name = AString()) : m_Type(type), m_Name(std::move(name)) {}

    int GetType() const { return m_Type; }
    const AString& GetName() const { return m_Name; }
    io::CBlock& GetData() { return m_Data; }
    const io::CBlock& GetData() const { return m_Data; }

    // Copies the argument's data items into out; false when there is nothing to export.
    bool ExportToBlock(io::CBlock& out) const;
    // Takes the data items of block.
    void ImportFromBlock(const io::CBlock& block);

private:
    int m_Type;
    AString m_Name;
    io::CBlock m_Data;
};

class IExpressionCacheScriptHelper
{
public:
    virtual ~IExpressionCacheScriptHelper() = default;

    virtual unsigned GetReportTypeFromName(const AString& name) = 0;
    virtual bool GetReportName(unsigned reportType, AString& name) = 0;
    virtual id::ID NewTraceID() = 0;
    virtual void ExportContext(ScriptArgInfo& out, unsigned reportType, int flags, id::ID traceID,
                               ExpressionContextHandle context) = 0;
    virtual void ImportContext(ExpressionContextHandle& out, unsigned reportType, int flags, id::ID traceID,
                               const ScriptArgInfo& arg) = 0;
    virtual void ReleaseContext(ExpressionContextHandle context) = 0;
    virtual ExpressionContextHandle CloneContext(ExpressionContextHandle context) = 0;
    virtual bool AreContextsEqual(ExpressionContextHandle a, ExpressionContextHandle b) = 0;
    virtual void ExchangeContext(io::CBlock& block, bool reading, ExpressionContextHandle& context) = 0;
    virtual bool IsItemValid(const ExpressionCacheItem& item, int flags) = 0;
    // Base: nothing.
    virtual void OnUseCacheForRead(std::vector<AString>& useCacheFor);
    // Base: true.
    virtual bool IsCacheValid(const ExpressionCache& cache, const AString& setupName);
};
