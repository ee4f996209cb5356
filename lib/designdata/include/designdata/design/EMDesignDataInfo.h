#pragma once
// Where the design data of a solve lies: the machine and the file. Its one-string form is the
// text of a block "DesignDataInfoBlk" holding "RemoteMachineName" and "DesignDataFile".

#include "basekit/AString.h"

struct EMDesignDataInfo
{
    AString RemoteMachineName;
    AString DesignDataFile;
};

AString EncodeDesignDataInfo(const AString& machine, const AString& file);
AString EncodeDesignDataInfo(const EMDesignDataInfo& info);
// A text that holds no "DesignDataInfoBlk" block reports the assertion "!dataBlk.Empty()" and
// leaves the outputs unchanged.
void DecodeDesignDataInfo(const AString& text, AString& machine, AString& file);
void DecodeDesignDataInfo(const AString& text, EMDesignDataInfo& info);
