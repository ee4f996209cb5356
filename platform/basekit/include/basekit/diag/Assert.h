#pragma once
// Assertions that report and continue.
//
// BK_ASSERT(cond) evaluates cond once; when it is false the failure (condition text,
// source file, line) goes to the process-wide assertion handler and execution goes on,
// so code after an assertion must stay safe on its own. Each failing site is reported
// once per process (the handler sees the first failure of every site); capture scopes
// see every failure. Setting the environment variable BK_ASSERT_ABORT=1 makes a failure
// print and abort instead, for developer runs under a debugger.

#include <functional>
#include <string>
#include <vector>

namespace diag
{

struct AssertionFailure
{
    std::string condition;
    std::string file;
    int line = 0;
};

using AssertionHandler = std::function<void(const AssertionFailure&)>;

// Replaces the handler; returns the previous one. The default handler writes one line
// to stderr.
AssertionHandler SetAssertionHandler(AssertionHandler handler);

// Called by the macros; returns cond so that the macro can be used in expressions.
bool ReportAssertion(const char* condition, const char* file, int line);

// Collects every assertion failure raised on this thread while it lives (nested scopes
// each see the failures of their own lifetime). Failures captured here are not passed to
// the process handler.
class AssertionCapture
{
public:
    AssertionCapture();
    ~AssertionCapture();
    AssertionCapture(const AssertionCapture&) = delete;
    AssertionCapture& operator=(const AssertionCapture&) = delete;

    const std::vector<AssertionFailure>& Failures() const { return m_Failures; }
    bool Empty() const { return m_Failures.empty(); }
    // True when an assertion with exactly this condition text was reported.
    bool Contains(const std::string& condition) const;
    void Clear() { m_Failures.clear(); }

private:
    friend bool ReportAssertion(const char*, const char*, int);
    std::vector<AssertionFailure> m_Failures;
    AssertionCapture* m_Outer = nullptr;
};

} // namespace diag

#define BK_ASSERT(cond) ((cond) ? true : ::diag::ReportAssertion(#cond, __FILE__, __LINE__))
// Reports the given text instead of the condition's source text.
#define BK_ASSERT_MSG(cond, text) ((cond) ? true : ::diag::ReportAssertion(text, __FILE__, __LINE__))
