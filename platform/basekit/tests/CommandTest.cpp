// ctest-label: sanitize
#include <gtest/gtest.h>

#include <list>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "basekit/cmd/DatasetCommandInfo.h"
#include "basekit/cmd/OrvaneCommand.h"
#include "basekit/cmd/PropertyCommandInfo.h"
#include "basekit/diag/Assert.h"
#include "basekit/undo/ListDeltaState.h"
#include "basekit/value/Value.h" // the same DatasetReferenceMap alias must agree

namespace
{

// An undoable record with two fields; destructions are counted per name.
class Rec : public MUndoableObject
{
public:
    Rec(std::string n, int v, std::map<std::string, int>* log = nullptr)
        : name(std::move(n)), value(v), destroyed(log)
    {
    }
    ~Rec() override
    {
        if (destroyed)
        {
            ++(*destroyed)[name];
        }
    }
    MUndoableObject* Clone() const override { return new Rec(name, value); }
    void Assign(const MUndoableObject* other) override
    {
        if (const auto* rec = dynamic_cast<const Rec*>(other); rec && rec != this)
        {
            name = rec->name;
            value = rec->value;
        }
    }
    bool IsEqualForUndo(const MUndoableObject* other) const override
    {
        const auto* rec = dynamic_cast<const Rec*>(other);
        return rec && rec->name == name && rec->value == value;
    }

    std::string name;
    int value;
    std::map<std::string, int>* destroyed;
};

struct Manager
{
    ~Manager()
    {
        for (Rec* rec : list)
        {
            delete rec;
        }
    }
    std::string Show() const
    {
        std::string out;
        for (const Rec* rec : list)
        {
            out += rec->name + ":" + std::to_string(rec->value) + " ";
        }
        return out;
    }
    std::list<Rec*> list;
    Rec settings{"settings", 0};
    std::map<std::string, int> destroyed;
};

// One command as the managers run it: edits an object, removes one record and inserts
// another through a list delta state, and notes everything in command information.
void RunEdit(Manager& m, OrvaneCommand& cmd)
{
    cmd.AddObjectToUndo(&m.settings);
    m.settings.value = 42;

    auto* delta = new ListDeltaState<Rec*>(m.list, true, true);
    Rec* first = m.list.front();
    cmd.AddObjectToUndo(first);
    first->value = 7;
    first->name = "a-renamed";

    Rec* second = *std::next(m.list.begin());
    m.list.erase(std::next(m.list.begin()));
    delta->AddChange(second, 1, false);
    Rec* added = new Rec("d", 4, &m.destroyed);
    m.list.push_back(added);
    delta->AddChange(added, m.list.size() - 1, true);
    cmd.AddDeltaState(delta);

    auto* info = cmd.GetOrCreateInfo<OrvaneCommandInfo>(id::kBoundaryInfo);
    info->AddInfoType(OrvaneCommandInfo::kAffectsSolution);
    info->AddInfoSubType(OrvaneCommandInfo::kDeleted | OrvaneCommandInfo::kNew);
    info->AddDeletedElement(2);
    info->AddNewElement(4);
}

} // namespace

