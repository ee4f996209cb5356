// The "BoundaryMgr" block and the hand-over of the boundaries to the solver side.

#include "basekit/diag/Assert.h"
#include "basekit/io/DataExchange.h"
#include "designdata/boundaries/CBoundaryMgr.h"
#include "designdata/boundaries/CGlobalBoundData.h"
#include "designdata/boundaries/CSolverBoundaryMgr.h"

#include <limits>

io::ReadError CBoundaryMgr::DoProductDataExchange(io::CBlock&, bool)
{
    return io::kNoError;
}

bool CBoundaryMgr::WriteBoundaries(io::CBlock& boundariesBlock) const
{
    // Kept blocks go back where they were read: after as many boundaries as came before them.
    auto kept = m_KeptBoundaryBlocks.begin();
    size_t written = 0;
    for (const CBoundary* b : m_BoundaryList)
    {
        for (; kept != m_KeptBoundaryBlocks.end() && kept->after <= written; ++kept)
        {
            boundariesBlock.AddBlock(kept->block);
        }
        b->Write(boundariesBlock.AddBlock(b->GetName()));
        ++written;
    }
    for (; kept != m_KeptBoundaryBlocks.end(); ++kept)
    {
        boundariesBlock.AddBlock(kept->block);
    }
    return true;
}

io::ReadError CBoundaryMgr::ReadBoundaries(const io::CBlock& boundariesBlock)
{
    m_KeptBoundaryBlocks.clear();
    size_t made = 0;
    io::CReadError result;
    for (const io::CBlock_item& item : boundariesBlock)
    {
        const io::CBlock* sub = item.AsBlock();
        if (!sub)
        {
            continue; // the next-identifier value
        }
        AString typeName;
        const io::ReadError typeRead =
            io::DoDataExchange(const_cast<io::CBlock&>(*sub), true, "BoundType", typeName);
        sub->ResetFound();
        std::unique_ptr<CBoundary> boundary =
            typeRead == io::kNoError ? CreateBoundary(GetBoundaryTypeByName(typeName), nullptr, AString())
                                     : nullptr;
        if (!boundary)
        {
            // No record for this kind (or no kind): the block is kept and written back as read.
            result += typeRead == io::kNoError ? io::kNotMade : typeRead;
            m_KeptBoundaryBlocks.push_back({made, *sub});
            long keptID = 0;
            if (sub->Query("ID", keptID) && keptID > 0 && keptID <= std::numeric_limits<id::ID>::max())
            {
                NoteUsedID(static_cast<id::ID>(keptID));
            }
            sub->ResetFound();
            continue;
        }
        boundary->SetName(sub->GetName());
        const io::ReadError status = boundary->Read(*sub);
        if (status < 0)
        {
            return status;
        }
        result += status;
        SyncRelatedBoundaries(AddBoundary(std::move(boundary), nullptr), nullptr);
        ++made;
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
        // The worst result wins: the product data's answer never hides a boundary's.
        result = io::WorseReadError(result, productResult);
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
