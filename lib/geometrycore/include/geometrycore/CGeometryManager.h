#pragma once
// CGeometryManager: the geometry modeller of one design: the operations manager, the model
// instances (the main one so far), the model unit, the validation options and the binding to
// the kernel library through its factory.
//
// Managers are made and given back only through CreateGeometryManager and
// ReleaseGeometryManager. The factory loads the kernel library by absolute path from the
// library folder (KernelLibrary.h): "Halvex", or "Toswald" when the environment variable
// "UseToswald" holds a non-zero decimal number (read once per process). Kernel kinds 4 and
// above are served as the default kind; each kind caches its library's factory for the life
// of the process; a failed bind is not cached and makes no manager.
//
// Block "GeometryCore": "BlockVersionID" 3, "DataVersion" (raised on every write),
// "NativeKernel" (kind name), "NativeKernelVersionID", "Units", "InstanceID",
// "ValidationOptions", "GeometryOperations", "GeometryDependencies".

#include "geometrycore/CDataExchangeContext.h"
#include "geometrycore/CGeomOperationsManager.h"
#include "geometrycore/CGeometryManagerInstance.h"
#include "geomkernel/IGeometryManager.h"

#include <memory>
#include <optional>

class CGeomCoordSystemManager;
class CGeometryOrvaneCommandInfo;

class CGeometryManager : public IGeometryManager
{
public:
    // Kernel kinds (the "NativeKernel" names).
    enum KernelKind : int
    {
        kACIS = 0,
        kParasolid = 1,
        kGranite = 2,
        kSolidWorks = 3,
        kDummyKernel = 4
    };
    // Model units of a manager that was never initialised (inches).
    static constexpr Units::FullUnitType kInitialUnits = static_cast<Units::FullUnitType>(40);
    // Modeler types.
    static constexpr int kPlanarXY = 0;
    static constexpr int kPlanarXZ = 1;
    static constexpr int kSolveModeler = 2;
    static constexpr int kDefaultModeler = 3;

    // ---- factory ---------------------------------------------------------------------------
    static IGeometryManager* CreateGeometryManager(bool isSolveManager, int kernelKind, int kernelVersion);
    // A manager bound to the given kernel factory (a library's, or one that wraps it).
    static IGeometryManager* CreateGeometryManagerForFactory(INativeKernelFactory* factory,
                                                             bool isSolveManager, int kernelKind,
                                                             int kernelVersion);
    static void ReleaseGeometryManager(IGeometryManager* manager);
    // Why the last CreateGeometryManager answered null.
    static AString GetFactoryError();
    // Whether a factory is cached for the kind.
    static bool IsKernelKindBound(int kernelKind);
    // The kernel switch from the value of "UseToswald": its decimal number, 0 when unset or
    // not a number; and the library it selects.
    static int ParseKernelSwitch(const std::optional<AString>& value);
    static AString GetKernelLibraryName(int kernelSwitch);
    static AString GetKernelKindName(int kernelKind);

    ~CGeometryManager() override;
    CGeometryManager(const CGeometryManager&) = delete;
    CGeometryManager& operator=(const CGeometryManager&) = delete;

    // ---- IBasicGeometryManager ---------------------------------------------------------------
    Units::FullUnitType GetModelUnits() const override { return m_ModelUnits; }
    double GetModelTolerance() const override;
    double GetLengthResolution() const override { return GetModelTolerance(); }
    int GetKernelVersion() const override;
    int GetProjectKernelVersion() const override
    {
        return m_StoredKernelVersion < 0 ? 0 : m_StoredKernelVersion;
    }
    double GetValueInModelUnits(const Value& value) const override;
    bool IsDimensionZero(const Value& value) const override;
    bool GetCreationFlag() const override { return m_IsSolveManager; }

    // ---- IGeometryManager --------------------------------------------------------------------
    void Initialize(IOrvaneCommand* undoManager, Units::FullUnitType units, id::ID designID) override;
    IOrvaneCommand* ReplaceUndoMgr(IOrvaneCommand* undoManager) override;
    bool StartOperation(IProgressMonitor* progress, bool isUndoable) override;
    bool EndOperation() override;
    bool IsStartOperationCalled() const override { return m_IsStartOperationCalled; }
    INativeKernelFactory* GetKernelFactory() const override { return m_pKernelFactory; }
    INativeKernel* CreateNativeKernel() override;
    id::ID GetGlobalCSID() const override { return id::initialID + 1; }
    IGeometryManagerInstance* GetMainManagerInstance() const override { return m_MainInstance.get(); }
    IGeometryManagerInstance* FindInstance(const VariableValues* values) const override;
    // After a history was read, the regeneration also checks every operation's stored IDs
    // against the rebuilt bodies (CGeomOperationsManager::ValidateIDs): false when they fail.
    [[nodiscard]] bool RegenerateMainInstance(const VariableValues* values) override;
    io::ReadError ReadFromBlock(const io::CBlock& parent) override;
    bool WriteToBlock(io::CBlock& parent) override;
    bool ValidateModel(const VariableValues* values, bool stopAtFirstError, bool deepCheck) override;
    void SetValidationOptions(const ValidationOptions& options) override { m_ValidationOptions = options; }
    void GetValidationOptions(ValidationOptions& options) const override { options = m_ValidationOptions; }
    void SetModelerType(int type) override { m_ModelerType = type; }
    int GetModelerType() const override { return m_ModelerType; }
    const IPart* FindPart(id::ID bodyID) const override;
    id::ID GetBodyOfFace(id::ID faceID) const override;
    id::ID GetBodyOfEdge(id::ID edgeID) const override;
    id::ID GetBodyOfVertex(id::ID vertexID) const override;
    IInterrogationManager* GetInterrogationManager(const VariableValues* values) const override;
    double GetModelTolerance(const VariableValues* values) const override;

