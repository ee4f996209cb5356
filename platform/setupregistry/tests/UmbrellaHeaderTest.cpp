// The umbrella header compiles on its own and declares the library's main classes.
#include "setupregistry/setupregistry.h"

#include <gtest/gtest.h>
#include <type_traits>

TEST(UmbrellaHeader, DeclaresTheMainClasses)
{
    EXPECT_TRUE(std::is_class_v<CSolveSetup>);
    EXPECT_TRUE(std::is_class_v<CSolveSetupMgr>);
    EXPECT_TRUE(std::is_class_v<DataLink>);
}
