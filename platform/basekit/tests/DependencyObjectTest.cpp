#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "basekit/dep/DependencyObject.h"

namespace
{

struct Named : DependencyObject
{
    explicit Named(char n) : DependencyObject(7), name(n) {}
    char name;
};

struct MultiPath : Named
{
    using Named::Named;
    bool AllowSameParentInMultiplePaths() const override { return true; }
};

// Records the visit order and answers false at the objects named in refuse.
struct Recorder : DependencyAction
{
    explicit Recorder(std::string r = "") : refuse(std::move(r)) {}
    bool Execute(DependencyObject* object) override
    {
        const char n = static_cast<Named*>(object)->name;
        order += n;
        return refuse.find(n) == std::string::npos;
    }
    std::string refuse;
    std::string order;
};

// A graph given as "child:parent" edges, in the order the edges are added.
struct Graph
{
    explicit Graph(const std::vector<std::string>& edges)
    {
        for (const std::string& edge : edges)
        {
            EXPECT_TRUE(Get(edge[0]).AddParent(&Get(edge[2]))) << edge;
        }
    }
    Named& Get(char n)
    {
        auto& slot = nodes[n];
        if (!slot)
        {
            slot = std::make_unique<Named>(n);
        }
        return *slot;
    }
    std::map<char, std::unique_ptr<Named>> nodes;
};

// Each object before its children, and each exactly once.
void ExpectParentsFirst(Graph& g, const std::string& order)
{
    std::set<char> seen(order.begin(), order.end());
    EXPECT_EQ(seen.size(), order.size()) << order;
    for (std::size_t i = 0; i < order.size(); ++i)
    {
        for (DependencyObject* parent : g.Get(order[i]).GetParents())
        {
            const auto pos = order.find(static_cast<Named*>(parent)->name);
            if (pos != std::string::npos)
            {
                EXPECT_LT(pos, i) << order;
            }
        }
    }
}

} // namespace

TEST(DependencyObjectTest, ExecuteActionVisitsEachOnceParentsFirst)
{
    struct Case
    {
        const char* label;
        std::vector<std::string> edges;
        char start;
        std::string visited; // the set reached, sorted
    };
    const Case cases[] = {
        {"single", {}, 'A', "A"},
        {"chain", {"B:A", "C:B"}, 'A', "ABC"},
        {"diamond", {"B:A", "C:A", "D:B", "D:C"}, 'A', "ABCD"},
        // E hangs below A directly and below D: it must wait for D although it is found
        // first through A.
        {"shortcut", {"E:A", "B:A", "C:B", "D:C", "E:D"}, 'A', "ABCDE"},
        {"start in the middle", {"B:A", "C:B", "D:C", "X:B"}, 'B', "BCDX"},
        {"parent outside the walk", {"B:A", "C:B", "C:Z"}, 'B', "BC"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.label);
        Graph g(c.edges);
        Recorder recorder;
        EXPECT_TRUE(g.Get(c.start).ExecuteAction(recorder));
        ASSERT_FALSE(recorder.order.empty());
        EXPECT_EQ(recorder.order[0], c.start);
        std::string sorted = recorder.order;
        std::sort(sorted.begin(), sorted.end());
        EXPECT_EQ(sorted, c.visited);
        ExpectParentsFirst(g, recorder.order);
    }
}

TEST(DependencyObjectTest, FalseAnswerIsReportedAndTheWalkGoesOn)
{
    Graph g({"B:A", "C:A", "D:B", "D:C"});
    Recorder goOn("B");
    EXPECT_FALSE(g.Get('A').ExecuteAction(goOn));
    EXPECT_EQ(goOn.order.size(), 4u);

    Recorder stop("B");
    EXPECT_FALSE(g.Get('A').ExecuteAction(stop, false));
    EXPECT_EQ(stop.order.back(), 'B');
    EXPECT_LT(stop.order.size(), 4u);
}

TEST(DependencyObjectTest, EdgeRules)
{
    struct Case
    {
        const char* label;
        std::vector<std::string> edges;
        bool multiPath; // child object allows a parent along several paths
        char child;
        char parent;
        DependencyObject::DependencyError expected;
    };
    const Case cases[] = {
        {"new edge", {"B:A"}, false, 'C', 'B', DependencyObject::kNoError},
        {"self", {}, false, 'A', 'A', DependencyObject::kSelfReference},
        {"twice", {"B:A"}, false, 'B', 'A', DependencyObject::kAlreadyParent},
        {"cycle", {"B:A", "C:B"}, false, 'A', 'C', DependencyObject::kCycle},
        {"parent reachable already", {"B:A", "C:B"}, false, 'C', 'A', DependencyObject::kParentInOtherPath},
        {"allowed along several paths", {"B:A", "C:B"}, true, 'C', 'A', DependencyObject::kNoError},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.label);
        Graph g({});
        if (c.multiPath)
        {
            g.nodes[c.child] = std::make_unique<MultiPath>(c.child);
        }
        for (const std::string& edge : c.edges)
        {
            g.Get(edge[0]).AddParent(&g.Get(edge[2]));
        }
        DependencyObject::DependencyError err = DependencyObject::kNullObject;
        const bool ok = g.Get(c.child).AddParent(&g.Get(c.parent), &err);
        EXPECT_EQ(err, c.expected);
        EXPECT_EQ(ok, c.expected == DependencyObject::kNoError);
        EXPECT_EQ(g.Get(c.parent).HasChild(&g.Get(c.child)),
                  ok || c.expected == DependencyObject::kAlreadyParent);
    }
}

TEST(DependencyObjectTest, BothSidesStayConsistent)
{
    Graph g({"B:A", "C:A", "C:B"});
    Named& a = g.Get('A');
    Named& c = g.Get('C');
    EXPECT_TRUE(c.DependsOn(&a));
    EXPECT_FALSE(a.DependsOn(&c));
    EXPECT_TRUE(c.RemoveParent(&a));
    EXPECT_FALSE(a.HasChild(&c));
    EXPECT_FALSE(c.RemoveParent(&a));
    EXPECT_TRUE(c.DependsOn(&a)); // still through B

    g.nodes['B'].reset(); // destroying B detaches it from A and C
    EXPECT_TRUE(a.GetChildren().empty());
    EXPECT_TRUE(c.GetParents().empty());

    a.SetFlags(0x200);
    a.AddFlags(0x100);
    EXPECT_TRUE(a.HasFlags(0x300));
    a.ClearFlags(0x200);
    EXPECT_EQ(a.GetFlags(), 0x100u);
    EXPECT_EQ(a.GetId(), 7);
}

TEST(DependencyObjectTest, DeepChainNeedsNoRecursion)
{
    std::vector<std::unique_ptr<Named>> chain;
    chain.push_back(std::make_unique<Named>('x'));
    for (int i = 1; i < 100000; ++i)
    {
        chain.push_back(std::make_unique<Named>('x'));
        chain.back()->GetParentsForEdit().push_back(chain[i - 1].get());
        chain[i - 1]->GetChildrenForEdit().push_back(chain.back().get());
    }
    struct Counter : DependencyAction
    {
        bool Execute(DependencyObject*) override { return ++count > 0; }
        long count = 0;
    } counter;
    EXPECT_TRUE(chain.front()->ExecuteAction(counter));
    EXPECT_EQ(counter.count, 100000);
    // Destroy from the back, so that no destructor walks a long list.
    while (!chain.empty())
    {
        chain.pop_back();
    }
}
