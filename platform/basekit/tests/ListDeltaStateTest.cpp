// ctest-label: sanitize
#include <gtest/gtest.h>

#include <algorithm>
#include <list>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "basekit/diag/Assert.h"
#include "basekit/undo/ListDeltaState.h"

namespace
{

// Element type that counts its destructions, so that ownership faults show as counts (and
// as heap errors under AddressSanitizer).
struct Node
{
    explicit Node(char n, std::map<char, int>* log) : name(n), destroyed(log) {}
    ~Node() { ++(*destroyed)[name]; }
    char name;
    std::map<char, int>* destroyed;
};

using NodeList = std::list<Node*>;
using State = ListDeltaState<Node*>;

std::string Names(const NodeList& list)
{
    std::string out;
    for (const Node* node : list)
    {
        out += node->name;
    }
    return out;
}

// An edit applied to the list and recorded in the state as the managers do it.
struct Edit
{
    bool insert;
    char name;
    std::size_t index; // insertion index (ignored for removals)
};

struct Case
{
    const char* label;
    std::string initial;
    std::vector<Edit> edits;
    std::string final;
};

class Fixture
{
public:
    explicit Fixture(const Case& c)
    {
        for (char n : c.initial)
        {
            list.push_back(Make(n));
        }
    }

    ~Fixture()
    {
        for (Node* node : list)
        {
            delete node;
        }
    }

    Node* Make(char n)
    {
        if (!nodes.count(n))
        {
            nodes[n] = new Node(n, &destroyed);
        }
        return nodes[n];
    }

    void Apply(State& state, const Edit& edit)
    {
        Node* node = Make(edit.name);
        if (edit.insert)
        {
            auto pos = list.begin();
            std::advance(pos, static_cast<std::ptrdiff_t>(edit.index));
            list.insert(pos, node);
            state.AddChange(node, edit.index, true);
            return;
        }
        auto it = std::find(list.begin(), list.end(), node);
        ASSERT_NE(it, list.end());
        const auto index = static_cast<std::size_t>(std::distance(list.begin(), it));
        list.erase(it);
        state.AddChange(node, index, false);
    }

    NodeList list;
    std::map<char, Node*> nodes;
    std::map<char, int> destroyed;
};

const Case kCases[] = {
    {"append", "AB", {{true, 'C', 2}}, "ABC"},
    {"insert front", "AB", {{true, 'C', 0}}, "CAB"},
    {"remove second of three", "ABC", {{false, 'B', 0}}, "AC"},
    {"indices depend on earlier edits",
     "ABCD",
     {{true, 'X', 1}, {false, 'C', 0}, {true, 'Y', 3}, {false, 'A', 0}},
     "XBYD"},
    {"insert then remove in front of it", "PQRS", {{true, 'A', 3}, {false, 'P', 0}}, "QRAS"},
    {"removed and inserted again", "ABC", {{false, 'B', 0}, {true, 'B', 2}}, "ACB"},
    {"inserted and removed again", "AB", {{true, 'N', 1}, {false, 'N', 0}}, "AB"},
    {"everything removed", "AB", {{false, 'A', 0}, {false, 'B', 0}}, ""},
};

} // namespace

TEST(ListDeltaStateTest, UndoRedoRestoresContentsAndOwnership)
{
    for (const Case& c : kCases)
    {
        for (bool destroyWhileUndone : {false, true})
        {
            SCOPED_TRACE(std::string(c.label) +
                         (destroyWhileUndone ? " / destroyed undone" : " / destroyed done"));
            diag::AssertionCapture capture;
            Fixture f(c);
            {
                auto state = std::make_unique<State>(f.list, true, true);
                for (const Edit& edit : c.edits)
                {
                    f.Apply(*state, edit);
                }
                ASSERT_EQ(Names(f.list), c.final);

                state->UndoIt();
                EXPECT_EQ(Names(f.list), c.initial);
                EXPECT_FALSE(state->IsStateChangeDone());
                state->RedoIt();
                EXPECT_EQ(Names(f.list), c.final);
                state->UndoIt();
                EXPECT_EQ(Names(f.list), c.initial);
                if (!destroyWhileUndone)
                {
                    state->RedoIt();
                    EXPECT_EQ(Names(f.list), c.final);
                }
                // The state deletes exactly the nodes that are out of the list now.
            }
            EXPECT_TRUE(capture.Empty());
            for (const auto& [name, node] : f.nodes)
            {
                const bool inList = std::find(f.list.begin(), f.list.end(), node) != f.list.end();
                EXPECT_EQ(f.destroyed[name], inList ? 0 : 1) << "node " << name;
            }
        }
    }
}

