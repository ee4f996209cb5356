// Data links, their command information, and the linkable-design-data operations that
// react to and record data-link edits of a command.

#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <memory>
#include <vector>

#include "basekit/cmd/OrvaneCommand.h"
#include "basekit/diag/Assert.h"
#include "basekit/id/IDServer.h"
#include "basekit/msg/MessageManager.h"
#include "basekit/msg/RecordingMessageManager.h"
#include "setupregistry/CSolveSetupMgr.h"
#include "setupregistry/DataLink.h"
#include "setupregistry/DataLinkCmdInfo.h"
#include "setupregistry/LinkableDesignData.h"
#include "setupregistry/SetupRegistryMessages.h"

namespace
{

DataLink MakeLink(id::ID linkID, const char* project = "src.proj", const char* design = "Src",
                  const char* solution = "Setup1 : LastAdaptive")
{
    DataLink link;
    link.SetID(linkID);
    link.SetSourceProject(project);
    link.SetSourceDesign(design);
    link.SetSourceSolution(solution);
    return link;
}

io::CBlock Parse(const char* text)
{
    io::CBlock block;
    AString err;
    EXPECT_TRUE(io::CBlock::FromText(text, block, &err)) << err;
    return block;
}

TEST(DataLinkTest, BlockRoundTripKeepsEveryField)
{
    DataLink link = MakeLink(7, "C:/a b/src.proj", "Src 'x'", "Setup1 : Sweep");
    link.SetPathRelativeTo("SourceProject");
    link.SetForceSourceToSolve(true);
    link.SetPreservePartnerSoln(true);
    link.SetSourceParam("len", "3mm");
    link.SetSourceParam("w", "1.5");

    io::CBlock block("Link");
    EXPECT_EQ(link.DoDataExchange(block, false, nullptr, false), io::kNoError);
    io::CBlock reread;
    ASSERT_TRUE(io::CBlock::FromText(block.ToText(), reread));
    DataLink back;
    EXPECT_EQ(back.DoDataExchange(reread, true, nullptr, false), io::kNoError);
    EXPECT_EQ(back, link);

    // Scripting leaves the identifier out in both directions.
    io::CBlock script("Link");
    link.DoDataExchange(script, false, nullptr, true);
    EXPECT_FALSE(script.Contains("LinkID"));
    DataLink fromScript = MakeLink(3);
    EXPECT_EQ(fromScript.DoDataExchange(block, true, nullptr, true), io::kNoError);
    EXPECT_EQ(fromScript.GetID(), 3);

    // A default link reads back as a default link (no "SourceParams" written, none read).
    io::CBlock plain("Link");
    DataLink().DoDataExchange(plain, false, nullptr, false);
    EXPECT_FALSE(plain.Contains("SourceParams"));
    EXPECT_EQ(back.DoDataExchange(plain, true, nullptr, false), io::kNoError);
    EXPECT_EQ(back, DataLink());
}

TEST(DataLinkTest, ReadingReportsMissingAndBadKeys)
{
    struct Case
    {
        const char* label;
        const char* block;
        int result;
    };
    const Case cases[] = {
        {"only the names", "$begin 'L'\nSourceProject='p'\nSourceDesign='d'\nSourceSoln='s'\n$end 'L'\n",
         io::kNoError},
        {"no design", "$begin 'L'\nSourceProject='p'\nSourceSoln='s'\n$end 'L'\n", io::kMissing},
        {"bad link ID",
         "$begin 'L'\nLinkID='x'\nSourceProject='p'\nSourceDesign='d'\nSourceSoln='s'\n$end 'L'\n",
         io::kBadValue},
        {"bad flag",
         "$begin 'L'\nSourceProject='p'\nSourceDesign='d'\nSourceSoln='s'\nForceSourceToSolve='maybe'\n$end "
         "'L'\n",
         io::kBadValue},
        {"unnamed parameter",
         "$begin 'L'\nSourceProject='p'\nSourceDesign='d'\nSourceSoln='s'\nSourceParams(1, a='2')\n$end "
         "'L'\n",
         io::kBadValue},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.label);
        io::CBlock block = Parse(c.block);
        DataLink link;
        EXPECT_EQ(link.DoDataExchange(block, true, nullptr, false), c.result);
    }
}

