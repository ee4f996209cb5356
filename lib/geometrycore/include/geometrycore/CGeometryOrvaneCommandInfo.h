#pragma once
// CGeometryOrvaneCommandInfo: the geometry information of one modelling command: the
// platform's element lists and bits, plus new, deleted and edited IDs of the history's
// operations, planes, points, coordinate systems, object lists, face lists and user-defined
// models (these last without repeats), the edited parts of user-defined models and the
// command's change bits. Every other list keeps the order of addition and its repeats.
//
// MergeInfo appends the other record's element, operation and five kind lists (new, edited,
// deleted) and ORs its bits; user-defined-model lists and change bits are not merged.
// Consolidate cleans up after a command that inserted a whole model: an ID new, deleted and
// edited stays edited only (elements and the five kinds); an operation new and deleted
// becomes edited.

#include "geomkernel/IGeometryOrvaneCommandInfo.h"

#include "basekit/cmd/OrvaneCommandInfo.h"

#include <list>
#include <vector>

class CGeometryOrvaneCommandInfo : public OrvaneCommandInfo, public IGeometryOrvaneCommandInfo
{
public:
    explicit CGeometryOrvaneCommandInfo(int changeBits = 0) : m_ChangeBits(changeBits) {}

    void MergeInfo(const OrvaneCommandInfo* other) override;
    void Consolidate();
    bool HasChangeBits() const override;
    int GetChangeBits() const { return m_ChangeBits; }

    // ---- operations ----------------------------------------------------------------------------
    void AddNewOperation(int objectID) { m_Operations[kNewList].push_back(objectID); }
    void AddDeletedOperation(int objectID) { m_Operations[kDeletedList].push_back(objectID); }
    void AddEditedOperation(int objectID) { m_Operations[kEditedList].push_back(objectID); }
    bool IsNewOperation(int objectID) const { return Contains(m_Operations[kNewList], objectID); }
    bool IsDeletedOperation(int objectID) const { return Contains(m_Operations[kDeletedList], objectID); }
    bool IsEditedOperation(int objectID) const { return Contains(m_Operations[kEditedList], objectID); }
    const std::list<int>& GetNewOperations() const { return m_Operations[kNewList]; }
    const std::list<int>& GetDeletedOperations() const { return m_Operations[kDeletedList]; }
    const std::list<int>& GetEditedOperations() const { return m_Operations[kEditedList]; }

    // ---- Planes ----
    void AddNewPlane(int objectID) { m_Kinds[0][kNewList].push_back(objectID); }
    void AddDeletedPlane(int objectID) { m_Kinds[0][kDeletedList].push_back(objectID); }
    void AddEditedPlane(int objectID) { m_Kinds[0][kEditedList].push_back(objectID); }
    std::vector<int>& GetNewPlanes(std::vector<int>& out) const override
    {
        return out = m_Kinds[0][kNewList];
    }
    std::vector<int>& GetEditedPlanes(std::vector<int>& out) const override
    {
        return out = m_Kinds[0][kEditedList];
    }
    std::vector<int>& GetDeletedPlanes(std::vector<int>& out) const override
    {
        return out = m_Kinds[0][kDeletedList];
    }
    bool IsDeletedPlane(int objectID) const override { return Contains(m_Kinds[0][kDeletedList], objectID); }
    bool IsEditedPlane(int objectID) const override { return Contains(m_Kinds[0][kEditedList], objectID); }
    // ---- Points ----
    void AddNewPoint(int objectID) { m_Kinds[1][kNewList].push_back(objectID); }
    void AddDeletedPoint(int objectID) { m_Kinds[1][kDeletedList].push_back(objectID); }
    void AddEditedPoint(int objectID) { m_Kinds[1][kEditedList].push_back(objectID); }
    std::vector<int>& GetNewPoints(std::vector<int>& out) const override
    {
        return out = m_Kinds[1][kNewList];
    }
    std::vector<int>& GetEditedPoints(std::vector<int>& out) const override
    {
        return out = m_Kinds[1][kEditedList];
    }
    std::vector<int>& GetDeletedPoints(std::vector<int>& out) const override
    {
        return out = m_Kinds[1][kDeletedList];
    }
    bool IsDeletedPoint(int objectID) const override { return Contains(m_Kinds[1][kDeletedList], objectID); }
    bool IsEditedPoint(int objectID) const override { return Contains(m_Kinds[1][kEditedList], objectID); }
    // ---- CoordinateSystems ----
    void AddNewCoordinateSystem(int objectID) { m_Kinds[2][kNewList].push_back(objectID); }
    void AddDeletedCoordinateSystem(int objectID) { m_Kinds[2][kDeletedList].push_back(objectID); }
    void AddEditedCoordinateSystem(int objectID) { m_Kinds[2][kEditedList].push_back(objectID); }
    std::vector<int>& GetNewCoordinateSystems(std::vector<int>& out) const override
    {
        return out = m_Kinds[2][kNewList];
    }
    std::vector<int>& GetEditedCoordinateSystems(std::vector<int>& out) const override
    {
        return out = m_Kinds[2][kEditedList];
    }
    std::vector<int>& GetDeletedCoordinateSystems(std::vector<int>& out) const override
    {
        return out = m_Kinds[2][kDeletedList];
    }
    bool IsDeletedCoordinateSystem(int objectID) const override
    {
        return Contains(m_Kinds[2][kDeletedList], objectID);
    }
    bool IsEditedCoordinateSystem(int objectID) const override
    {
        return Contains(m_Kinds[2][kEditedList], objectID);
    }
    // ---- ObjectLists ----
    void AddNewObjectList(int objectID) { m_Kinds[3][kNewList].push_back(objectID); }
    void AddDeletedObjectList(int objectID) { m_Kinds[3][kDeletedList].push_back(objectID); }
    void AddEditedObjectList(int objectID) { m_Kinds[3][kEditedList].push_back(objectID); }
    std::vector<int>& GetNewObjectLists(std::vector<int>& out) const override
    {
        return out = m_Kinds[3][kNewList];
    }
    std::vector<int>& GetEditedObjectLists(std::vector<int>& out) const override
    {
        return out = m_Kinds[3][kEditedList];
    }
    std::vector<int>& GetDeletedObjectLists(std::vector<int>& out) const override
    {
        return out = m_Kinds[3][kDeletedList];
    }
    bool IsDeletedObjectList(int objectID) const override
    {
        return Contains(m_Kinds[3][kDeletedList], objectID);
    }
    bool IsEditedObjectList(int objectID) const override
    {
        return Contains(m_Kinds[3][kEditedList], objectID);
    }
    // ---- FaceLists ----
    void AddNewFaceList(int objectID) { m_Kinds[4][kNewList].push_back(objectID); }
    void AddDeletedFaceList(int objectID) { m_Kinds[4][kDeletedList].push_back(objectID); }
    void AddEditedFaceList(int objectID) { m_Kinds[4][kEditedList].push_back(objectID); }
    std::vector<int>& GetNewFaceLists(std::vector<int>& out) const override
    {
        return out = m_Kinds[4][kNewList];
    }
    std::vector<int>& GetEditedFaceLists(std::vector<int>& out) const override
    {
        return out = m_Kinds[4][kEditedList];
    }
    std::vector<int>& GetDeletedFaceLists(std::vector<int>& out) const override
    {
        return out = m_Kinds[4][kDeletedList];
    }
    bool IsDeletedFaceList(int objectID) const override
    {
        return Contains(m_Kinds[4][kDeletedList], objectID);
    }
    bool IsEditedFaceList(int objectID) const override { return Contains(m_Kinds[4][kEditedList], objectID); }
    virtual bool IsNewObjectList(int objectID) const
    {
        return Contains(m_Kinds[kObjectLists][kNewList], objectID);
    }
    virtual bool IsNewFaceList(int objectID) const
    {
        return Contains(m_Kinds[kFaceLists][kNewList], objectID);
    }

