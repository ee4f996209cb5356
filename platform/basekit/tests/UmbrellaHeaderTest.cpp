// The umbrella header compiles on its own and declares the library's main classes.
#include "basekit/basekit.h"

#include <gtest/gtest.h>
#include <type_traits>

TEST(UmbrellaHeader, DeclaresTheMainClasses)
{
    EXPECT_TRUE(std::is_class_v<AString>);
    EXPECT_TRUE(std::is_class_v<io::CBlock>);
    EXPECT_TRUE(std::is_class_v<CMaterial>);
}
