#pragma once
// CTerminalValidator: the checks of a terminal design before it is solved, and the test whether
// the dielectrics a port's faces touch share one material.
//
// ValidateTerminals posts (severity error, group 4):
//   ddmsg::kTerminalWithoutPort   a terminal without a parent port (once, for the first such terminal);
//   ddmsg::kLumpedPortTerminals   a lumped port with more than one terminal record (port name);
//   ddmsg::kTerminalsTouch        two terminals of one port touch or overlap (names of both, in record order;
//               one message per pair).
// A terminal's geometry is its face entities (the first face of a body entity) and its edge
// entities. Validation never changes the design.

#include "designdata/terminals/CTerminalGeometryAccess.h"

class VariableValues;

class CTerminalValidator : public CTerminalGeometryAccess
{
public:
    using CTerminalGeometryAccess::CTerminalGeometryAccess;

    // True when no problem was found. The context is not used by the checks.
    [[nodiscard]] bool ValidateTerminals(const VariableValues* context) const;
    // True for a lumped port, an empty assignment, or when every non-conducting model part whose
    // faces overlap the boundary's faces has the same material.
    bool DielectricsOnBoundaryShareMaterial(const VariableValues* variation, id::ID boundaryID) const;

    // Whether the two terminals (faces and edges) touch or overlap.
    bool TerminalsTouch(const CBoundary& a, const CBoundary& b) const;

private:
    bool EdgeEndOnFaces(const std::vector<id::ID>& edges, const std::vector<id::ID>& faces) const;
    const IInterrogationManager* InterrogationFor(const VariableValues* variation) const;
};