TEST(DataLinkTest, EqualityCopyAndDefaults)
{
    const DataLink a = MakeLink(1);
    DataLink b = a;
    EXPECT_EQ(a, b);
    b.SetForceSourceToSolve(true);
    EXPECT_NE(a, b);
    b = a;
    b.SetID(2);
    EXPECT_NE(a, b);
    b = a;
    b.SetSourceParam("x", "1");
    EXPECT_NE(a, b);

    std::unique_ptr<DataLink> clone(a.Clone());
    EXPECT_EQ(*clone, a);

    b.SetDefaults();
    EXPECT_EQ(b, DataLink());
    EXPECT_EQ(b.GetID(), id::invalidID);
    EXPECT_EQ(b.GetPathRelativeTo(), DataLink::kDefaultPathRelativeTo);
}

TEST(DataLinkTest, ValidityPostsEachMissingSourceName)
{
    struct Case
    {
        const char* project;
        const char* design;
        const char* solution;
        std::vector<int> textIds;
    };
    const Case cases[] = {
        {"p", "d", "s", {}},
        {"", "d", "s", {setupmsg::kLinkNoProject}},
        {"p", "", "s", {setupmsg::kLinkNoDesign}},
        {"", "", "", {setupmsg::kLinkNoProject, setupmsg::kLinkNoDesign, setupmsg::kLinkNoSolution}},
    };
    for (const Case& c : cases)
    {
        RecordingMessageManager rec;
        MessageManagerScope scope(rec);
        EXPECT_EQ(MakeLink(1, c.project, c.design, c.solution).IsValid(), c.textIds.empty());
        std::vector<MessageKey> expected;
        for (int textId : c.textIds)
        {
            expected.emplace_back(setupmsg::kGroup, textId, textId);
        }
        EXPECT_EQ(rec.Ids(), expected);
        EXPECT_EQ(rec.Count(kErrorMessage), c.textIds.size());
    }
}

TEST(DataLinkTest, LinkPropInfoAppendsOneEntry)
{
    std::vector<LinkPropInfo> infos(1);
    MakeLink(4, "p", "d", "s").GetLinkPropInfo(infos, nullptr);
    ASSERT_EQ(infos.size(), 2u);
    EXPECT_EQ(infos[1], (LinkPropInfo{4, "p", "d", "s", DataLink::kDefaultPathRelativeTo}));
}

TEST(DataLinkCmdInfoTest, GetOrCreateAttachesOneRecordUnderKind45500)
{
    OrvaneCommand command;
    EXPECT_EQ(DataLinkCmdInfo::Get(&command), nullptr);
    EXPECT_EQ(DataLinkCmdInfo::GetOrCreate(nullptr), nullptr);
    DataLinkCmdInfo* info = GetOrCreateDataLinkCmdInfo(&command);
    ASSERT_NE(info, nullptr);
    EXPECT_EQ(command.GetInfo(45500), info);
    EXPECT_EQ(info->GetInfoType(), OrvaneCommandInfo::kAffectsSolution);
    EXPECT_EQ(info->GetInfoSubType(), 0);
    EXPECT_EQ(DataLinkCmdInfo::GetOrCreate(&command), info);
    EXPECT_EQ(DataLinkCmdInfo::Get(&command), info);
}

TEST(DataLinkCmdInfoTest, SolveSetupPairsAndMerge)
{
    DataLinkCmdInfo a;
    a.AddSolveSetup(10, 1);
    a.AddEditedElement(10);
    EXPECT_EQ(a.GetSolveSetupId(10), 1);
    EXPECT_EQ(a.GetSolveSetupId(11), 0);
    EXPECT_FALSE(a.HasSolveSetup(11));

    DataLinkCmdInfo b;
    b.AddSolveSetup(10, 2);
    b.AddSolveSetup(12, -2);
    b.AddNewElement(12);
    a.MergeInfo(&b);
    EXPECT_EQ(a.GetSolveSetupId(10), 2);
    EXPECT_EQ(a.GetSolveSetupId(12), -2);
    EXPECT_TRUE(a.IsNewElement(12));
    OrvaneCommandInfo plain;
    a.MergeInfo(&plain); // a plain record merges its lists only
    EXPECT_EQ(a.GetSolveSetups().size(), 2u);
}

