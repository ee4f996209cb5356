// The umbrella header compiles on its own and declares the library's main classes.
#include "enginebase/enginebase.h"

#include <gtest/gtest.h>
#include <type_traits>

TEST(UmbrellaHeader, DeclaresTheMainClasses)
{
    EXPECT_TRUE(std::is_class_v<EngineSolveSetupHelper>);
    EXPECT_TRUE(std::is_abstract_v<SolveLoopBase>);
    EXPECT_TRUE(std::is_class_v<CFileXferAPI>);
}
