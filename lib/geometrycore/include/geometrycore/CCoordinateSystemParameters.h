#pragma once
// CCoordinateSystemParameters: the base of the records of the coordinate-system operations. It
// adds no field: it validates (true, no message), exchanges only "KernelVersion" and copies
// nothing in Assign (the kernel version is not copied there; CopyBase copies it); a record of
// another class is reported ("csParams").

#include "geometrycore/COperationParameter.h"

class CCoordinateSystemParameters : public COperationParameter
{
public:
    explicit CCoordinateSystemParameters(const IBasicGeometryManager* manager) : COperationParameter(manager)
    {
    }

    void Assign(const MUndoableObject* other) override;
    [[nodiscard]] bool Validate() const override { return true; }

protected:
    CCoordinateSystemParameters(const CCoordinateSystemParameters&) = default;
    io::ReadError DoDataExchangeOwn(io::CBlock&, bool) override { return io::kNoError; }
};

// CGlobalCSParameters: the record of the global coordinate system ("GlobalCSParameters",
// command code 120041): no keys of its own, independent of the model unit.
class CGlobalCSParameters : public CCoordinateSystemParameters
{
public:
    static constexpr int kCommandCode = 120041;

    explicit CGlobalCSParameters(const IBasicGeometryManager* manager) : CCoordinateSystemParameters(manager)
    {
    }

    std::unique_ptr<COperationParameter> Duplicate() const override;
    int GetCommandCode() const override { return kCommandCode; }
    AString GetItemName() const override { return "GlobalCSParameters"; }
};
