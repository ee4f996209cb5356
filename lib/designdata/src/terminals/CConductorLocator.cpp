#include "designdata/terminals/CConductorLocator.h"

#include "basekit/diag/Assert.h"
#include "basekit/value/VariableValues.h"
#include "designdata/boundaries/CBoundary.h"
#include "designdata/design/IInterrogationManager.h"
#include "designdata/geometry/CEntityIDList.h"
#include "designdata/geometry/IGeometryManager.h"

#include <algorithm>

namespace
{
int Percent(int a, int b, size_t i, size_t n)
{
    return n == 0 ? a
                  : a + static_cast<int>((static_cast<long long>(i) * (b - a)) / static_cast<long long>(n));
}
} // namespace

bool CConductorLocator::IsConductingSheetFace(id::ID faceID) const
{
    std::vector<id::ID> faces;
    for (const CBoundary* b : m_Mgr.GetBoundaryList())
    {
        if (!m_Mgr.IsConductingBoundary(b->GetID()))
        {
            continue;
        }
        CollectFaceIDs(b, faces);
        if (std::find(faces.begin(), faces.end(), faceID) != faces.end())
        {
            return true;
        }
    }
    return false;
}

bool CConductorLocator::LocateConductingSheets(IProgressMonitor* progress, int a, int b,
                                               const std::vector<const IPart*>& parts,
                                               std::vector<ConductorRecord>& sheets) const
{
    SetStep(progress, "Locating Conducting Sheets");
    for (size_t i = 0; i < parts.size(); ++i)
    {
        if (Cancelled(progress))
        {
            return false;
        }
        SetPercent(progress, Percent(a, b, i, parts.size()));
        const IPart* part = parts[i];
        if (!part || !m_pModel || m_pModel->GetBodyKind(part->GetID()) != ITerminalModel::kSheetBody)
        {
            continue;
        }
        std::vector<id::ID> faces;
        if (m_pInterrogation)
        {
            m_pInterrogation->GetAllFacesOfBody(part->GetID(), faces);
        }
        for (id::ID f : faces)
        {
            if (IsConductingSheetFace(f))
            {
                ConductorRecord record;
                if (BuildConductorRecord(part->GetID(), record))
                {
                    sheets.push_back(std::move(record));
                }
                break;
            }
        }
    }
    return !Cancelled(progress);
}

bool CConductorLocator::LocateConductingSolids(IProgressMonitor* progress, int a, int b,
                                               const std::vector<const IPart*>& parts,
                                               std::vector<ConductorRecord>& solids) const
{
    SetStep(progress, "Locating Conducting Solids");
    auto known = [&solids](id::ID bodyID)
    {
        return std::any_of(solids.begin(), solids.end(),
                           [bodyID](const ConductorRecord& r) { return r.BodyID == bodyID; });
    };
    for (size_t i = 0; i < parts.size(); ++i)
    {
        if (Cancelled(progress))
        {
            return false;
        }
        SetPercent(progress, Percent(a, b, i, parts.size()));
        const IPart* part = parts[i];
        if (!part || !m_pModel)
        {
            continue;
        }
        const int kind = m_pModel->GetBodyKind(part->GetID());
        if (kind != ITerminalModel::kNoBody && kind != ITerminalModel::kSheetBody && !known(part->GetID()) &&
            m_Mgr.IsPartConductor(*part))
        {
            ConductorRecord record;
            if (BuildConductorRecord(part->GetID(), record))
            {
                solids.push_back(std::move(record));
            }
        }
    }
    for (const CBoundary* boundary : m_Mgr.GetBoundaryList())
    {
        if (!m_Mgr.IsConductingBoundary(boundary->GetID()) || !boundary->GetEntityList())
        {
            continue;
        }
        for (const auto& e : boundary->GetEntityList()->GetEntities())
        {
            if (e->GetEntityType() != CEntityID::kBody)
            {
                continue;
            }
            const id::ID body = e->GetID();
            if (m_pModel && m_pModel->GetBodyKind(body) == ITerminalModel::kSolidBody && !known(body))
            {
                ConductorRecord record;
                if (BuildConductorRecord(body, record))
                {
                    solids.push_back(std::move(record));
                }
            }
        }
    }
    return !Cancelled(progress);
}

