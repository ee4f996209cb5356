#pragma once
// DependencyObject: a node of a dependency graph. An object's parents are the objects it
// depends on, its children the objects that depend on it. Both sides are kept consistent:
// AddParent(p) on c puts p into c's parents and c into p's children, RemoveParent takes
// both out again, and a destroyed object leaves the lists of all its neighbours.
//
// The graph has no cycles: AddParent refuses an edge that would close one. Unless the
// object answers true to AllowSameParentInMultiplePaths, AddParent also refuses a parent
// that is already an ancestor along another path (a redundant edge).
//
// ExecuteAction applies a DependencyAction to the object and to everything that depends
// on it, directly or not: each object once, every object after all of its parents that are
// part of the walk (parents before children), the start first. The walk order is fixed
// before the first call, so an action must not add or remove edges or objects of the walk.
//
// Each object carries an integer kind id (GetId, given at construction) and a flag word
// whose bits belong to the users of the graph.

#include <cstdint>
#include <vector>

class DependencyObject;

class DependencyAction
{
public:
    virtual ~DependencyAction() = default;
    // Applied once per object of the walk; false reports that the action failed there.
    virtual bool Execute(DependencyObject* object) = 0;
};

class DependencyObject
{
public:
    enum DependencyError : int
    {
        kNoError = 0,
        kNullObject = 1,        // no parent given
        kSelfReference = 2,     // an object cannot depend on itself
        kAlreadyParent = 3,     // the edge exists already
        kCycle = 4,             // the parent depends on this object
        kParentInOtherPath = 5, // the parent is already an ancestor (not allowed here)
        kNotParent = 6          // RemoveParent: no such edge
    };

    explicit DependencyObject(int id = 0) : m_Id(id) {}
    // Leaves the parent lists of its children and the child lists of its parents.
    virtual ~DependencyObject();

    // Edges belong to the object's identity in the graph: never copied.
    DependencyObject(const DependencyObject&) = delete;
    DependencyObject& operator=(const DependencyObject&) = delete;

    // Whether a parent may be reached from this object along more than one path. Base: no.
    virtual bool AllowSameParentInMultiplePaths() const { return false; }

    int GetId() const { return m_Id; }
    void SetId(int id) { m_Id = id; }

    // Makes this object depend on parent (appended to the parents, this appended to the
    // parent's children). False, with the reason in err when given, when refused.
    bool AddParent(DependencyObject* parent, DependencyError* err = nullptr);
    bool RemoveParent(DependencyObject* parent, DependencyError* err = nullptr);
    bool AddChild(DependencyObject* child, DependencyError* err = nullptr);
    bool RemoveChild(DependencyObject* child, DependencyError* err = nullptr);
    void RemoveAllParents();
    void RemoveAllChildren();

    const std::vector<DependencyObject*>& GetParents() const { return m_Parents; }
    const std::vector<DependencyObject*>& GetChildren() const { return m_Children; }
    // Direct access for reordering. The caller keeps both sides consistent.
    std::vector<DependencyObject*>& GetParentsForEdit() { return m_Parents; }
    std::vector<DependencyObject*>& GetChildrenForEdit() { return m_Children; }
    bool HasParent(const DependencyObject* parent) const;
    bool HasChild(const DependencyObject* child) const;
    // Whether this object depends on other, directly or not.
    bool DependsOn(const DependencyObject* other) const;

    std::uint32_t GetFlags() const { return m_Flags; }
    void SetFlags(std::uint32_t flags) { m_Flags = flags; }
    void AddFlags(std::uint32_t bits) { m_Flags |= bits; }
    void ClearFlags(std::uint32_t bits) { m_Flags &= ~bits; }
    bool HasFlags(std::uint32_t bits) const { return (m_Flags & bits) == bits; }

    // Applies the action to this object and all its dependents (see the header comment).
    // Answers false when an application answered false. With continueAfterFalse set the
    // walk goes on after a false answer and every object is visited; without it the walk
    // stops there.
    bool ExecuteAction(DependencyAction& action, bool continueAfterFalse = true);
    bool ExecuteAction(DependencyAction* action, bool continueAfterFalse = true);

    // The objects ExecuteAction visits, in its order.
    std::vector<DependencyObject*> CollectDependentsInOrder();

private:
    int m_Id;
    std::uint32_t m_Flags = 0;
    std::vector<DependencyObject*> m_Parents;
    std::vector<DependencyObject*> m_Children;
};