    // ---- user-defined models (each ID once) ---------------------------------------------------
    void AddNewUserDefinedModel(int objectID) { AddOnce(m_UserDefinedModels[kNewList], objectID); }
    void AddDeletedUserDefinedModel(int objectID) { AddOnce(m_UserDefinedModels[kDeletedList], objectID); }
    void AddEditedUserDefinedModel(int objectID) { AddOnce(m_UserDefinedModels[kEditedList], objectID); }
    bool IsNewUserDefinedModel(int objectID) const
    {
        return Contains(m_UserDefinedModels[kNewList], objectID);
    }
    bool IsDeletedUserDefinedModel(int objectID) const
    {
        return Contains(m_UserDefinedModels[kDeletedList], objectID);
    }
    bool IsEditedUserDefinedModel(int objectID) const
    {
        return Contains(m_UserDefinedModels[kEditedList], objectID);
    }
    std::vector<int>& GetNewUserDefinedModels(std::vector<int>& out) const
    {
        return out = m_UserDefinedModels[kNewList];
    }
    std::vector<int>& GetDeletedUserDefinedModels(std::vector<int>& out) const
    {
        return out = m_UserDefinedModels[kDeletedList];
    }
    std::vector<int>& GetEditedUserDefinedModels(std::vector<int>& out) const
    {
        return out = m_UserDefinedModels[kEditedList];
    }
    void AddEditedUserDefinedModelPart(int partID) { m_EditedUserDefinedModelParts.push_back(partID); }
    const std::list<int>& GetEditedUserDefinedModelParts() const { return m_EditedUserDefinedModelParts; }

private:
    // Positions of the three lists of a kind.
    static constexpr int kNewList = 0;
    static constexpr int kDeletedList = 1;
    static constexpr int kEditedList = 2;
    // The five kinds in member order.
    static constexpr int kPlanes = 0;
    static constexpr int kPoints = 1;
    static constexpr int kCoordinateSystems = 2;
    static constexpr int kObjectLists = 3;
    static constexpr int kFaceLists = 4;

    template <class List> static bool Contains(const List& list, int objectID)
    {
        for (int value : list)
        {
            if (value == objectID)
            {
                return true;
            }
        }
        return false;
    }
    static void AddOnce(std::vector<int>& list, int objectID)
    {
        if (!Contains(list, objectID))
        {
            list.push_back(objectID);
        }
    }

    std::list<int> m_Operations[3];
    std::vector<int> m_Kinds[5][3];
    std::vector<int> m_UserDefinedModels[3];
    std::list<int> m_EditedUserDefinedModelParts;
    int m_ChangeBits;
};
