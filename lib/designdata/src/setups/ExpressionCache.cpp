#include "designdata/setups/ExpressionCache.h"
#include "designdata/design/DesignDataMessages.h"

#include "basekit/diag/Assert.h"
#include "basekit/io/DataExchange.h"
#include "basekit/msg/MessageManager.h"
#include "basekit/value/ValueExchange.h"
#include "designdata/design/NearlyEqual.h"

#include <cmath>
#include <complex>
#include <limits>

// ---- ScriptArgInfo / IExpressionCacheScriptHelper ------------------------------------------

bool ScriptArgInfo::ExportToBlock(io::CBlock& out) const
{
    if (m_Data.Empty())
    {
        return false;
    }
    for (const io::CBlockItemPtr& item : m_Data.GetItems())
    {
        out.Append(*item);
    }
    return true;
}

void ScriptArgInfo::ImportFromBlock(const io::CBlock& block)
{
    m_Data = block;
}

void IExpressionCacheScriptHelper::OnUseCacheForRead(std::vector<AString>&) {}

bool IExpressionCacheScriptHelper::IsCacheValid(const ExpressionCache&, const AString&)
{
    return true;
}

// ---- ExpressionCacheItem -------------------------------------------------------------------

ExpressionCacheItem::ExpressionCacheItem(IExpressionCacheScriptHelper* helper, int useRelativeConvergence,
                                         double maxConvergenceDelta)
    : UseRelativeConvergence(useRelativeConvergence), MaxConvergenceDelta(maxConvergenceDelta),
      MaxConvergeValue(maxConvergenceDelta, Units::kNoUnits), mScriptHelper(helper)
{
}

ExpressionCacheItem::ExpressionCacheItem(const ExpressionCacheItem& other)
    : Title(other.Title), Expression(other.Expression), IsConvergence(other.IsConvergence),
      UseRelativeConvergence(other.UseRelativeConvergence), MaxConvergenceDelta(other.MaxConvergenceDelta),
      MaxConvergeValue(other.MaxConvergeValue), ReportType(other.ReportType), Intrinsics(other.Intrinsics),
      TraceID(other.TraceID), mScriptHelper(other.mScriptHelper)
{
    Context = (mScriptHelper && other.Context) ? mScriptHelper->CloneContext(other.Context) : 0;
}

ExpressionCacheItem& ExpressionCacheItem::operator=(const ExpressionCacheItem& other)
{
    if (this == &other)
    {
        return *this;
    }
    ExpressionCacheItem copy(other);
    std::swap(Title, copy.Title);
    std::swap(Expression, copy.Expression);
    IsConvergence = copy.IsConvergence;
    UseRelativeConvergence = copy.UseRelativeConvergence;
    MaxConvergenceDelta = copy.MaxConvergenceDelta;
    std::swap(MaxConvergeValue, copy.MaxConvergeValue);
    ReportType = copy.ReportType;
    std::swap(Intrinsics, copy.Intrinsics);
    TraceID = copy.TraceID;
    // Swap context and helper so that the copy releases our old context through our old helper.
    std::swap(Context, copy.Context);
    std::swap(mScriptHelper, copy.mScriptHelper);
    return *this;
}

ExpressionCacheItem::~ExpressionCacheItem()
{
    if (mScriptHelper && Context)
    {
        mScriptHelper->ReleaseContext(Context);
    }
}

bool ExpressionCacheItem::operator==(const ExpressionCacheItem& other) const
{
    if (IsConvergence != other.IsConvergence)
    {
        return false;
    }
    if (IsConvergence && (UseRelativeConvergence != other.UseRelativeConvergence ||
                          MaxConvergenceDelta != other.MaxConvergenceDelta))
    {
        return false;
    }
    if (other.TraceID != id::invalidID && other.TraceID != TraceID)
    {
        return false;
    }
    if (Title != other.Title || Expression != other.Expression)
    {
        return false;
    }
    if (mScriptHelper && !mScriptHelper->AreContextsEqual(Context, other.Context))
    {
        return false;
    }
    return ReportType == other.ReportType && Intrinsics == other.Intrinsics;
}

