// ctest-label: sanitize
#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <string>

#include "basekit/diag/Assert.h"
#include "basekit/undo/MapDeltaState.h"

namespace
{

struct Obj
{
    Obj(std::string n, std::map<std::string, int>* log) : name(std::move(n)), destroyed(log) {}
    ~Obj() { ++(*destroyed)[name]; }
    std::string name;
    std::map<std::string, int>* destroyed;
};

using Registry = std::map<long, Obj*>;
using State = MapDeltaState<long, Obj>;

std::string Show(const Registry& map)
{
    std::string out;
    for (const auto& [key, obj] : map)
    {
        out += std::to_string(key) + "=" + obj->name + " ";
    }
    return out;
}

// A registry whose objects are tracked, so that every object can be checked to be
// destroyed exactly once at the end.
struct Fixture
{
    ~Fixture()
    {
        for (auto& [key, obj] : map)
        {
            delete obj;
        }
    }
    Obj* Make(const std::string& name)
    {
        made.push_back(name);
        return new Obj(name, &destroyed);
    }
    // Edits the registry and records the edit (the change is in effect).
    void Put(State& state, long key, Obj* obj)
    {
        auto it = map.find(key);
        if (it != map.end())
        {
            state.AddItem(key, it->second, false);
        }
        map[key] = obj;
        state.AddItem(key, obj, true);
    }
    void Take(State& state, long key)
    {
        state.AddItem(key, map.at(key), false);
        map.erase(key);
    }
    void ExpectEachDestroyedOnce()
    {
        for (auto& [key, obj] : map)
        {
            delete obj;
        }
        map.clear();
        for (const std::string& name : made)
        {
            EXPECT_EQ(destroyed[name], 1) << name;
        }
    }

    Registry map;
    std::vector<std::string> made;
    std::map<std::string, int> destroyed;
};

} // namespace

TEST(MapDeltaStateTest, UndoRedoRestoresEntriesAndOwnership)
{
    for (bool destroyUndone : {false, true})
    {
        SCOPED_TRACE(destroyUndone ? "destroyed undone" : "destroyed done");
        diag::AssertionCapture capture;
        Fixture f;
        f.map[1] = f.Make("a");
        f.map[2] = f.Make("b");
        f.map[3] = f.Make("c");
        const std::string before = Show(f.map);
        {
            State state(f.map, true, nullptr, true);
            f.Put(state, 2, f.Make("b2")); // replaced under the same key
            f.Take(state, 3);
            f.Put(state, 7, f.Make("g"));
            const std::string after = Show(f.map);
            EXPECT_EQ(after, "1=a 2=b2 7=g ");

            state.UndoIt();
            EXPECT_EQ(Show(f.map), before);
            state.RedoIt();
            EXPECT_EQ(Show(f.map), after);
            if (destroyUndone)
            {
                state.UndoIt();
                state.UndoIt(); // ignored
                EXPECT_EQ(Show(f.map), before);
            }
        }
        // The state freed what was out of the map; the rest is freed here. Each once.
        f.ExpectEachDestroyedOnce();
        EXPECT_TRUE(capture.Empty());
    }
}

TEST(MapDeltaStateTest, ObjectRemovedAndReinsertedIsNotFreed)
{
    Fixture f;
    Obj* a = f.Make("a");
    f.map[1] = a;
    {
        State state(f.map, true, nullptr, true);
        f.Take(state, 1);
        f.map[5] = a; // the same object under a new key
        state.AddItem(5, a, true);
    }
    ASSERT_EQ(f.map.count(5), 1u);
    EXPECT_EQ(f.destroyed["a"], 0);
    f.ExpectEachDestroyedOnce();
}

TEST(MapDeltaStateTest, MirrorMapReceivesWhatLeaves)
{
    Fixture f;
    Registry operands;
    Obj* part = f.Make("part");
    State state(f.map, false, &operands, false);
    state.AddItem(4, part, true);
    state.RedoIt();
    EXPECT_EQ(Show(f.map), "4=part ");
    EXPECT_TRUE(operands.empty());
    state.UndoIt();
    EXPECT_TRUE(f.map.empty());
    EXPECT_EQ(Show(operands), "4=part ");
    state.RedoIt();
    EXPECT_TRUE(operands.empty());
}

TEST(MapDeltaStateTest, InconsistenciesAreReported)
{
    Fixture f;
    diag::AssertionCapture capture;
    Obj* a = f.Make("a");
    Obj* b = f.Make("b");
    State state(f.map, true, nullptr, false);
    state.AddItem(1, a, true);
    state.AddItem(1, b, true);
    EXPECT_TRUE(capture.Contains("m_insertedItems.find(keyVal) == m_insertedItems.end()"));
    state.UndoIt(); // key 1 is not in the map
    EXPECT_TRUE(capture.Contains("m_srcMap.find(k) != m_srcMap.end()"));
    f.map[1] = a;
    state.RedoIt(); // b goes in although key 1 is there already
    EXPECT_TRUE(capture.Contains("m_srcMap.find(k) == m_srcMap.end()"));
    EXPECT_EQ(Show(f.map), "1=b ");
    delete a;
}

TEST(MapDeltaStateTest, EmptyStateTouchesNothing)
{
    Fixture f;
    f.map[1] = f.Make("a");
    State state(f.map, true, nullptr, true);
    state.UndoIt();
    state.RedoIt();
    EXPECT_EQ(Show(f.map), "1=a ");
    EXPECT_TRUE(state.IsEmpty());
}
