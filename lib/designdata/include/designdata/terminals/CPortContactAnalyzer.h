#pragma once
// CPortContactAnalyzer: where the conductors meet one port: the conductor faces that lie in
// the port's surface (F, interior contacts) and the conductor edges that run along the
// boundary of the port's faces (E, perimeter contacts). Both lists hold IDs without
// repetitions, in the order found. Every exact query between a conductor face and a port face
// is preceded by a passing box test of the two faces. Faces that already carry a boundary
// leave F and give their edges to E; what the port's existing terminals cover is removed.

#include "designdata/terminals/CConductorLocator.h"

class CPortContactAnalyzer : public CConductorLocator
{
public:
    using CConductorLocator::CConductorLocator;
    ~CPortContactAnalyzer() override = default;

    // Fills F and E. False (ddmsg::kTerminalPortContacts with the port's name) when nothing is left, or when
    // the user cancelled (no message).
    bool FindPortContacts(IProgressMonitor* progress, int startPercent, int endPercent, id::ID portID,
                          const std::vector<ConductorRecord>& solids,
                          const std::vector<ConductorRecord>& sheets, std::vector<id::ID>& faces,
                          std::vector<id::ID>& edges) const;
    [[nodiscard]] bool CheckConductorsAgainstPortInterior(IProgressMonitor* progress, int startPercent,
                                                          int endPercent, id::ID portID,
                                                          const std::vector<ConductorRecord>& solids,
                                                          const std::vector<ConductorRecord>& sheets,
                                                          std::vector<id::ID>& faces,
                                                          std::vector<id::ID>& assignedFaces) const;
    // Keeps in faces those on no boundary's assignment; appends the others to assignedFaces.
    virtual void SplitBoundaryAssignedFaces(std::vector<id::ID>& faces,
                                            std::vector<id::ID>& assignedFaces) const;
    [[nodiscard]] bool CheckConductorsAgainstPortPerimeter(IProgressMonitor* progress, int startPercent,
                                                           int endPercent, id::ID portID,
                                                           const std::vector<ConductorRecord>& solids,
                                                           const std::vector<ConductorRecord>& sheets,
                                                           const std::vector<id::ID>& faces,
                                                           std::vector<id::ID>& edges) const;
};