io::ReadError ExpressionCacheItem::Exchange(io::CBlock& block, bool reading, bool scriptForm)
{
    io::DoDataExchange(block, reading, "Title", Title);
    io::DoDataExchange(block, reading, "Expression", Expression);
    io::DoDataExchange(block, reading, "Intrinsics", Intrinsics);

    if (reading || IsConvergence)
    {
        io::DoDataExchange(block, reading, "IsConvergence", IsConvergence);
        io::DoDataExchange(block, reading, "UseRelativeConvergence", UseRelativeConvergence);
        io::DoDataExchange(block, reading, "MaxConvergenceDelta", MaxConvergenceDelta);
        if (io::DoDataExchange(block, reading, "MaxConvergeValue", MaxConvergeValue) == io::kMissing &&
            reading)
        {
            MaxConvergeValue = Value(MaxConvergenceDelta, Units::kNoUnits);
        }
    }

    if (scriptForm)
    {
        if (!BK_ASSERT_MSG(mScriptHelper, "mScriptHelper"))
        {
            return io::kNoError;
        }
        if (reading)
        {
            AString reportName;
            if (block.Query("ReportType", reportName))
            {
                ReportType = mScriptHelper->GetReportTypeFromName(reportName);
            }
            if (const io::CBlock* contextBlock = block.FindBlock("ExpressionContext"))
            {
                ScriptArgInfo arg;
                arg.ImportFromBlock(*contextBlock);
                mScriptHelper->ImportContext(Context, ReportType, 0, id::invalidID, arg);
            }
        }
        else
        {
            AString reportName;
            if (mScriptHelper->GetReportName(ReportType, reportName))
            {
                block.Add("ReportType", reportName);
            }
            else
            {
                BK_ASSERT_MSG(false, "somebody did not implement GetReportName");
            }
            ScriptArgInfo arg(0, AString());
            mScriptHelper->ExportContext(arg, ReportType, 0, id::invalidID, Context);
            io::CBlock contextBlock;
            if (!arg.ExportToBlock(contextBlock))
            {
                return io::kMissing;
            }
            contextBlock.SetName("ExpressionContext");
            block.AddBlock(std::move(contextBlock));
        }
        return io::kNoError;
    }

    io::DoDataExchange(block, reading, "TraceID", TraceID);
    io::DoDataExchange(block, reading, "ReportType", ReportType);
    if (mScriptHelper)
    {
        mScriptHelper->ExchangeContext(block, reading, Context);
    }
    return io::kNoError;
}

double ExpressionCacheItem::ConvergenceDelta(const AComplex<double>& previous,
                                             const AComplex<double>& current) const
{
    const double rel[2] = {1e-14, 1e-14};
    const double abs[2] = {0.0, 0.0};
    if (IsNearlyEqual(previous, current, rel, abs))
    {
        return 0.0;
    }
    if (IsNearlyEqual(previous, AComplex<double>(0.0, 0.0), rel, abs))
    {
        return std::numeric_limits<double>::quiet_NaN();
    }
    const std::complex<double> p(previous.re, previous.im);
    const std::complex<double> c(current.re, current.im);
    if (UseRelativeConvergence)
    {
        return std::abs((c - p) / p) * 100.0;
    }
    return std::abs(c - p);
}

bool ExpressionCacheItem::IsConverged(const AComplex<double>& previous, const AComplex<double>& current) const
{
    const double delta = ConvergenceDelta(previous, current);
    if (std::isnan(delta))
    {
        return false;
    }
    return delta <= MaxConvergenceDelta || delta <= MaxConvergeValue.GetValue();
}

// ---- ExpressionCache -----------------------------------------------------------------------

ExpressionCache::ExpressionCache() : ConstantDelta(0.0, Units::kSec) {}

