// Model validation: the findings posted and the answer, on real kernel bodies; the kernel
// check is made to fail for bodies named "Bad..." by a kernel wrapper.

#include "support/FailingCheckKernel.h"
#include "support/GeometryTestSupport.h"

#include "halvex/KernelLibrary.h"

#include "basekit/msg/RecordingMessageManager.h"

#include <gtest/gtest.h>

namespace
{

class ValidationTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        AString error;
        INativeKernelFactory* real = CKernelLibrary::LoadByName("Halvex", error);
        ASSERT_NE(real, nullptr) << error;
        m_Factory = std::make_unique<CFailingCheckFactory>(real);
        m_Manager.reset(dynamic_cast<CGeometryManager*>(
            CGeometryManager::CreateGeometryManagerForFactory(m_Factory.get(), true, 0, -1)));
        ASSERT_TRUE(m_Manager);
        m_Manager->Initialize(nullptr, Units::kMm, id::invalidID);
        m_Manager->SetModelerType(CGeometryManager::kSolveModeler);
    }

    void SetLevel(int level, bool skipIntersections)
    {
        ValidationOptions options;
        options.entityCheckLevel = level;
        options.skipIntersectionChecks = skipIntersections;
        m_Manager->SetValidationOptions(options);
    }
    std::vector<MessageKey> Keys() const { return m_Messages.Ids(); }

    RecordingMessageManager m_Messages;
    MessageManagerScope m_Scope{m_Messages};
    std::unique_ptr<CFailingCheckFactory> m_Factory;
    ManagerPtr m_Manager;
};

} // namespace

TEST_F(ValidationTest, ModelWithoutParts)
{
    EXPECT_FALSE(m_Manager->ValidateModel(nullptr, false, false));
    EXPECT_EQ(Keys(), (std::vector<MessageKey>{{7, 7, 120007}}));
}

TEST_F(ValidationTest, APartNamedBackgroundFailsWhateverTheStopFlag)
{
    id::ID partID = AddBox(*m_Manager, "Box1", CPos3D(0, 0, 0), CVec3D(1, 1, 1));
    m_Manager->GetOperationsManager()->FindPart(partID)->Attributes().m_Name = "Background";
    EXPECT_FALSE(m_Manager->ValidateModel(nullptr, false, false));
    ASSERT_EQ(Keys(), (std::vector<MessageKey>{{7, 103, -1}}));
    MessageRecord message = m_Messages.Records()[0];
    EXPECT_EQ(message.severity, kErrorMessage);
    ASSERT_EQ(message.args.size(), 2u);
    EXPECT_EQ(message.args[0], "part");
}

TEST_F(ValidationTest, KernelCheckFindingsBySeverity)
{
    struct Case
    {
        const char* what;
        int level;
        std::vector<const char*> names;
        bool expected;
        std::vector<MessageKey> messages;
        MessageSeverity checkSeverity;
    };
    const Case cases[] = {
        {"warning level: a warning, no summary",
         ValidationOptions::kWarningOnly,
         {"BadBox", "Good"},
         true,
         {{7, 261, 120024}},
         kWarningMessage},
        {"strict level: two errors and one summary",
         ValidationOptions::kStrict,
         {"BadOne", "BadTwo"},
         false,
         {{7, 261, 120024}, {7, 261, 120024}, {7, 262, -1}},
         kErrorMessage},
        {"all good", ValidationOptions::kStrict, {"Good1", "Good2"}, true, {}, kErrorMessage},
    };
    for (const Case& c : cases)
    {
        SetUp();
        m_Messages.Clear();
        double x = 0;
        for (const char* name : c.names)
        {
            ASSERT_NE(AddBox(*m_Manager, name, CPos3D(x, 0, 0), CVec3D(1, 1, 1)), id::invalidID) << name;
            x += 2;
        }
        SetLevel(c.level, false);
        EXPECT_EQ(m_Manager->ValidateModel(nullptr, false, false), c.expected) << c.what;
        EXPECT_EQ(Keys(), c.messages) << c.what;
        for (const MessageRecord& record : m_Messages.Records())
        {
            if (record.textId == 261)
            {
                EXPECT_EQ(record.severity, c.checkSeverity) << c.what;
            }
        }
    }
}

TEST_F(ValidationTest, SkippedChecksPostOneNoteOnly)
{
    ASSERT_NE(AddBox(*m_Manager, "BadBox", CPos3D(0, 0, 0), CVec3D(2, 2, 2)), id::invalidID);
    ASSERT_NE(AddBox(*m_Manager, "Overlap", CPos3D(1, 1, 1), CVec3D(2, 2, 2)), id::invalidID);
    SetLevel(ValidationOptions::kNoCheck, true);
    EXPECT_TRUE(m_Manager->ValidateModel(nullptr, false, false));
    EXPECT_EQ(Keys(), (std::vector<MessageKey>{{7, 316, -1}}));
}

TEST_F(ValidationTest, IntersectingPartsAndTheCache)
{
    ASSERT_NE(AddBox(*m_Manager, "A", CPos3D(0, 0, 0), CVec3D(2, 2, 2)), id::invalidID);
    ASSERT_NE(AddBox(*m_Manager, "B", CPos3D(1, 1, 1), CVec3D(2, 2, 2)), id::invalidID);
    ASSERT_NE(AddBox(*m_Manager, "C", CPos3D(2, 1.5, 1.5), CVec3D(1, 1, 1)), id::invalidID); // touches A
    EXPECT_FALSE(m_Manager->ValidateModel(nullptr, false, false));
    // A-B and B-C overlap; A and C only touch.
    EXPECT_EQ(Keys(), (std::vector<MessageKey>{{7, 8, 120008}, {7, 8, 120008}}));
    // A failed validation is not cached as a pass.
    m_Messages.Clear();
    EXPECT_FALSE(m_Manager->ValidateModel(nullptr, true, false));
    EXPECT_EQ(Keys(), (std::vector<MessageKey>{{7, 8, 120008}}));
}

TEST_F(ValidationTest, APassIsCachedForCoveredOptions)
{
    ASSERT_NE(AddBox(*m_Manager, "A", CPos3D(0, 0, 0), CVec3D(1, 1, 1)), id::invalidID);
    SetLevel(ValidationOptions::kStrict, false);
    EXPECT_TRUE(m_Manager->ValidateModel(nullptr, false, false));
    // Weaker options: the cached pass answers without a message.
    SetLevel(ValidationOptions::kBasic, true);
    m_Messages.Clear();
    EXPECT_TRUE(m_Manager->ValidateModel(nullptr, false, false));
    EXPECT_TRUE(m_Messages.Empty());
}