bool CConductorLocator::LocateConductors(IProgressMonitor* progress, int startPercent, int endPercent,
                                         const std::vector<const IPart*>& parts,
                                         std::vector<ConductorRecord>& solids,
                                         std::vector<ConductorRecord>& sheets) const
{
    // Conductivities that depend on the frequency are evaluated at 10 GHz.
    VariableValues frequency;
    CQuexBoundaryMgrBase::AddIntrinsicFrequency(frequency);
    VariableValuesContext context(frequency);
    const int mid = static_cast<int>((endPercent - startPercent) * 0.5 + startPercent);
    if (!LocateConductingSheets(progress, startPercent, mid, parts, sheets))
    {
        return false;
    }
    return LocateConductingSolids(progress, mid, endPercent, parts, solids);
}

bool CConductorLocator::BuildConductorRecord(id::ID bodyID, ConductorRecord& record) const
{
    const IGeometryManager* geometry = m_Mgr.GetGeometryMgr();
    const IPart* part = geometry ? geometry->FindPart(bodyID) : nullptr;
    if (!BK_ASSERT_MSG(part != nullptr, "part != 0"))
    {
        return false;
    }
    CBox3D box;
    if (!part->GetBodyBoundingBox(box))
    {
        return false;
    }
    record.BodyID = bodyID;
    record.Name = part->GetName();
    record.High = box.GetHigh();
    record.Low = box.GetLow();
    record.Faces.clear();
    std::vector<id::ID> faces;
    if (m_pInterrogation)
    {
        m_pInterrogation->GetAllFacesOfBody(bodyID, faces);
    }
    for (id::ID f : faces)
    {
        FaceBox fb;
        GetFaceBox(f, fb);
        record.Faces.push_back(fb);
    }
    return true;
}

void CConductorLocator::GetFaceBox(id::ID faceID, FaceBox& box) const
{
    box.FaceID = faceID;
    box.High = CPos3D();
    box.Low = CPos3D();
    CBox3D b;
    if (m_pModel && m_pModel->GetFaceBoundingBox(faceID, b) && !b.IsEmpty())
    {
        box.High = b.GetHigh();
        box.Low = b.GetLow();
    }
}

void CConductorLocator::BuildPortRecord(id::ID portID, PortRecord& record) const
{
    record = PortRecord();
    std::vector<id::ID> faces;
    CollectFaceIDs(m_Mgr.GetBoundaryByID(portID), faces);
    for (size_t i = 0; i < faces.size(); ++i)
    {
        FaceBox fb;
        GetFaceBox(faces[i], fb);
        record.Faces.push_back(fb);
        for (int k = 0; k < 3; ++k)
        {
            record.High[k] = i == 0 ? fb.High[k] : std::max(record.High[k], fb.High[k]);
            record.Low[k] = i == 0 ? fb.Low[k] : std::min(record.Low[k], fb.Low[k]);
        }
    }
}

bool CConductorLocator::FaceBoxTouchesPortFace(const ConductorRecord& conductor, size_t k,
                                               const PortRecord& port, size_t m)
{
    return k < conductor.Faces.size() && m < port.Faces.size() &&
           CQuexBoundaryMgrBase::FaceBoxesMeet(conductor.Faces[k], port.Faces[m]);
}

bool CConductorLocator::FaceBoxTouchesPortFaces(const ConductorRecord& conductor, size_t k,
                                                const PortRecord& port)
{
    for (size_t m = 0; m < port.Faces.size(); ++m)
    {
        if (FaceBoxTouchesPortFace(conductor, k, port, m))
        {
            return true;
        }
    }
    return false;
}

bool CConductorLocator::ConductorTouchesPortBox(const ConductorRecord& conductor, const PortRecord& port)
{
    for (size_t k = 0; k < conductor.Faces.size(); ++k)
    {
        if (FaceBoxTouchesPortFaces(conductor, k, port))
        {
            return true;
        }
    }
    return false;
}

bool CConductorLocator::FaceMeetsPortFaces(const ConductorRecord& conductor, size_t k,
                                           const PortRecord& port) const
{
    for (size_t m = 0; m < port.Faces.size(); ++m)
    {
        if (FaceBoxTouchesPortFace(conductor, k, port, m))
        {
            const id::ID a = conductor.Faces[k].FaceID;
            const id::ID b = port.Faces[m].FaceID;
            if (FacesOverlap(a, b) || FacesTouch(a, b))
            {
                return true;
            }
        }
    }
    return false;
}

bool CConductorLocator::ConductorMeetsPortFaces(const ConductorRecord& conductor,
                                                const PortRecord& port) const
{
    for (size_t k = 0; k < conductor.Faces.size(); ++k)
    {
        if (FaceMeetsPortFaces(conductor, k, port))
        {
            return true;
        }
    }
    return false;
}
