#pragma once
// CInfiniteGroundPlaneSupport: the "infinite ground plane" option that finite-conductivity and
// layered-impedance boundaries carry as a second base: one bool persisted as "InfGroundPlane"
// (default false). With the option set, every assigned face (and every face of an assigned
// body) must be accepted by the validation helper, else the boundary posts
// ddmsg::kInfiniteGroundPlaneNotPlanar.

#include "basekit/id/ID.h"
#include "basekit/io/CBlock.h"
#include "basekit/io/ReadError.h"

class CBoundary;
class CEntityIDList;
class IGeometryManager;
class VariableValues;

// The face test of the ground-plane check, built from the manager's geometry and a variation.
// Base: every face that the geometry knows (a face of some body) is accepted.
class CQuexBndValidateHelper
{
public:
    CQuexBndValidateHelper(const IGeometryManager* geometry, const VariableValues* variation)
        : m_pGeometry(geometry), m_pVariation(variation)
    {
    }
    virtual ~CQuexBndValidateHelper() = default;

    virtual bool IsFaceValidForGroundPlane(id::ID faceID) const;

    const IGeometryManager* GetGeometry() const { return m_pGeometry; }
    const VariableValues* GetVariation() const { return m_pVariation; }

private:
    const IGeometryManager* m_pGeometry;
    const VariableValues* m_pVariation;
};

class CInfiniteGroundPlaneSupport
{
public:
    CInfiniteGroundPlaneSupport() = default;
    virtual ~CInfiniteGroundPlaneSupport() = default;

    // Exchanges "InfGroundPlane" and answers its status.
    virtual io::ReadError DoGroundPlaneExchange(io::CBlock& block, bool reading);
    // Copies the flag; null asserts "0" and changes nothing.
    virtual void CopyGroundPlaneFrom(const CInfiniteGroundPlaneSupport* other);
    virtual bool IsGroundPlaneEqual(const CInfiniteGroundPlaneSupport& other) const
    {
        return m_InfGroundPlane == other.m_InfGroundPlane;
    }
    // True when the flag is clear or the helper accepts every assigned face; otherwise the
    // boundary posts ddmsg::kInfiniteGroundPlaneNotPlanar with severity 1 and the answer is false.
    virtual bool ValidateGroundPlaneAssignment(const CEntityIDList& entities, const CBoundary* boundary,
                                               const CQuexBndValidateHelper& helper) const;

    void ClearGroundPlane() { m_InfGroundPlane = false; }
    bool GetInfGroundPlane() const { return m_InfGroundPlane; }
    void SetInfGroundPlane(bool on) { m_InfGroundPlane = on; }

protected:
    CInfiniteGroundPlaneSupport(const CInfiniteGroundPlaneSupport&) = default;
    CInfiniteGroundPlaneSupport& operator=(const CInfiniteGroundPlaneSupport&) = default;

    bool m_InfGroundPlane = false;
};
