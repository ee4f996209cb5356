#include "basekit/sys/Environment.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <thread>
#include <vector>

namespace
{

constexpr const char* kReal = "BK_ENVTEST_REAL";
constexpr const char* kOther = "BK_ENVTEST_OTHER";

class EnvironmentTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ::setenv(kReal, "real value", 1);
        ::unsetenv(kOther);
    }
    void TearDown() override { ::unsetenv(kReal); }
};

TEST_F(EnvironmentTest, ReadsTheProcessEnvironment)
{
    EXPECT_EQ(sys::GetEnv(kReal), AString("real value"));
    EXPECT_TRUE(sys::HasEnv(kReal));
    EXPECT_FALSE(sys::GetEnv(kOther).has_value());
    EXPECT_FALSE(sys::HasEnv(kOther));
    EXPECT_FALSE(sys::HasEnv(""));
    EXPECT_FALSE(sys::HasEnv("A=B"));
    ::setenv(kOther, "", 1);
    EXPECT_EQ(sys::GetEnv(kOther), AString(""));
    EXPECT_TRUE(sys::HasEnv(kOther));
}

TEST_F(EnvironmentTest, OverridesSetHideNestAndRestore)
{
    {
        sys::EnvironmentOverride outer;
        outer.Set(kOther, "1").Unset(kReal);
        EXPECT_EQ(sys::GetEnv(kOther), AString("1"));
        EXPECT_FALSE(sys::HasEnv(kReal));
        {
            sys::EnvironmentOverride inner(kReal, "inner");
            inner.Set(kOther, "2").Set(kOther, "3"); // touched twice in one scope
            EXPECT_EQ(sys::GetEnv(kReal), AString("inner"));
            EXPECT_EQ(sys::GetEnv(kOther), AString("3"));
        }
        EXPECT_FALSE(sys::HasEnv(kReal));
        EXPECT_EQ(sys::GetEnv(kOther), AString("1"));
        // Overrides are seen through these functions only.
        EXPECT_EQ(std::getenv(kOther), nullptr);
    }
    EXPECT_EQ(sys::GetEnv(kReal), AString("real value"));
    EXPECT_FALSE(sys::HasEnv(kOther));
}

TEST_F(EnvironmentTest, NumbersAndFlags)
{
    struct Case
    {
        const char* text; // nullptr: not set
        bool hasNumber;
        double number;
        bool hasInteger;
        bool flag;
    };
    const Case cases[] = {
        {nullptr, false, 0, false, false}, {"", false, 0, false, false},   {" 12 ", true, 12, true, true},
        {"2.5", true, 2.5, false, true},   {"0", true, 0, true, false},    {"off", false, 0, false, false},
        {"FALSE", false, 0, false, false}, {"No", false, 0, false, false}, {"yes", false, 0, false, true},
        {"3mm", false, 0, false, true},
    };
    for (const Case& c : cases)
    {
        sys::EnvironmentOverride env;
        if (c.text)
        {
            env.Set(kOther, c.text);
        }
        const char* label = c.text ? c.text : "(unset)";
        EXPECT_EQ(sys::GetEnvNumber(kOther).has_value(), c.hasNumber) << label;
        if (c.hasNumber)
        {
            EXPECT_EQ(*sys::GetEnvNumber(kOther), c.number) << label;
        }
        EXPECT_EQ(sys::GetEnvInteger(kOther).has_value(), c.hasInteger) << label;
        EXPECT_EQ(sys::GetEnvFlag(kOther), c.flag) << label;
    }
}

TEST_F(EnvironmentTest, ConcurrentReadersAndScopes)
{
    std::vector<std::thread> threads;
    for (int t = 0; t < 4; ++t)
    {
        threads.emplace_back(
            [t]
            {
                const AString name = AString::Fmt("BK_ENVTEST_T%d", t);
                for (int i = 0; i < 500; ++i)
                {
                    sys::EnvironmentOverride env(name, AString::Fmt("%d", i));
                    EXPECT_EQ(sys::GetEnvInteger(name), i);
                    EXPECT_EQ(sys::GetEnv(kReal), AString("real value"));
                }
                EXPECT_FALSE(sys::HasEnv(name));
            });
    }
    for (std::thread& th : threads)
    {
        th.join();
    }
}

} // namespace
