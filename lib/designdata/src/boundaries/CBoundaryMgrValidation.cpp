// Validation of all boundaries and the pairwise overlap checks of their assignments.

#include "basekit/msg/MessageManager.h"
#include "basekit/msg/ProgressMonitor.h"
#include "designdata/boundaries/CBoundaryMgr.h"
#include "designdata/design/DesignDataMessages.h"
#include "designdata/design/IInterrogationManager.h"
#include "designdata/geometry/CGeomHelper.h"
#include "designdata/geometry/IGeometryManager.h"

namespace
{

constexpr double kOverlapTolerance = 1e-6;

} // namespace

bool CBoundaryMgr::ValidateDesignRules(const VariableValues*, IProgressMonitor*, int, int)
{
    return true;
}

bool CBoundaryMgr::GetPairCheckRules(const CBoundary*, const CBoundary*, bool& overlapIsError,
                                     bool& checkTouching) const
{
    overlapIsError = false;
    checkTouching = false;
    return true;
}

bool CBoundaryMgr::ValidateBoundaries(const VariableValues* variation, IProgressMonitor* progress,
                                      int startPercent, int endPercent)
{
    const int middle = endPercent / 2;
    bool result = ValidateDesignRules(variation, progress, startPercent, middle);
    // A cancelled validation is not a passed one.
    if (progress && progress->IsCancelled())
    {
        return false;
    }
    const int count = static_cast<int>(m_BoundaryList.size());
    const int step = count > 0 ? (endPercent - middle) / count : 1;
    int position = middle;
    const std::vector<CBoundary*> boundaries(m_BoundaryList.begin(), m_BoundaryList.end());
    for (CBoundary* b : boundaries)
    {
        if (progress)
        {
            progress->SetStepText(b->GetName());
        }
        result = b->Validate(variation, false) && result;
        position += step;
        if (progress)
        {
            progress->SetProgress(position);
            if (progress->IsCancelled())
            {
                return false;
            }
        }
    }
    return result;
}

bool CBoundaryMgr::CheckOverlaps(const VariableValues* variation, id::ID boundaryID,
                                 IProgressMonitor* progress, int startPercent, int endPercent)
{
    const std::vector<CBoundary*> boundaries(m_BoundaryList.begin(), m_BoundaryList.end());
    const size_t n = boundaries.size();
    const double share =
        n >= 2 ? static_cast<double>(endPercent - startPercent) / ((static_cast<double>(n) * n - n) * 0.5)
               : 1.0;
    double position = startPercent;
    bool result = true;
    for (size_t i = 0; i < n; ++i)
    {
        CBoundary* a = boundaries[i];
        for (size_t j = i + 1; j < n; ++j)
        {
            CBoundary* b = boundaries[j];
            if (a->GetID() == b->GetID())
            {
                continue;
            }
            if (boundaryID != id::invalidID && a->GetID() != boundaryID && b->GetID() != boundaryID)
            {
                continue;
            }
            if (!CheckPairOverlap(variation, a, b, progress, static_cast<int>(position),
                                  static_cast<int>(position + share)))
            {
                result = false;
            }
            if (progress)
            {
                progress->SetStepText(AString("Checking for boundary overlapping between ") + a->GetName() +
                                      " and " + b->GetName());
                position += share;
                progress->SetProgress(static_cast<int>(position));
                // Cancelled: the pairs not examined are not known to pass.
                if (progress->IsCancelled())
                {
                    return false;
                }
            }
        }
    }
    return result;
}

bool CBoundaryMgr::CheckPairOverlap(const VariableValues* variation, CBoundary* a, CBoundary* b,
                                    IProgressMonitor* progress, int startPercent, int endPercent)
{
    if (!a || !b)
    {
        return true;
    }
    bool overlapIsError = false;
    bool checkTouching = false;
    if (!GetPairCheckRules(a, b, overlapIsError, checkTouching))
    {
        if (progress)
        {
            progress->SetProgress(endPercent);
        }
        return true;
    }

    CGeomHelper helper(m_pGeometryMgr, variation);
    IInterrogationManager* interrogation =
        m_pGeometryMgr ? m_pGeometryMgr->GetInterrogationManager(variation) : nullptr;

    // Box prefilter over the bodies of both assignments.
    std::vector<id::ID> bodiesA;
    std::vector<id::ID> bodiesB;
    helper.CollectBodyIDs(bodiesA, *a->GetEntityList());
    helper.CollectBodyIDs(bodiesB, *b->GetEntityList());
    auto boxOf = [this](id::ID bodyID, CBox3D& box)
    {
        const IPart* part =
            (m_pGeometryMgr && id::IsValid(bodyID)) ? m_pGeometryMgr->FindPart(bodyID) : nullptr;
        return part && part->GetBodyBoundingBox(box);
    };
    bool boxesMeet = false;
    for (id::ID bodyA : bodiesA)
    {
        CBox3D boxA;
        if (!boxOf(bodyA, boxA))
        {
            continue;
        }
        for (id::ID bodyB : bodiesB)
        {
            CBox3D boxB;
            if (boxOf(bodyB, boxB) && boxA.TestBox(boxB, kOverlapTolerance) != CBox3D::kBoxesApart)
            {
                boxesMeet = true;
                break;
            }
        }
        if (boxesMeet)
        {
            break;
        }
    }
    if (!boxesMeet || !interrogation)
    {
        return true;
    }

    std::vector<id::ID> facesA;
    std::vector<id::ID> facesB;
    helper.CollectFaceIDs(facesA, *a->GetEntityList());
    helper.CollectFaceIDs(facesB, *b->GetEntityList());
    const double share = (!facesA.empty() && !facesB.empty())
                             ? static_cast<double>(endPercent - startPercent) /
                                   (static_cast<double>(facesA.size()) * static_cast<double>(facesB.size()))
                             : 1.0;
    double position = startPercent;
    for (id::ID f : facesA)
    {
        for (id::ID g : facesB)
        {
            const bool overlap = interrogation->DoFaceOverlaping(f, g, kOverlapTolerance);
            const bool touching = !overlap && checkTouching && interrogation->AreFacesTouching(f, g);
            if (overlap || touching)
            {
                AString wordA, pluralA, wordB, pluralB;
                GetKindWordsOfBoundary(a->GetName(), wordA, pluralA);
                GetKindWordsOfBoundary(b->GetName(), wordB, pluralB);
                MessageSeverity severity = kErrorMessage;
                MessageCode code = ddmsg::kBoundariesIntersect;
                AString context = MessageManagerStrings::kNullStr;
                bool passes = false;
                if (overlap && overlapIsError)
                {
                    code = ddmsg::kBoundariesOverlapError;
                }
                else if (overlap)
                {
                    severity = kWarningMessage;
                    code = ddmsg::kBoundariesOverlapWarning;
                    passes = true;
                }
                OrvaneMessage message(severity, code, 6, context, context, false);
                message.AddArg(wordA, 0);
                message.AddArg(a->GetName(), 1);
                message.AddArg(wordB, 2);
                message.AddArg(b->GetName(), 3);
                GetEngineMessageManager()->AddOrvaneMessage(message);
                return passes;
            }
            if (progress)
            {
                position += share;
                progress->SetProgress(static_cast<int>(position));
                if (progress->IsCancelled())
                {
                    return false;
                }
            }
        }
    }
    return true;
}