TEST(ListDeltaStateTest, NonOwningStateDeletesNothing)
{
    Fixture f({"", "ABC", {}, ""});
    Node* b = f.nodes['B'];
    {
        State state(f.list, true, false);
        f.Apply(state, {false, 'B', 0});
    }
    EXPECT_EQ(f.destroyed['B'], 0);
    delete b;
}

TEST(ListDeltaStateTest, AppliesThroughRedoWhenBuiltNotDone)
{
    Fixture f({"", "AB", {}, ""});
    Node* c = f.Make('C');
    {
        State state(f.list, false, true);
        state.AddChange(c, 1, true);
        state.AddChange(f.nodes['A'], 0, false);
        EXPECT_EQ(Names(f.list), "AB"); // recording changes nothing
        state.RedoIt();
        EXPECT_EQ(Names(f.list), "CB");
        state.UndoIt();
        EXPECT_EQ(Names(f.list), "AB");
    }
    // Destroyed undone: the inserted C was out of the list and is freed; A stays.
    EXPECT_EQ(f.destroyed['C'], 1);
    EXPECT_EQ(f.destroyed['A'], 0);
}

TEST(ListDeltaStateTest, RepeatedUndoOrRedoIsIgnored)
{
    Fixture f({"", "ABC", {}, ""});
    State state(f.list, true, true);
    f.Apply(state, {false, 'A', 0});
    f.Apply(state, {true, 'D', 0});
    state.UndoIt();
    state.UndoIt();
    EXPECT_EQ(Names(f.list), "ABC");
    state.RedoIt();
    state.RedoIt();
    EXPECT_EQ(Names(f.list), "DBC");
}

TEST(ListDeltaStateTest, StateMayOutliveItsList)
{
    std::map<char, int> destroyed;
    std::unique_ptr<State> state;
    {
        NodeList list{new Node('A', &destroyed), new Node('B', &destroyed)};
        state = std::make_unique<State>(list, true, true);
        Node* b = list.back();
        list.pop_back();
        state->AddChange(b, 1, false);
        for (Node* node : list)
        {
            delete node;
        }
    }
    state.reset(); // must not touch the list that is gone
    EXPECT_EQ(destroyed['A'], 1);
    EXPECT_EQ(destroyed['B'], 1);
}

TEST(ListDeltaStateTest, MismatchedRecordsAreReportedAndNotApplied)
{
    struct AssertCase
    {
        const char* label;
        Edit record; // recorded without touching the list
        const char* firstAssertion;
    };
    const AssertCase cases[] = {
        {"insertion index past the end", {true, 'A', 5}, "nodePos < m_srcList.size()"},
        {"other element at the index", {true, 'A', 1}, "node == (*listIter)"},
        {"removal index past the end", {false, 'Z', 7}, "nodePos <= m_srcList.size()"},
    };
    for (const AssertCase& c : cases)
    {
        SCOPED_TRACE(c.label);
        Fixture f({"", "AB", {}, ""});
        diag::AssertionCapture capture;
        {
            State state(f.list, true, true);
            state.AddChange(f.Make(c.record.name), c.record.index, c.record.insert);
            state.UndoIt();
            EXPECT_TRUE(capture.Contains(c.firstAssertion));
            EXPECT_EQ(Names(f.list), "AB");
        }
        // The record was not applied: the owning state frees only what is out of the list.
        for (const auto& [name, node] : f.nodes)
        {
            const bool inList = std::find(f.list.begin(), f.list.end(), node) != f.list.end();
            EXPECT_EQ(f.destroyed[name], inList ? 0 : 1) << "node " << name;
        }
    }
    Fixture f({"", "AB", {}, ""});
    diag::AssertionCapture capture;
    State state(f.list, true, false);
    state.AddChange(f.nodes['A'], 3, true);
    state.UndoIt();
    EXPECT_TRUE(capture.Contains("listIter != m_srcList.end()"));
}

TEST(ListDeltaStateTest, HooksSeeEachAppliedChangeWithItsIndex)
{
    struct Hooked : State
    {
        using State::State;
        void OnInsertItem(Node* node, std::size_t pos) override
        {
            calls += "+" + std::string(1, node->name) + std::to_string(pos);
        }
        void OnRemoveItem(Node* node, std::size_t pos) override
        {
            calls += "-" + std::string(1, node->name) + std::to_string(pos);
        }
        std::string calls;
    };
    Fixture f({"", "ABC", {}, ""});
    Hooked state(f.list, true, false);
    f.Apply(state, {false, 'B', 0});
    f.Apply(state, {true, 'D', 2});
    state.UndoIt();
    state.RedoIt();
    EXPECT_EQ(state.calls, "-D2+B1-B1+D2");
    EXPECT_EQ(Names(f.list), "ACD");
    delete f.nodes['B'];
}
