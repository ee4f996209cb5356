#pragma once
// CPortContactAnalyzer: where the conductors meet one port: the conductor faces that lie in
// the port's surface (F, interior contacts) and the conductor edges that run along the
// boundary of the port's faces (E, perimeter contacts). Both lists hold IDs without
// repetitions, in the order found. Every exact query between a conductor face and a port face
// is preceded by a passing box test of the two faces. Faces that already carry a boundary
// leave F and give their edges to E; what the port's existing terminals cover is removed.

#include "designdata/terminals/CConductorLocator.h"

#include <set>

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

private:
    // What the three phases of the perimeter check share: the port, the contact faces found
    // inside it and the bodies those belong to (whose edges are no perimeter contacts).
    struct PerimeterScan
    {
        const PortRecord& port;
        const std::vector<id::ID>& faces;
        std::set<id::ID> excludedBodies;
        bool Excluded(const ConductorRecord& c) const { return excludedBodies.count(c.BodyID) != 0; }
    };
    // The phases, in order; each advances the percentage over its share of [a, a + d].
    void CollectSheetEdgesOnPort(IProgressMonitor* progress, int a, double d, const PerimeterScan& scan,
                                 const std::vector<ConductorRecord>& sheets,
                                 std::vector<id::ID>& edges) const;
    void CollectPortEdgesOnConductors(IProgressMonitor* progress, int a, double d, const PerimeterScan& scan,
                                      const std::vector<const ConductorRecord*>& all,
                                      std::vector<id::ID>& edges) const;
    void CollectPortFacesAgainstConductors(IProgressMonitor* progress, int a, double d,
                                           const PerimeterScan& scan,
                                           const std::vector<const ConductorRecord*>& all,
                                           std::vector<id::ID>& edges) const;
};
