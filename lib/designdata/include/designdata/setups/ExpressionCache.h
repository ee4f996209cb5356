#pragma once
// Output-variable expression caches of setups and sweeps: the expressions the solver evaluates
// after each pass or sweep step, optionally one of them as an extra convergence criterion.
//
// Block form, inside the owner's block (written only when there are items, except UseCacheFor):
//   $begin 'ExpressionCache'
//       $begin 'CacheItem'
//           Title='S11' Expression='mag(S(1,1))' Intrinsics=''
//           IsConvergence=true UseRelativeConvergence=1 MaxConvergenceDelta=1 MaxConvergeValue='1'
//           TraceID=3 ReportType=4294967294        (native form; script form: a report name and
//                                                   an 'ExpressionContext' sub-block)
//       $end 'CacheItem'
//   $end 'ExpressionCache'
//   UsingNumSolveSteps=0 ConstantDelta='0s' NumberSolveSteps=1
//   UseCacheFor('a', 'b')
// The four convergence keys are written only for convergence items. When reading,
// "UseRelativeConvergence" and "MaxConvergenceDelta" of the owner's block are the defaults of
// items read without them.

#include "basekit/AString.h"
#include "basekit/id/ID.h"
#include "basekit/io/CBlock.h"
#include "basekit/io/ReadError.h"
#include "basekit/math/AComplex.h"
#include "basekit/name/NameServer.h"
#include "basekit/value/Value.h"
#include "designdata/setups/IExpressionCacheScriptHelper.h"

#include <vector>

class ExpressionCacheItem
{
public:
    static constexpr unsigned kDefaultReportType = static_cast<unsigned>(-2);

    explicit ExpressionCacheItem(IExpressionCacheScriptHelper* helper = nullptr,
                                 int useRelativeConvergence = 0, double maxConvergenceDelta = 0.0);
    ExpressionCacheItem(const ExpressionCacheItem& other);
    ExpressionCacheItem& operator=(const ExpressionCacheItem& other);
    ~ExpressionCacheItem();

    // Equality as the solutions see it (MaxConvergeValue is not compared; a trace identifier
    // is compared only when the other item has one).
    bool operator==(const ExpressionCacheItem& other) const;
    bool operator!=(const ExpressionCacheItem& other) const { return !(*this == other); }

    [[nodiscard]] io::ReadError Exchange(io::CBlock& block, bool reading, bool scriptForm);

    // Change between two passes: 0 when nearly equal, NaN when previous is zero, otherwise the
    // relative change in percent or the absolute change.
    double ConvergenceDelta(const AComplex<double>& previous, const AComplex<double>& current) const;
    bool IsConverged(const AComplex<double>& previous, const AComplex<double>& current) const;

    AString Title;
    AString Expression;
    bool IsConvergence = false;
    int UseRelativeConvergence = 0;
    double MaxConvergenceDelta = 0.0;
    Value MaxConvergeValue;
    ExpressionContextHandle Context = 0;
    unsigned ReportType = kDefaultReportType;
    AString Intrinsics;
    id::ID TraceID = id::invalidID;
    IExpressionCacheScriptHelper* mScriptHelper = nullptr;
};

class ExpressionCache : public OrvaneNameServer
{
public:
    ExpressionCache();

    // Always answers 0.
    [[nodiscard]] io::ReadError Exchange(io::CBlock& block, bool reading, bool scriptForm,
                                         IExpressionCacheScriptHelper* helper);

    ExpressionCacheItem* FindItem(const AString& title);
    const ExpressionCacheItem* FindItem(const AString& title) const;
    const ExpressionCacheItem* GetConvergenceItem() const;
    // Item counts differ or some item differs from the one at the same position.
    bool ItemsDiffer(const ExpressionCache& other) const;
    bool operator==(const ExpressionCache& other) const;
    bool operator!=(const ExpressionCache& other) const { return !(*this == other); }

    // Posts ddmsg::kOutputVariableInvalid for an item the script interface rejects and
    // ddmsg::kConvergenceDeltaNotPositive for a convergence item without a positive delta.
    [[nodiscard]] bool Validate(const AString& setupName, IExpressionCacheScriptHelper* helper) const;

    void GetAllNames(std::vector<AString>& names) const override;

    std::vector<ExpressionCacheItem>& GetItems() { return m_Items; }
    const std::vector<ExpressionCacheItem>& GetItems() const { return m_Items; }
    void AddItem(const ExpressionCacheItem& item) { m_Items.push_back(item); }

    int UseRelativeConvergence = 0;
    double MaxConvergenceDelta = 0.0;
    int UsingNumSolveSteps = 0;
    Value ConstantDelta;
    int NumberSolveSteps = 1;
    std::vector<AString> UseCacheFor;

private:
    std::vector<ExpressionCacheItem> m_Items;
};
