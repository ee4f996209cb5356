#pragma once
// IGeometryOrvaneCommandInfo: what a modelling command did to the planes, points, coordinate
// systems and entity lists of the model (new, edited, deleted IDs, each in the order added),
// as the readers of a command's geometry information (kind id::kGeometryInfo) see it.
// HasChangeBits: the model changed (info type bit 1) through a new, edited or deleted object
// (info sub-type 16, 4 or 8) or one of the command's own change bits 1, 2, 4, 8.

#include "basekit/id/ID.h"

#include <vector>

class IGeometryOrvaneCommandInfo
{
public:
    virtual std::vector<int>& GetNewPlanes(std::vector<int>& out) const = 0;
    virtual std::vector<int>& GetEditedPlanes(std::vector<int>& out) const = 0;
    virtual std::vector<int>& GetDeletedPlanes(std::vector<int>& out) const = 0;
    virtual bool IsDeletedPlane(int objectID) const = 0;
    virtual bool IsEditedPlane(int objectID) const = 0;
    virtual std::vector<int>& GetNewPoints(std::vector<int>& out) const = 0;
    virtual std::vector<int>& GetEditedPoints(std::vector<int>& out) const = 0;
    virtual std::vector<int>& GetDeletedPoints(std::vector<int>& out) const = 0;
    virtual bool IsDeletedPoint(int objectID) const = 0;
    virtual bool IsEditedPoint(int objectID) const = 0;
    virtual std::vector<int>& GetNewCoordinateSystems(std::vector<int>& out) const = 0;
    virtual std::vector<int>& GetEditedCoordinateSystems(std::vector<int>& out) const = 0;
    virtual std::vector<int>& GetDeletedCoordinateSystems(std::vector<int>& out) const = 0;
    virtual bool IsDeletedCoordinateSystem(int objectID) const = 0;
    virtual bool IsEditedCoordinateSystem(int objectID) const = 0;
    virtual std::vector<int>& GetNewObjectLists(std::vector<int>& out) const = 0;
    virtual std::vector<int>& GetEditedObjectLists(std::vector<int>& out) const = 0;
    virtual std::vector<int>& GetDeletedObjectLists(std::vector<int>& out) const = 0;
    virtual bool IsDeletedObjectList(int objectID) const = 0;
    virtual bool IsEditedObjectList(int objectID) const = 0;
    virtual std::vector<int>& GetNewFaceLists(std::vector<int>& out) const = 0;
    virtual std::vector<int>& GetEditedFaceLists(std::vector<int>& out) const = 0;
    virtual std::vector<int>& GetDeletedFaceLists(std::vector<int>& out) const = 0;
    virtual bool IsDeletedFaceList(int objectID) const = 0;
    virtual bool IsEditedFaceList(int objectID) const = 0;
    virtual bool HasChangeBits() const = 0;

protected:
    ~IGeometryOrvaneCommandInfo() = default;
};
