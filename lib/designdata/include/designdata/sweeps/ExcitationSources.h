#pragma once
// What the transient excitation list asks of the boundary data records that act as sources.
// A port's data answers IPortExcitationData, a plane incident wave's IIncidentWaveExcitation;
// the records implement them beside CBoundData.

#include "basekit/AString.h"
#include "basekit/id/ID.h"
#include "basekit/value/Value.h"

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

class IIncidentWaveExcitation
{
public:
    virtual ~IIncidentWaveExcitation() = default;
    virtual Value GetThetaStart() const = 0;
    virtual Value GetThetaStop() const = 0;
    virtual int GetThetaPoints() const = 0;
    virtual Value GetPhiStart() const = 0;
    virtual Value GetPhiStop() const = 0;
    virtual int GetPhiPoints() const = 0;
};
