#pragma once
// IInterrogationManager: the questions solver-side code and the design checks ask about the
// bodies, faces and edges of one model instance. Only the queries the design data uses are
// declared here; the geometry subsystem implements them.

#include "basekit/id/ID.h"

#include <vector>

class IInterrogationManager
{
public:
    virtual ~IInterrogationManager() = default;

    // Appends the face identifiers of the body (nothing for an unknown body).
    virtual void GetAllFacesOfBody(id::ID bodyID, std::vector<id::ID>& faces) const = 0;
    // Whether the two faces overlap (share area) within the tolerance.
    virtual bool DoFaceOverlaping(id::ID face1, id::ID face2, double tolerance) const = 0;
    // Whether the two faces touch (meet along an edge or a point without sharing area).
    virtual bool AreFacesTouching(id::ID face1, id::ID face2) const = 0;
};
