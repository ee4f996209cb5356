#pragma once
// IPart: a part of the model, one body with its attributes, as the rest of the system sees it.

#include "basekit/AString.h"
#include "basekit/geom/CBox3D.h"
#include "basekit/id/ID.h"

#include <cstdint>

class IPart
{
public:
    // Part flags: bit 0 set marks a part that is not part of the model ("NonModel").
    static constexpr std::uint32_t kNonModelFlag = 1u;

    virtual ~IPart() = default;
    virtual id::ID GetID() const = 0;
    virtual AString GetName() const = 0;
    virtual std::uint32_t GetFlags() const = 0;
    // Whether any of the bits is set in the part's flags.
    bool TestFlag(std::uint32_t bits) const { return (GetFlags() & bits) != 0; }
    // True unless the part is marked non-model.
    bool IsModel() const { return !TestFlag(kNonModelFlag); }
    virtual AString GetMaterialName() const = 0;
    // The bounding box of the part's body in the main model instance; false without a body.
    virtual bool GetBodyBoundingBox(CBox3D& box) const = 0;
};
