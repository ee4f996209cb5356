// The manager factory: kernel kinds, the kernel switch and the manager list.

#include "support/GeometryTestSupport.h"

#include <gtest/gtest.h>

TEST(FactoryTest, KernelSwitchSelectsTheLibrary)
{
    struct Case
    {
        std::optional<AString> value;
        const char* library;
    };
    const Case cases[] = {
        {std::nullopt, "Halvex"},  {AString("0"), "Halvex"},  {AString("abc"), "Halvex"},
        {AString("1x"), "Halvex"}, {AString("1"), "Toswald"}, {AString("5"), "Toswald"},
    };
    for (const Case& c : cases)
    {
        EXPECT_EQ(CGeometryManager::GetKernelLibraryName(CGeometryManager::ParseKernelSwitch(c.value)),
                  c.library)
            << (c.value ? *c.value : AString("unset"));
    }
}

TEST(FactoryTest, KindsBeyondTheTableAreServedAsTheDefaultKind)
{
    IGeometryManager* first = CGeometryManager::CreateGeometryManager(false, 7, -1);
    ASSERT_NE(first, nullptr) << CGeometryManager::GetFactoryError();
    EXPECT_EQ(dynamic_cast<CGeometryManager*>(first)->GetKernelKind(), CGeometryManager::kACIS);
    EXPECT_TRUE(CGeometryManager::IsKernelKindBound(0));
    EXPECT_FALSE(CGeometryManager::IsKernelKindBound(7));
    // A second manager shares the cached factory; giving one back keeps the library.
    IGeometryManager* second = CGeometryManager::CreateGeometryManager(true, 0, -1);
    ASSERT_NE(second, nullptr);
    EXPECT_EQ(second->GetKernelFactory(), first->GetKernelFactory());
    CGeometryManager::ReleaseGeometryManager(first);
    EXPECT_TRUE(CGeometryManager::IsKernelKindBound(0));
    CGeometryManager::ReleaseGeometryManager(second);
    CGeometryManager::ReleaseGeometryManager(nullptr);
}

TEST(FactoryTest, UninitialisedManagerAnswersItsDefaults)
{
    IGeometryManager* made = CGeometryManager::CreateGeometryManager(false, 0, -1);
    ASSERT_NE(made, nullptr);
    EXPECT_EQ(made->GetModelUnits(), CGeometryManager::kInitialUnits);
    ValidationOptions options;
    made->GetValidationOptions(options);
    EXPECT_EQ(options, ValidationOptions());
    EXPECT_EQ(options.entityCheckLevel, ValidationOptions::kStrict);
    EXPECT_EQ(made->GetMainManagerInstance(), nullptr);
    CGeometryManager::ReleaseGeometryManager(made);
}
