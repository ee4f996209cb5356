#pragma once
// CInfiniteGroundPlaneSupport: the "infinite ground plane" option that finite-conductivity and
// layered-impedance boundaries carry as a second base: one bool persisted as "InfGroundPlane"
// (default false). With the option set, the assignment must be planar (every assigned face
// planar, every assigned body a sheet of planar faces; CQuexBndValidateHelper), else the
// boundary posts ddmsg::kInfiniteGroundPlaneNotPlanar.

#include "basekit/id/ID.h"
#include "basekit/io/CBlock.h"
#include "basekit/io/ReadError.h"
#include "designdata/boundaries/CQuexBndValidateHelper.h"

class CBoundary;
class CEntityIDList;
class IGeometryManager;
class VariableValues;

class CInfiniteGroundPlaneSupport
{
public:
    CInfiniteGroundPlaneSupport() = default;
    virtual ~CInfiniteGroundPlaneSupport() = default;

    // Exchanges "InfGroundPlane" and answers its status.
    [[nodiscard]] virtual io::ReadError DoGroundPlaneExchange(io::CBlock& block, bool reading);
    // Copies the flag; null asserts "0" and changes nothing.
    virtual void CopyGroundPlaneFrom(const CInfiniteGroundPlaneSupport* other);
    virtual bool IsGroundPlaneEqual(const CInfiniteGroundPlaneSupport& other) const
    {
        return m_InfGroundPlane == other.m_InfGroundPlane;
    }
    // True when the flag is clear or the helper finds the assignment planar; otherwise the
    // boundary posts ddmsg::kInfiniteGroundPlaneNotPlanar with severity 1 and the answer is false.
    [[nodiscard]] virtual bool ValidateGroundPlaneAssignment(const CEntityIDList& entities,
                                                             const CBoundary* boundary,
                                                             const CQuexBndValidateHelper& helper) const;

    void ClearGroundPlane() { m_InfGroundPlane = false; }
    bool GetInfGroundPlane() const { return m_InfGroundPlane; }
    void SetInfGroundPlane(bool on) { m_InfGroundPlane = on; }

protected:
    CInfiniteGroundPlaneSupport(const CInfiniteGroundPlaneSupport&) = default;
    CInfiniteGroundPlaneSupport& operator=(const CInfiniteGroundPlaneSupport&) = default;

    bool m_InfGroundPlane = false;
};
