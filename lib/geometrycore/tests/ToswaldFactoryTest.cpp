// With "UseToswald" set the factory binds the other kernel library, which is not shipped: no
// manager, and a clear error. (A program of its own: the switch is read once per process.)

#include "geometrycore/CGeometryManager.h"

#include <gtest/gtest.h>

#include <cstdlib>

TEST(ToswaldFactoryTest, MissingLibraryMakesNoManager)
{
    ASSERT_EQ(setenv("UseToswald", "1", 1), 0);
    EXPECT_EQ(CGeometryManager::CreateGeometryManager(true, 0, -1), nullptr);
    AString error = CGeometryManager::GetFactoryError();
    EXPECT_NE(error.find("libToswald.so"), AString::npos) << error;
    EXPECT_FALSE(CGeometryManager::IsKernelKindBound(0));
    // The switch is not read again: clearing the variable changes nothing in this process.
    unsetenv("UseToswald");
    EXPECT_EQ(CGeometryManager::CreateGeometryManager(true, 0, -1), nullptr);
}
