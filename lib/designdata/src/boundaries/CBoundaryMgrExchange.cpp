// The "BoundaryMgr" block and the hand-over of the boundaries to the solver side.

#include "basekit/diag/Assert.h"
#include "basekit/io/DataExchange.h"
#include "designdata/boundaries/CBoundaryMgr.h"
#include "designdata/boundaries/CGlobalBoundData.h"
#include "designdata/boundaries/CSolverBoundaryMgr.h"

io::ReadError CBoundaryMgr::DoProductDataExchange(io::CBlock&, bool)
{
    return io::kNoError;
}

bool CBoundaryMgr::WriteBoundaries(io::CBlock& boundariesBlock) const
{
    for (const CBoundary* b : m_BoundaryList)
    {
        b->Write(boundariesBlock.AddBlock(b->GetName()));
    }
    return true;
}

io::ReadError CBoundaryMgr::ReadBoundaries(const io::CBlock& boundariesBlock)
{
    io::ReadError result = io::kNoError;
    for (const io::CBlock_item& item : boundariesBlock)
    {
        const io::CBlock* sub = item.AsBlock();
        if (!sub)
        {
            continue; // the next-identifier value
        }
        AString typeName;
        if (io::DoDataExchange(const_cast<io::CBlock&>(*sub), true, "BoundType", typeName) != io::kNoError)
        {
            result = io::kMissing;
            continue;
        }
        std::unique_ptr<CBoundary> boundary =
            CreateBoundary(GetBoundaryTypeByName(typeName), nullptr, AString());
        if (!boundary)
        {
            result = io::kNotMade;
            continue;
        }
        boundary->SetName(sub->GetName());
        const io::ReadError status = boundary->Read(*sub);
        if (status < 0)
        {
            return status;
        }
        if (status > 0)
        {
            result = status;
        }
        SyncRelatedBoundaries(AddBoundary(std::move(boundary), nullptr), nullptr);
    }
    return result;
}

io::ReadError CBoundaryMgr::DoDataExchange(io::CBlock& block, bool reading)
{
    ClearReadStatus();
    if (!reading)
    {
        if (m_pGlobalBoundData)
        {
            m_pGlobalBoundData->Write(block.AddBlock("GlobalBoundData"));
        }
        io::CBlock& boundaries = block.AddBlock("Boundaries");
        WriteNextUniqueID(boundaries);
        const bool written = WriteBoundaries(boundaries);
        io::CBlock product("ProductSpecificData");
        if (DoProductDataExchange(product, false) == io::kNoError)
        {
            block.AddBlock(std::move(product));
        }
        return written ? io::kNoError : io::kBadValue;
    }

    if (const io::CBlock* global = block.FindBlock("GlobalBoundData"); global && m_pGlobalBoundData)
    {
        // A global key that does not read is the manager's read error too.
        const io::ReadError globalResult = m_pGlobalBoundData->Read(*global);
        if (globalResult < 0)
        {
            RecordError(globalResult);
        }
    }
    const io::CBlock* boundaries = block.FindBlock("Boundaries");
    io::ReadError result = io::kNoError;
    if (!boundaries)
    {
        result = io::kMissing;
    }
    else
    {
        // Reading replaces the design's boundaries: reading a block twice must not leave
        // every boundary twice.
        DeleteAllBoundaries();
        ResetNextUniqueID(*boundaries);
        result = ReadBoundaries(*boundaries);
    }
    if (io::CBlock* product = block.FindBlock("ProductSpecificData"))
    {
        const io::ReadError productResult = DoProductDataExchange(*product, true);
        // A failed boundary read (negative) stands: the product data's answer must not hide
        // that boundaries after the failure were dropped.
        if (result >= 0)
        {
            result = productResult;
        }
    }
    return GetReadStatus() < 0 && result >= 0 ? GetReadStatus() : result;
}

void CBoundaryMgr::SetupSolverBoundaries(CSolverBoundaryMgr& solverMgr)
{
    m_BoundaryDataError = false;
    for (CBoundary* b : m_BoundaryList)
    {
        if (!b->GetBoundData())
        {
            continue;
        }
        std::unique_ptr<CSolverBoundary> solverBoundary =
            solverMgr.CreateBoundary(b->GetBoundData()->GetTypeName(), b->GetName());
        if (!solverBoundary)
        {
            continue;
        }
        b->SetupSolverAssignable(solverBoundary.get());
        solverMgr.AddBoundary(std::move(solverBoundary));
    }
    io::CBlock next;
    WriteNextUniqueID(next);
    solverMgr.GetIDServer().ResetNextUniqueID(next);
}