TEST(CommandTest, UndoRedoRestoresSnapshotsAndLists)
{
    for (bool destroyUndone : {false, true})
    {
        SCOPED_TRACE(destroyUndone ? "destroyed undone" : "destroyed done");
        diag::AssertionCapture capture;
        Manager m;
        for (auto [n, v] : {std::pair{"a", 1}, {"b", 2}, {"c", 3}})
        {
            m.list.push_back(new Rec(n, v, &m.destroyed));
        }
        const std::string before = m.Show();
        {
            OrvaneCommand cmd("Edit");
            RunEdit(m, cmd);
            const std::string after = m.Show();
            EXPECT_EQ(after, "a-renamed:7 c:3 d:4 ");
            EXPECT_EQ(cmd.GetNumObjectsToUndo(), 2u);
            EXPECT_EQ(cmd.GetNumDeltaStates(), 1u);

            EXPECT_TRUE(cmd.Undo());
            EXPECT_EQ(m.Show(), before);
            EXPECT_EQ(m.settings.value, 0);
            EXPECT_FALSE(cmd.Undo()); // a second undo changes nothing
            EXPECT_EQ(m.Show(), before);

            EXPECT_TRUE(cmd.Redo());
            EXPECT_EQ(m.Show(), after);
            EXPECT_EQ(m.settings.value, 42);
            EXPECT_FALSE(cmd.Redo());
            EXPECT_TRUE(cmd.Undo());
            EXPECT_TRUE(cmd.Redo());
            EXPECT_EQ(m.Show(), after);
            if (destroyUndone)
            {
                cmd.Undo();
            }
        }
        // The command's delta state freed the record that was out of the list: b when the
        // command stood done, d when it stood undone.
        EXPECT_EQ(m.destroyed[destroyUndone ? "d" : "b"], 1);
        EXPECT_EQ(m.destroyed[destroyUndone ? "b" : "d"], 0);
        EXPECT_TRUE(capture.Empty());
    }
}

TEST(CommandTest, RegistrationRules)
{
    struct NoClone : MUndoableObject
    {
    };
    diag::AssertionCapture capture;
    Rec rec("r", 1);
    std::unique_ptr<UndoableSnapshot> snapshot(rec.MakeSnapshotForUndo());
    EXPECT_TRUE(rec.IsEqualToSnapshot(snapshot.get()));
    rec.value = 9;
    EXPECT_FALSE(rec.IsEqualToSnapshot(snapshot.get()));
    rec.AssignForUndoFrom(snapshot.get());
    EXPECT_EQ(rec.value, 1);

    OrvaneCommand cmd;
    EXPECT_TRUE(cmd.AddObjectToUndo(&rec));
    rec.value = 2;
    EXPECT_FALSE(cmd.AddObjectToUndo(&rec)); // the first snapshot stays
    rec.value = 3;
    EXPECT_FALSE(cmd.AddObjectToUndo(nullptr));
    NoClone cannot;
    EXPECT_FALSE(cmd.AddObjectToUndo(&cannot));
    EXPECT_TRUE(capture.Contains("snapshot"));
    cmd.AddDeltaState(static_cast<OrvaneDeltaState*>(nullptr));
    auto* state = new OrvaneDeltaState(true);
    cmd.AddDeltaState(state);
    cmd.AddDeltaState(state); // held once, deleted once
    EXPECT_EQ(cmd.GetNumDeltaStates(), 1u);

    cmd.Undo();
    EXPECT_EQ(rec.value, 1);
    EXPECT_FALSE(state->IsStateChangeDone());
    cmd.Redo();
    EXPECT_EQ(rec.value, 3);

    OrvaneCommand locked;
    locked.SetIsUndoable(false);
    EXPECT_FALSE(locked.Undo());
    locked.SetErrorInfo(519, "refused");
    EXPECT_EQ(locked.GetErrorCode(), 519);
    EXPECT_EQ(locked.GetErrorText(), "refused");
}