io::ReadError ExpressionCache::Exchange(io::CBlock& block, bool reading, bool scriptForm,
                                        IExpressionCacheScriptHelper* helper)
{
    if (reading)
    {
        io::DoDataExchange(block, true, "UseRelativeConvergence", UseRelativeConvergence);
        io::DoDataExchange(block, true, "MaxConvergenceDelta", MaxConvergenceDelta);
        io::CBlock* cacheBlock = block.FindBlock("ExpressionCache");
        if (!cacheBlock)
        {
            if (helper)
            {
                helper->OnUseCacheForRead(UseCacheFor);
            }
            return io::kNoError;
        }
        // An item whose keys do not read is kept as far as it read; the failure is answered.
        io::CReadError result;
        for (io::CBlock_item& child : *cacheBlock)
        {
            io::CBlock* itemBlock = child.AsBlock();
            if (!itemBlock)
            {
                continue;
            }
            ExpressionCacheItem item(helper, UseRelativeConvergence, MaxConvergenceDelta);
            result.AddFailure(item.Exchange(*itemBlock, true, scriptForm));
            if (item.TraceID == id::invalidID)
            {
                if (!IsNameValid(item.Title))
                {
                    continue; // dropped without a message
                }
                while (ExpressionCacheItem* existing = FindItem(item.Title))
                {
                    m_Items.erase(m_Items.begin() + (existing - m_Items.data()));
                }
                if (helper)
                {
                    item.TraceID = helper->NewTraceID();
                }
            }
            m_Items.push_back(item);
        }
        io::DoDataExchange(block, true, "UsingNumSolveSteps", UsingNumSolveSteps);
        io::DoDataExchange(block, true, "ConstantDelta", ConstantDelta);
        io::DoDataExchange(block, true, "NumberSolveSteps", NumberSolveSteps);
        ExchangeStringList(block, true, "UseCacheFor", UseCacheFor);
        if (UseCacheFor.empty() && helper)
        {
            helper->OnUseCacheForRead(UseCacheFor);
        }
        return result;
    }

    io::CReadError written;
    if (!m_Items.empty())
    {
        io::CBlock& cacheBlock = block.AddBlock("ExpressionCache");
        for (ExpressionCacheItem& item : m_Items)
        {
            io::CBlock& itemBlock = cacheBlock.AddBlock("CacheItem");
            written.AddFailure(item.Exchange(itemBlock, false, scriptForm));
        }
        io::DoDataExchange(block, false, "UsingNumSolveSteps", UsingNumSolveSteps);
        io::DoDataExchange(block, false, "ConstantDelta", ConstantDelta);
        io::DoDataExchange(block, false, "NumberSolveSteps", NumberSolveSteps);
    }
    ExchangeStringList(block, false, "UseCacheFor", UseCacheFor);
    return written;
}

ExpressionCacheItem* ExpressionCache::FindItem(const AString& title)
{
    for (ExpressionCacheItem& item : m_Items)
    {
        if (CompareNames(item.Title, title) == 0)
        {
            return &item;
        }
    }
    return nullptr;
}

const ExpressionCacheItem* ExpressionCache::FindItem(const AString& title) const
{
    return const_cast<ExpressionCache*>(this)->FindItem(title);
}

const ExpressionCacheItem* ExpressionCache::GetConvergenceItem() const
{
    for (const ExpressionCacheItem& item : m_Items)
    {
        if (item.IsConvergence)
        {
            return &item;
        }
    }
    return nullptr;
}

bool ExpressionCache::ItemsDiffer(const ExpressionCache& other) const
{
    if (m_Items.size() != other.m_Items.size())
    {
        return true;
    }
    for (size_t i = 0; i < m_Items.size(); ++i)
    {
        if (m_Items[i] != other.m_Items[i])
        {
            return true;
        }
    }
    return false;
}

bool ExpressionCache::operator==(const ExpressionCache& other) const
{
    return m_Items.size() == other.m_Items.size() && UsingNumSolveSteps == other.UsingNumSolveSteps &&
           ConstantDelta == other.ConstantDelta && NumberSolveSteps == other.NumberSolveSteps &&
           UseCacheFor == other.UseCacheFor && !ItemsDiffer(other);
}

bool ExpressionCache::Validate(const AString& setupName, IExpressionCacheScriptHelper* helper) const
{
    if (!helper)
    {
        return true;
    }
    bool ok = true;
    for (const ExpressionCacheItem& item : m_Items)
    {
        if (!helper->IsItemValid(item, 0))
        {
            PostEngineMessage(kErrorMessage, ddmsg::kOutputVariableInvalid, {setupName, item.Title});
            ok = false;
        }
        if (item.IsConvergence && item.MaxConvergenceDelta <= 0.0)
        {
            PostEngineMessage(kErrorMessage, ddmsg::kConvergenceDeltaNotPositive, {setupName, item.Title});
            ok = false;
        }
    }
    return ok && helper->IsCacheValid(*this, setupName);
}

void ExpressionCache::GetAllNames(std::vector<AString>& names) const
{
    for (const ExpressionCacheItem& item : m_Items)
    {
        names.push_back(item.Title);
    }
}
