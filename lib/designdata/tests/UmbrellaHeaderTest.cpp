// The umbrella header compiles on its own and declares the library's main classes.
#include "designdata/designdata.h"

#include <gtest/gtest.h>
#include <type_traits>

TEST(UmbrellaHeader, DeclaresTheMainClasses)
{
    EXPECT_TRUE(std::is_class_v<CBoundaryMgr>);
    EXPECT_TRUE(std::is_class_v<CDrivenSetup>);
    EXPECT_TRUE(std::is_class_v<CTerminalIdentifier>);
    EXPECT_TRUE(std::is_class_v<SimulationData>);
}
