// The umbrella header compiles on its own and declares the library's main classes.
#include "sparamlib/sparamlib.h"

#include <gtest/gtest.h>
#include <type_traits>

TEST(UmbrellaHeader, DeclaresTheMainClasses)
{
    EXPECT_TRUE(std::is_class_v<CNetworkData>);
    EXPECT_TRUE(std::is_class_v<CQuexModalSolution>);
    EXPECT_TRUE(std::is_class_v<CTerminalPortMatrix>);
}
