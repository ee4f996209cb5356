#include "designdata/design/EMDesignDataInfo.h"

#include "basekit/diag/Assert.h"
#include "basekit/io/CBlock.h"

namespace
{
constexpr const char* kBlockName = "DesignDataInfoBlk";
}

AString EncodeDesignDataInfo(const AString& machine, const AString& file)
{
    io::CBlock block(kBlockName);
    block.Add("RemoteMachineName", machine);
    block.Add("DesignDataFile", file);
    // The block text is built in a growing string: no size has to be guessed.
    return block.ToText(io::DoubleFormat{0, 16});
}

AString EncodeDesignDataInfo(const EMDesignDataInfo& info)
{
    return EncodeDesignDataInfo(info.RemoteMachineName, info.DesignDataFile);
}

void DecodeDesignDataInfo(const AString& text, AString& machine, AString& file)
{
    io::CBlock dataBlk;
    const bool parsed = io::CBlock::FromText(text, dataBlk);
    if (!parsed || !dataBlk.HasName(kBlockName))
    {
        dataBlk.Clear();
    }
    if (!BK_ASSERT_MSG(!dataBlk.Empty(), "!dataBlk.Empty()"))
    {
        return;
    }
    dataBlk.Query("RemoteMachineName", machine);
    dataBlk.Query("DesignDataFile", file);
}

void DecodeDesignDataInfo(const AString& text, EMDesignDataInfo& info)
{
    DecodeDesignDataInfo(text, info.RemoteMachineName, info.DesignDataFile);
}
