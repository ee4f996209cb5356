#pragma once
// IPortExcitationData: what the transient excitation list asks of a port's boundary data when
// the port acts as a source. The port records implement it beside CBoundData.

#include "basekit/AString.h"
#include "basekit/id/ID.h"

class IPortExcitationData
{
public:
    virtual ~IPortExcitationData() = default;
    // Modes of a modal solution, terminal entries otherwise.
    virtual int GetExcitationCount() const = 0;
    virtual bool IsDrivenModal() const = 0;
    // The ID of terminal entry i (by entry, so an entry without a valid terminal answers
    // id::invalidID and never shifts the entries after it).
    virtual id::ID GetTerminalID(int index) const = 0;
    virtual AString GetTerminalName(int index) const = 0;
    virtual bool ModeUsesIntLine(int index) const = 0;
};