// A linkable item with a list of links; its owner code goes into AddDataLinkOwners.
class LinkedItem : public LinkableDesignData
{
public:
    explicit LinkedItem(int owner = 5) : m_Owner(owner) {}

    void AddDataLinkOwners(std::map<int, int>& owners) const override
    {
        for (const DataLink& link : m_Links)
        {
            owners[link.GetID()] = m_Owner;
        }
    }
    void CollectDataLinks(std::vector<DataLink*>& links) override
    {
        for (DataLink& link : m_Links)
        {
            links.push_back(&link);
        }
    }
    bool LinkDataDiffers(const LinkableDesignData* other) const override
    {
        const auto* item = dynamic_cast<const LinkedItem*>(other);
        return item && item->m_Origin != m_Origin;
    }

    std::vector<DataLink> m_Links;
    int m_Owner;
    double m_Origin = 0;
};

TEST(LinkableDesignDataTest, UpdateFromDataLinkCommandMarksTheElementOnce)
{
    struct Case
    {
        const char* label;
        bool withLinkInfo;
        std::vector<id::ID> editedLinks;
        bool alreadyEdited;
        bool answer;
        size_t editedCount; // occurrences of element 42 afterwards
    };
    const Case cases[] = {
        {"no data-link information", false, {}, false, false, 0},
        {"other link edited", true, {99}, false, false, 0},
        {"own link edited", true, {20}, false, true, 1},
        {"all links edited", true, {LinkableDesignData::kAllLinks}, false, true, 1},
        {"element already edited", true, {20}, true, true, 1},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.label);
        LinkedItem item;
        item.m_Links = {MakeLink(10), MakeLink(20)};
        OrvaneCommand command;
        if (c.withLinkInfo)
        {
            DataLinkCmdInfo* linkInfo = DataLinkCmdInfo::GetOrCreate(&command);
            for (id::ID edited : c.editedLinks)
            {
                linkInfo->AddEditedElement(edited);
            }
        }
        OrvaneCommandInfo info;
        if (c.alreadyEdited)
        {
            info.AddEditedElement(42);
        }
        EXPECT_EQ(item.UpdateFromDataLinkCommand(&command, &info, 42), c.answer);
        const auto& edited = info.GetEditedElements();
        EXPECT_EQ(static_cast<size_t>(std::count(edited.begin(), edited.end(), 42)), c.editedCount);
        if (c.answer && !c.alreadyEdited)
        {
            EXPECT_EQ(info.GetInfoType(), OrvaneCommandInfo::kAffectsSolution);
            EXPECT_EQ(info.GetInfoSubType(), OrvaneCommandInfo::kEdited);
        }
        EXPECT_EQ(item.UpdateFromDataLinkCommand(&command, nullptr, 42), c.answer);
    }
    LinkedItem item;
    EXPECT_FALSE(item.UpdateFromDataLinkCommand(nullptr, nullptr, 1));
}

TEST(LinkableDesignDataTest, RecordDataLinkChangesRecordsDeletedEditedAndNewLinks)
{
    LinkedItem before(5);
    before.m_Links = {MakeLink(1), MakeLink(2), MakeLink(3)};
    LinkedItem after(6);
    after.m_Links = {MakeLink(2), MakeLink(3, "other.proj"), MakeLink(id::invalidID),
                     MakeLink(id::invalidID)};
    OrvaneIDServer ids(100);

    OrvaneCommand command;
    EXPECT_TRUE(before.RecordDataLinkChanges(&command, &after, &ids));
    const DataLinkCmdInfo* info = DataLinkCmdInfo::Get(&command);
    ASSERT_NE(info, nullptr);
    EXPECT_EQ(info->GetDeletedElements(), (std::vector<id::ID>{1}));
    EXPECT_EQ(info->GetEditedElements(), (std::vector<id::ID>{3}));
    EXPECT_EQ(info->GetNewElements(), (std::vector<id::ID>{100, 101}));
    EXPECT_EQ(info->GetInfoSubType(),
              OrvaneCommandInfo::kDeleted | OrvaneCommandInfo::kEdited | OrvaneCommandInfo::kNew);
    EXPECT_EQ(after.m_Links[2].GetID(), 100);
    EXPECT_EQ(after.m_Links[3].GetID(), 101);
    // Deleted and edited links take their setup from the state before, new ones from after.
    EXPECT_EQ(info->GetSolveSetups(), (std::map<id::ID, int>{{1, 5}, {3, 5}, {100, 6}, {101, 6}}));

    // No change: nothing is recorded and no information is created.
    LinkedItem same = before;
    OrvaneCommand quiet;
    EXPECT_FALSE(before.RecordDataLinkChanges(&quiet, &same, &ids));
    EXPECT_EQ(quiet.GetInfo(45500), nullptr);

    // The item's own link data (LinkDataDiffers) marks every link kept as edited.
    same.m_Origin = 1;
    OrvaneCommand moved;
    EXPECT_TRUE(before.RecordDataLinkChanges(&moved, &same, &ids));
    EXPECT_EQ(DataLinkCmdInfo::Get(&moved)->GetEditedElements(), (std::vector<id::ID>{1, 2, 3}));

    // A new link without an ID server keeps its invalid ID.
    LinkedItem added;
    added.m_Links = {MakeLink(id::invalidID)};
    OrvaneCommand noServer;
    diag::AssertionCapture capture;
    EXPECT_FALSE(LinkedItem().RecordDataLinkChanges(&noServer, &added, nullptr));
    EXPECT_TRUE(capture.Contains("idServer"));
    EXPECT_EQ(added.m_Links[0].GetID(), id::invalidID);
    EXPECT_FALSE(before.RecordDataLinkChanges(nullptr, &after, &ids));
}

