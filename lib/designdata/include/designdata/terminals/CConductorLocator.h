#pragma once
// CConductorLocator: finds the conductors of the model for the terminal identification and
// offers the box tests that keep the exact face queries away from what cannot meet a port.
//
// - A sheet (body kind 2) conducts when one of its faces carries a boundary that the manager's
//   conducting-boundary test accepts; its material plays no part.
// - A solid conducts when its material conducts (IsPartConductor, body of another kind than a
//   sheet), or when a conducting boundary is assigned to the whole body (kind 3). A face
//   assignment does not make a solid a conductor. Each body is recorded once.
// - Box tests widen the boxes by 1e-6 on each side (FaceBoxesMeet).
// The locate operations answer false only when the user cancelled; what was appended stays.

#include "designdata/terminals/CTerminalGeometryAccess.h"

class CConductorLocator : public CTerminalGeometryAccess
{
public:
    using CTerminalGeometryAccess::CTerminalGeometryAccess;

    // Sheets over [a, b]: step text "Locating Conducting Sheets".
    [[nodiscard]] bool LocateConductingSheets(IProgressMonitor* progress, int startPercent, int endPercent,
                                              const std::vector<const IPart*>& parts,
                                              std::vector<ConductorRecord>& sheets) const;
    // Solids over [a, b]: step text "Locating Conducting Solids".
    [[nodiscard]] bool LocateConductingSolids(IProgressMonitor* progress, int startPercent, int endPercent,
                                              const std::vector<const IPart*>& parts,
                                              std::vector<ConductorRecord>& solids) const;
    // Sheets over the first half of [a, b], solids over the second (mid = a + trunc((b - a) / 2)).
    [[nodiscard]] bool LocateConductors(IProgressMonitor* progress, int startPercent, int endPercent,
                                        const std::vector<const IPart*>& parts,
                                        std::vector<ConductorRecord>& solids,
                                        std::vector<ConductorRecord>& sheets) const;

    // False (and an assertion "part != 0") for an unknown part; false for a part without body.
    [[nodiscard]] bool BuildConductorRecord(id::ID bodyID, ConductorRecord& record) const;
    // The face's box; zero corners when the face is unknown.
    void GetFaceBox(id::ID faceID, FaceBox& box) const;
    // Face boxes of the port's assignment and their union box (zero corners without faces).
    void BuildPortRecord(id::ID portID, PortRecord& record) const;

    static bool FaceBoxTouchesPortFace(const ConductorRecord& conductor, size_t k, const PortRecord& port,
                                       size_t m);
    static bool FaceBoxTouchesPortFaces(const ConductorRecord& conductor, size_t k, const PortRecord& port);
    static bool ConductorTouchesPortBox(const ConductorRecord& conductor, const PortRecord& port);
    // As above, and the interrogation reports the faces as overlapping or touching.
    bool FaceMeetsPortFaces(const ConductorRecord& conductor, size_t k, const PortRecord& port) const;
    bool ConductorMeetsPortFaces(const ConductorRecord& conductor, const PortRecord& port) const;

private:
    bool IsConductingSheetFace(id::ID faceID) const;
};
