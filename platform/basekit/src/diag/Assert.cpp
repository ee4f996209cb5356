#include "basekit/diag/Assert.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <set>
#include <utility>

namespace diag
{
namespace
{
std::mutex g_Mutex;

AssertionHandler& Handler()
{
    static AssertionHandler handler = [](const AssertionFailure& f) {
        std::fprintf(stderr, "Assertion failed: '%s' at %s:%d\n", f.condition.c_str(), f.file.c_str(),
                     f.line);
    };
    return handler;
}

thread_local AssertionCapture* t_Capture = nullptr;

bool AbortRequested()
{
    const char* v = std::getenv("BK_ASSERT_ABORT");
    return v && *v && std::strcmp(v, "0") != 0;
}
} // namespace

AssertionHandler SetAssertionHandler(AssertionHandler handler)
{
    std::lock_guard lock(g_Mutex);
    return std::exchange(Handler(), std::move(handler));
}

bool ReportAssertion(const char* condition, const char* file, int line)
{
    AssertionFailure failure{condition ? condition : "", file ? file : "", line};
    if (t_Capture)
    {
        t_Capture->m_Failures.push_back(std::move(failure));
        return false;
    }
    if (AbortRequested())
    {
        std::fprintf(stderr, "Assertion failed: '%s' at %s:%d\n", failure.condition.c_str(),
                     failure.file.c_str(), failure.line);
        std::abort();
    }
    std::lock_guard lock(g_Mutex);
    static std::set<std::pair<std::string, int>> reportedSites;
    if (!reportedSites.emplace(failure.file, failure.line).second)
        return false;
    if (Handler())
        Handler()(failure);
    return false;
}

AssertionCapture::AssertionCapture() : m_Outer(t_Capture)
{
    t_Capture = this;
}

AssertionCapture::~AssertionCapture()
{
    t_Capture = m_Outer;
    if (m_Outer)
        m_Outer->m_Failures.insert(m_Outer->m_Failures.end(), m_Failures.begin(), m_Failures.end());
}

bool AssertionCapture::Contains(const std::string& condition) const
{
    for (const auto& f : m_Failures)
        if (f.condition == condition)
            return true;
    return false;
}

} // namespace diag