TEST(LinkableDesignDataTest, HelpersFindLinksAndEditedElements)
{
    DataLink a = MakeLink(1);
    DataLink b = MakeLink(2);
    const std::vector<DataLink*> links = {nullptr, &a, &b};
    const DataLink probe = MakeLink(2, "x");
    EXPECT_EQ(LinkableDesignData::FindDataLinkByID(links, &probe), &b);
    const DataLink missing = MakeLink(3);
    EXPECT_EQ(LinkableDesignData::FindDataLinkByID(links, &missing), nullptr);
    EXPECT_EQ(LinkableDesignData::FindDataLinkByID(links, nullptr), nullptr);

    OrvaneCommandInfo info;
    info.AddEditedElement(2);
    EXPECT_TRUE(LinkableDesignData::IsAnyElementEdited(&info, {{1, 0}, {2, 0}}));
    EXPECT_FALSE(LinkableDesignData::IsAnyElementEdited(&info, {{1, 0}}));
    EXPECT_FALSE(LinkableDesignData::IsAnyElementEdited(nullptr, {{2, 0}}));
}

// The manager collects link properties of the setups that use a data link and are
// linkable; others contribute nothing, null links are skipped.
class LinkedSetup : public CSolveSetup, public LinkableDesignData
{
public:
    int GetSetupType() const override { return 0; }
    bool UsesDataLink() const override { return m_Uses; }
    void AddDataLinkOwners(std::map<int, int>& owners) const override { owners[m_Link.GetID()] = GetID(); }
    void CollectDataLinks(std::vector<DataLink*>& links) override
    {
        links.push_back(nullptr);
        links.push_back(&m_Link);
    }
    DataLink m_Link = MakeLink(30, "p", "d", "s");
    bool m_Uses = true;
};

class PlainSetup : public CSolveSetup
{
public:
    int GetSetupType() const override { return 1; }
    bool UsesDataLink() const override { return true; } // but no LinkableDesignData
};

class LinkMgr : public CSolveSetupMgr
{
public:
    CSolveSetup* AllocateSetup(int type) override
    {
        return type == 0 ? static_cast<CSolveSetup*>(new LinkedSetup()) : new PlainSetup();
    }
};

TEST(LinkableDesignDataTest, ManagerCollectsLinkPropInfoOfLinkedSetups)
{
    LinkMgr mgr;
    std::vector<LinkPropInfo> infos;
    mgr.GetLinkPropInfo(infos, nullptr);
    EXPECT_TRUE(infos.empty());

    mgr.CreateSetup(0, "Linked");
    auto* unused = static_cast<LinkedSetup*>(mgr.CreateSetup(0, "Unused"));
    unused->m_Uses = false;
    mgr.CreateSetup(1, "Plain");
    mgr.GetLinkPropInfo(infos, nullptr);
    ASSERT_EQ(infos.size(), 1u);
    EXPECT_EQ(infos[0].m_LinkID, 30);
}

} // namespace