TEST(CommandTest, InfoRecordsByKind)
{
    struct BoundaryInfo : OrvaneCommandInfo
    {
        int extra = 5;
    };
    diag::AssertionCapture capture;
    OrvaneCommand cmd;
    EXPECT_EQ(cmd.GetInfo(id::kBoundaryInfo), nullptr);
    auto* plain = new OrvaneCommandInfo(1, 4);
    cmd.AddInfo(id::kBoundaryInfo, plain);
    EXPECT_EQ(cmd.GetInfo(id::kBoundaryInfo), plain);

    // A record of another type under the kind is replaced, but stays alive.
    auto* typed = cmd.GetOrCreateInfo<BoundaryInfo>(id::kBoundaryInfo);
    EXPECT_EQ(cmd.GetInfo(id::kBoundaryInfo), typed);
    EXPECT_EQ(cmd.GetOrCreateInfo<BoundaryInfo>(id::kBoundaryInfo), typed);
    EXPECT_EQ(plain->GetInfoSubType(), 4);

    cmd.AddInfo(id::kDataLinkInfo, plain); // owned already: refused
    EXPECT_TRUE(capture.Contains("info not yet owned by the command"));
    EXPECT_EQ(cmd.GetInfo(id::kDataLinkInfo), nullptr);
    cmd.AddInfo(id::kDesignDataset, std::make_unique<DatasetCommandInfo>());
    EXPECT_EQ(cmd.GetInfoKinds(), (std::vector<int>{id::kBoundaryInfo, id::kDesignDataset}));
}

TEST(CommandTest, CommandInfoListsAndMerge)
{
    OrvaneCommandInfo a(1, 4);
    a.AddEditedElement(3);
    a.AddEditedElement(3);
    a.AddNewElement(9);
    OrvaneCommandInfo b(2, 8);
    b.AddDeletedElement(3);
    b.AddEditedElement(5);
    a.MergeInfo(&b);
    EXPECT_EQ(a.GetEditedElements(), (std::vector<id::ID>{3, 3, 5}));
    EXPECT_EQ(a.GetDeletedElements(), (std::vector<id::ID>{3}));
    EXPECT_EQ(a.GetNewElements(), (std::vector<id::ID>{9}));
    EXPECT_EQ(a.GetInfoType(), 1); // the bits are not merged by the base
    EXPECT_TRUE(a.IsDeletedElement(3));
    EXPECT_FALSE(a.IsNewElement(3));
    EXPECT_TRUE(a.RemoveEditedElement(3));
    EXPECT_EQ(a.GetEditedElements(), (std::vector<id::ID>{3, 5}));
    a.MergeInfo(&a); // merging into itself doubles, without touching freed memory
    EXPECT_EQ(a.GetNewElements(), (std::vector<id::ID>{9, 9}));
    a.AddInfoType(2);
    EXPECT_TRUE(a.IsMajorEdit());
    EXPECT_TRUE(a.HasInfoSubType(OrvaneCommandInfo::kEdited));
}

TEST(CommandTest, DatasetAndPropertyInfo)
{
    auto* server1 = reinterpret_cast<IDatasetServer*>(0x10);
    auto* server2 = reinterpret_cast<IDatasetServer*>(0x20);
    DatasetCommandInfo datasets;
    EXPECT_FALSE(datasets.IsAnyDatasetEdited());
    datasets.AddEditedDataset(server1, 4);
    EXPECT_TRUE(datasets.IsEditedDataset(server1, 4));
    EXPECT_FALSE(datasets.IsEditedDataset(server2, 4));
    EXPECT_TRUE(datasets.IsAnyDatasetEdited(DatasetReferenceMap{{server2, {1}}, {server1, {2, 4}}}));
    EXPECT_FALSE(datasets.IsAnyDatasetEdited(DatasetReferenceMap{{server2, {4}}}));
    DatasetCommandInfo more;
    more.AddEditedDataset(server2, 1);
    datasets.MergeInfo(&more);
    EXPECT_TRUE(datasets.IsEditedDataset(server2, 1));

    PropertyCommandInfo props;
    props.AddNewProp("$len", 0x10000);
    props.AddEditedProp("Width");
    props.AddDeletedProp("$LEN", 0x400000);
    EXPECT_TRUE(props.IsNewProp("$LEN"));
    EXPECT_TRUE(props.IsDeletedProp("$len"));
    EXPECT_FALSE(props.IsNewProp("width"));
    EXPECT_EQ(props.GetPropChangeFlags("$len"), 0x410000u);
    std::vector<AString> names;
    props.GetPropNames(names);
    EXPECT_EQ(names, (std::vector<AString>{"$len", "Width"}));
}