    // ---- the manager's own -------------------------------------------------------------------
    CGeomOperationsManager* GetOperationsManager() const { return m_OperationsManager.get(); }
    // The access point for coordinate systems (forwards to the operations manager).
    CGeomCoordSystemManager* GetCoordSystemManager() const { return m_CoordSystemManager.get(); }
    // Changes the model's length unit: the records of the history follow the change
    // (ScaleValueForUnitChange with the size of one new unit in old units) and the main
    // instance is regenerated. False, with nothing changed, when the history is not empty and
    // there is no main instance; false, with the unit changed, when a part does not regenerate
    // in the new unit (its message posted).
    bool SetModelUnits(Units::FullUnitType units, bool scaleModel);
    // The undo manager (null for a manager that keeps no undo, as the engine's).
    IOrvaneCommand* GetUndoMgr() const { return m_pUndoMgr; }
    // The geometry information of the command inside the operation bracket (attached to the
    // undo manager under id::kGeometryInfo when there is one); null outside the bracket.
    CGeometryOrvaneCommandInfo* GetCommandInfo() const { return m_pCommandInfo; }
    CGeometryManagerInstance* GetMainInstance() const { return m_MainInstance.get(); }
    int GetKernelKind() const { return m_KernelKind; }
    int GetDataVersion() const { return m_DataVersion; }
    id::ID GetDesignID() const { return m_DesignID; }
    // The block exchange with the files beside it (context may be null).
    io::ReadError DoDataExchange(io::CBlock& parent, bool reading, const CDataExchangeContext* context);
    // The validation itself (ValidateModel adds the cache).
    bool ValidateInstance(const VariableValues* values, bool stopAtFirstError, bool deepCheck);
    bool CheckModelBoundingBox(const VariableValues* values);
    bool IsIntersectionValid(const CPart& part1, const CPart& part2, IInterrogationManager& interrogation);

private:
    CGeometryManager(int kernelKind, INativeKernelFactory* factory, bool isSolveManager, int kernelVersion);
    // Makes the main instance when there is none; false without a kernel.
    bool EnsureMainInstance();
    // The phases of ValidateInstance; false stops the validation.
    bool CheckPlanarModelParts(const std::map<id::ID, std::unique_ptr<CPart>>& parts,
                               CGeometryManagerInstance* instance, bool stopAtFirstError);
    bool CheckPartIntersections(const std::map<id::ID, std::unique_ptr<CPart>>& parts,
                                std::map<id::ID, std::unique_ptr<CPart>>::const_iterator it,
                                IInterrogationManager& interrogation, IProgressMonitor* progress,
                                bool stopAtFirstError, bool& result);
    bool CheckPartEntities(const CPart& part, id::ID partID, IInterrogationManager& interrogation,
                           IProgressMonitor* progress, bool stopAtFirstError, bool deepCheck, bool& result,
                           bool& checkError);

    int m_KernelKind;
    INativeKernelFactory* m_pKernelFactory;
    std::unique_ptr<CGeomOperationsManager> m_OperationsManager;
    std::unique_ptr<CGeomCoordSystemManager> m_CoordSystemManager;
    id::ID m_DesignID = id::invalidID;
    IOrvaneCommand* m_pUndoMgr = nullptr;
    IProgressMonitor* m_pProgressMonitor = nullptr;
    bool m_IsStartOperationCalled = false;
    bool m_IsUndoable = true;
    bool m_IsSolveManager;
    std::unique_ptr<CGeometryManagerInstance> m_MainInstance;
    Units::FullUnitType m_ModelUnits = kInitialUnits;
    int m_ModelerType = kDefaultModeler;
    int m_StoredKernelVersion = -1;
    int m_KernelVersion;
    ValidationOptions m_ValidationOptions;
    int m_DataVersion = 0;
    // Set by a history read; the next regeneration validates the identities.
    bool m_ValidateIDsAfterRegeneration = false;
    CGeometryOrvaneCommandInfo* m_pCommandInfo = nullptr;
    // The command information of a bracket without an undo manager.
    std::unique_ptr<CGeometryOrvaneCommandInfo> m_OwnCommandInfo;
};
