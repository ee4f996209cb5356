#pragma once
// The geometry manager as the rest of the system sees it.
//
// IBasicGeometryManager: what parameter records, operations and identities hold: the model
// unit and tolerances, the kernel versions, the evaluation of lengths.
// IGeometryManagerInstance: one evaluated model instance (one design variation).
// IGeometryManager: the full interface: binding, the operation bracket, the instances, the
// queries of the design data (parts by body ID, owners of entities, interrogation, tolerance)
// and validation. IGeometryManager derives virtually from IBasicGeometryManager, so every
// implementation holds one basic part.

#include "basekit/AString.h"
#include "basekit/geom/CBox3D.h"
#include "basekit/id/ID.h"
#include "basekit/io/ReadError.h"
#include "basekit/value/Units.h"

#include <map>

class IBody;
class IInterrogationManager;
class INativeKernel;
class INativeKernelFactory;
class IOrvaneCommand;
class IPart;
class IProgressMonitor;
class Value;
class VariableValues;
namespace io
{
class CBlock;
}

// The options of model validation.
struct ValidationOptions
{
    // Entity check levels.
    enum CheckLevel : int
    {
        kNoCheck = 0,
        kWarningOnly = 1,
        kBasic = 2,
        kStrict = 3,
        kComprehensive = 4
    };

    bool ignoreUnclassifiedObjects = false;
    bool skipIntersectionChecks = false;
    int entityCheckLevel = kStrict;

    bool operator==(const ValidationOptions&) const = default;
    // Whether a validation with these options covers one with the other options.
    bool Covers(const ValidationOptions& other) const
    {
        return entityCheckLevel >= other.entityCheckLevel &&
               (!ignoreUnclassifiedObjects || ignoreUnclassifiedObjects == other.ignoreUnclassifiedObjects) &&
               (!skipIntersectionChecks || skipIntersectionChecks == other.skipIntersectionChecks);
    }
};

class IBasicGeometryManager
{
public:
    virtual ~IBasicGeometryManager() = default;
    // The model's length unit.
    virtual Units::FullUnitType GetModelUnits() const = 0;
    Units::FullUnitType GetModelLengthUnit() const { return GetModelUnits(); }
    // The kernel's length tolerance, model units.
    virtual double GetModelTolerance() const = 0;
    // The smallest length told apart, model units.
    virtual double GetLengthResolution() const = 0;
    // The current kernel version; the version stored with the project (0 when none).
    virtual int GetKernelVersion() const = 0;
    virtual int GetProjectKernelVersion() const = 0;
    // A Value's SI number converted to the model length unit.
    virtual double GetValueInModelUnits(const Value& value) const = 0;
    // Whether the magnitude of the Value, in model units, is within the tolerance.
    virtual bool IsDimensionZero(const Value& value) const = 0;
    // The flag the manager was created with (true for the solve loop's managers).
    virtual bool GetCreationFlag() const = 0;
};

class IGeometryManagerInstance
{
public:
    virtual ~IGeometryManagerInstance() = default;
    virtual INativeKernel* GetNativeKernel() const = 0;
    virtual IInterrogationManager* GetInterrogationManager() const = 0;
    // The bounding box of every part body of the instance; false for an empty model.
    virtual bool GetModelBoundingBox(CBox3D& box) const = 0;
    // The body of the part's last geometry operation, or null.
    virtual const IBody* GetBodyOfPart(id::ID partID) const = 0;
    virtual bool IsMainInstance() const = 0;
};

class IGeometryManager : public virtual IBasicGeometryManager
{
public:
    // Binds the manager (once, before anything else).
    virtual void Initialize(IOrvaneCommand* undoManager, Units::FullUnitType units, id::ID designID) = 0;
    virtual IOrvaneCommand* ReplaceUndoMgr(IOrvaneCommand* undoManager) = 0;
    // The operation bracket around every modelling command.
    virtual bool StartOperation(IProgressMonitor* progress, bool isUndoable) = 0;
    virtual bool EndOperation() = 0;
    virtual bool IsStartOperationCalled() const = 0;

    virtual INativeKernelFactory* GetKernelFactory() const = 0;
    // A new kernel owned by the caller; null when the factory gives none.
    virtual INativeKernel* CreateNativeKernel() = 0;
    virtual id::ID GetGlobalCSID() const = 0;

    // Instances: the main one without values.
    virtual IGeometryManagerInstance* GetMainManagerInstance() const = 0;
    virtual IGeometryManagerInstance* FindInstance(const VariableValues* values) const = 0;
    // Evaluates the history into the main instance; false when a part failed.
    [[nodiscard]] virtual bool RegenerateMainInstance(const VariableValues* values) = 0;

    // The "GeometryCore" block.
    virtual io::ReadError ReadFromBlock(const io::CBlock& parent) = 0;
    virtual bool WriteToBlock(io::CBlock& parent) = 0;

    // Validation (posts its findings; true when the model may be solved).
    virtual bool ValidateModel(const VariableValues* values, bool stopAtFirstError, bool deepCheck) = 0;
    virtual void SetValidationOptions(const ValidationOptions& options) = 0;
    virtual void GetValidationOptions(ValidationOptions& options) const = 0;
    virtual void SetModelerType(int type) = 0;
    virtual int GetModelerType() const = 0;

    // ---- queries of the design data ------------------------------------------------------
    // The part whose body has the ID (body IDs are part IDs), or null.
    virtual const IPart* FindPart(id::ID bodyID) const = 0;
    // The body owning the entity in the main instance; id::invalidID when unknown.
    virtual id::ID GetBodyOfFace(id::ID faceID) const = 0;
    virtual id::ID GetBodyOfEdge(id::ID edgeID) const = 0;
    virtual id::ID GetBodyOfVertex(id::ID vertexID) const = 0;
    // The interrogation of the variation's instance (null values: the main one); null when
    // there is none.
    virtual IInterrogationManager* GetInterrogationManager(const VariableValues* values) const = 0;
    // The length tolerance of the variation's instance.
    virtual double GetModelTolerance(const VariableValues* values) const = 0;
    using IBasicGeometryManager::GetModelTolerance;
};
