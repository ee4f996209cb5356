#include "geometrycore/CGeometryManager.h"

#include "geometrycore/CGeomCoordSystemManager.h"
#include "geometrycore/CGeometryOrvaneCommandInfo.h"
#include "geometrycore/CNativeKernelDeltaState.h"
#include "geometrycore/GeometryMessages.h"
#include "halvex/KernelLibrary.h"
#include "halvex/NativeKernel.h"

#include "basekit/cmd/IOrvaneCommand.h"
#include "basekit/diag/Assert.h"
#include "basekit/diag/DebugLog.h"
#include "basekit/io/DataExchange.h"
#include "basekit/msg/MessageManager.h"
#include "basekit/msg/ProgressMonitor.h"
#include "basekit/sys/Environment.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <list>
#include <map>

namespace
{

constexpr const char* kKernelNames[] = {"ACIS", "PARASOLID", "GRANITE", "SOLIDWORKS", "DUMMYKERNEL"};
constexpr int kNumReadableKinds = 4;
constexpr const char* kCheckLevelNames[] = {"None", "WarningOnly", "Basic", "Strict", "Comprehensive"};
constexpr double kBlockVersion = 3.0;

// Process-wide factory state: never freed before exit.
struct FactoryState
{
    int defaultKind = 0;
    std::map<int, INativeKernelFactory*> factories;
    int kernelSwitch = -1;
    std::list<IGeometryManager*> managers;
    AString lastError;
};

FactoryState& Factory()
{
    static FactoryState* state = new FactoryState();
    return *state;
}

io::ReadError ExchangeValidationOptions(io::CBlock& block, bool reading, ValidationOptions& options)
{
    io::CReadError result;
    int level = options.entityCheckLevel;
    result += io::DoDataExchangeEnum(block, reading, "EntityCheckLevel", 0, 5, kCheckLevelNames, level);
    if (reading && level >= 0 && level <= 4)
    {
        options.entityCheckLevel = level;
    }
    result +=
        io::DoDataExchange(block, reading, "IgnoreUnclassifiedObjects", options.ignoreUnclassifiedObjects);
    result += io::DoDataExchange(block, reading, "SkipIntersectionChecks", options.skipIntersectionChecks);
    return result;
}

} // namespace

// ---- factory -------------------------------------------------------------------------------
int CGeometryManager::ParseKernelSwitch(const std::optional<AString>& value)
{
    if (!value)
    {
        return 0;
    }
    int number = 0;
    const AString& text = *value;
    auto [ptr, ec] = std::from_chars(text.data(), text.data() + text.size(), number, 10);
    return ec == std::errc() && ptr == text.data() + text.size() ? number : 0;
}

AString CGeometryManager::GetKernelLibraryName(int kernelSwitch)
{
    return kernelSwitch != 0 ? "Toswald" : "Halvex";
}

AString CGeometryManager::GetKernelKindName(int kernelKind)
{
    return kernelKind >= 0 && kernelKind <= kDummyKernel ? AString(kKernelNames[kernelKind]) : AString();
}

IGeometryManager* CGeometryManager::CreateGeometryManager(bool isSolveManager, int kernelKind,
                                                          int kernelVersion)
{
    FactoryState& state = Factory();
    state.lastError.clear();
    if (kernelKind >= kDummyKernel || kernelKind < 0)
    {
        kernelKind = state.defaultKind;
    }
    INativeKernelFactory* factory = nullptr;
    if (auto it = state.factories.find(kernelKind); it != state.factories.end())
    {
        factory = it->second;
    }
    else
    {
        if (state.kernelSwitch < 0)
        {
            state.kernelSwitch = ParseKernelSwitch(sys::GetEnv("UseToswald"));
        }
        AString error;
        factory = CKernelLibrary::LoadByName(GetKernelLibraryName(state.kernelSwitch), error);
        if (!factory)
        {
            state.lastError = error;
            return nullptr;
        }
        state.factories[kernelKind] = factory;
    }
    return CreateGeometryManagerForFactory(factory, isSolveManager, kernelKind, kernelVersion);
}

IGeometryManager* CGeometryManager::CreateGeometryManagerForFactory(INativeKernelFactory* factory,
                                                                    bool isSolveManager, int kernelKind,
                                                                    int kernelVersion)
{
    if (!factory)
    {
        return nullptr;
    }
    auto* manager = new CGeometryManager(kernelKind, factory, isSolveManager, kernelVersion);
    Factory().managers.push_back(manager);
    return manager;
}

void CGeometryManager::ReleaseGeometryManager(IGeometryManager* manager)
{
    auto* geometry = dynamic_cast<CGeometryManager*>(manager);
    if (!geometry)
    {
        return;
    }
    Factory().managers.remove(manager);
    delete geometry;
}

AString CGeometryManager::GetFactoryError()
{
    return Factory().lastError;
}

bool CGeometryManager::IsKernelKindBound(int kernelKind)
{
    return Factory().factories.count(kernelKind) != 0;
}

// ---- construction --------------------------------------------------------------------------
CGeometryManager::CGeometryManager(int kernelKind, INativeKernelFactory* factory, bool isSolveManager,
                                   int kernelVersion)
    : m_KernelKind(kernelKind), m_pKernelFactory(factory), m_IsSolveManager(isSolveManager),
      m_KernelVersion(kernelVersion)
{
    m_OperationsManager = std::make_unique<CGeomOperationsManager>(this);
    m_CoordSystemManager = std::make_unique<CGeomCoordSystemManager>(this);
}

CGeometryManager::~CGeometryManager()
{
    // Operations reach the instance while they go: the history goes first (the systems the
    // coordinate-system manager read hang below its global system).
    m_CoordSystemManager.reset();
    m_OperationsManager.reset();
    m_MainInstance.reset();
}

void CGeometryManager::Initialize(IOrvaneCommand* undoManager, Units::FullUnitType units, id::ID designID)
{
    m_pUndoMgr = undoManager;
    m_ModelUnits = units;
    m_DesignID = designID;
    if (m_pKernelFactory)
    {
        m_pKernelFactory->Initialize(GetEngineMessageManager());
    }
    m_ValidationOptions = ValidationOptions();
    EnsureMainInstance();
}

IOrvaneCommand* CGeometryManager::ReplaceUndoMgr(IOrvaneCommand* undoManager)
{
    IOrvaneCommand* previous = m_pUndoMgr;
    m_pUndoMgr = undoManager;
    return previous;
}

bool CGeometryManager::EnsureMainInstance()
{
    if (m_MainInstance)
    {
        return true;
    }
    INativeKernel* kernel = CreateNativeKernel();
    if (!kernel)
    {
        return false;
    }
    m_MainInstance = std::make_unique<CGeometryManagerInstance>(*this, kernel, true);
    return true;
}

INativeKernel* CGeometryManager::CreateNativeKernel()
{
    INativeKernel* kernel =
        m_pKernelFactory ? m_pKernelFactory->CreateNativeKernel(halvex::kManagerKernel) : nullptr;
    BK_ASSERT_MSG(kernel != nullptr, "kernel");
    return kernel;
}

bool CGeometryManager::StartOperation(IProgressMonitor* progress, bool isUndoable)
{
    m_pProgressMonitor = progress;
    m_IsUndoable = isUndoable;
    m_IsStartOperationCalled = true;
    auto info = std::make_unique<CGeometryOrvaneCommandInfo>(0);
    m_pCommandInfo = info.get();
    if (m_pUndoMgr)
    {
        m_pUndoMgr->AddInfo(id::kGeometryInfo, std::move(info));
    }
    else
    {
        m_OwnCommandInfo = std::move(info);
    }
    if (m_MainInstance)
    {
        m_MainInstance->GetNativeKernel()->BeginDeltaState();
    }
    return true;
}

bool CGeometryManager::EndOperation()
{
    m_IsStartOperationCalled = false;
    m_pProgressMonitor = nullptr;
    m_pCommandInfo = nullptr;
    m_OwnCommandInfo.reset();
    if (m_MainInstance)
    {
        // A change the kernel recorded goes to the undo manager with the command.
        INativeKernel* kernel = m_MainInstance->GetNativeKernel();
        if (kernel->EndDeltaState(!m_IsUndoable) && m_pUndoMgr)
        {
            m_pUndoMgr->AddDeltaState(std::make_unique<CNativeKernelDeltaState>(kernel));
        }
    }
    return true;
}

bool CGeometryManager::SetModelUnits(Units::FullUnitType units, bool scaleModel)
{
    const Units::FullUnitType old = m_ModelUnits;
    const double scale = Units::ConvertToSI(1.0, units) / Units::ConvertToSI(1.0, old);
    const auto& parts = m_OperationsManager->GetParts();
    if (parts.empty())
    {
        m_ModelUnits = units;
        return true;
    }
    if (!m_MainInstance)
    {
        return false;
    }
    m_ModelUnits = units;
    if (scale == 1.0 || !BK_ASSERT(scale > 0))
    {
        return true;
    }
    for (const auto& [partID, part] : parts)
    {
        for (const auto& operation : part->GetOperations())
        {
            if (COperationParameter* record = operation->GetParameters();
                record && record->DependsOnModelUnits(old, units, scaleModel))
            {
                record->ScaleForUnitChange(old, units, scaleModel, scale);
            }
        }
    }
    return RegenerateMainInstance(nullptr);
}

// ---- basic queries -------------------------------------------------------------------------
double CGeometryManager::GetModelTolerance() const
{
    return m_MainInstance ? m_MainInstance->GetTolerance() : 1e-6;
}

int CGeometryManager::GetKernelVersion() const
{
    if (m_KernelVersion != -1)
    {
        return m_KernelVersion;
    }
    return m_pKernelFactory ? m_pKernelFactory->GetKernelVersion() : 0;
}

double CGeometryManager::GetValueInModelUnits(const Value& value) const
{
    return Units::ConvertFromSI(value.GetValue(), m_ModelUnits);
}

bool CGeometryManager::IsDimensionZero(const Value& value) const
{
    return std::abs(GetValueInModelUnits(value)) <= GetModelTolerance();
}

IGeometryManagerInstance* CGeometryManager::FindInstance(const VariableValues* values) const
{
    return values ? nullptr : m_MainInstance.get();
}

bool CGeometryManager::RegenerateMainInstance(const VariableValues* values)
{
    if (!EnsureMainInstance())
    {
        return false;
    }
    if (values)
    {
        m_MainInstance->SetVariableValues(*values);
    }
    m_MainInstance->ClearBodies();
    m_OperationsManager->GenerateAllDerivedData(*m_MainInstance, true);
    for (const auto& [partID, part] : m_OperationsManager->GetParts())
    {
        if (!m_MainInstance->GetBodyOfPart(partID))
        {
            return false;
        }
    }
    if (m_ValidateIDsAfterRegeneration)
    {
        m_ValidateIDsAfterRegeneration = false;
        if (!m_OperationsManager->ValidateIDs())
        {
            DEBUG_LOG("GeometryManager", 1, "The stored IDs of the history read do not match its bodies.\n");
            return false;
        }
    }
    return true;
}

const IPart* CGeometryManager::FindPart(id::ID bodyID) const
{
    return m_OperationsManager->FindPart(bodyID);
}

id::ID CGeometryManager::GetBodyOfFace(id::ID faceID) const
{
    return m_MainInstance ? m_MainInstance->GetGeomInterrogationManager().GetBodyOfFace(faceID)
                          : id::invalidID;
}

id::ID CGeometryManager::GetBodyOfEdge(id::ID edgeID) const
{
    return m_MainInstance ? m_MainInstance->GetGeomInterrogationManager().GetBodyOfEdge(edgeID)
                          : id::invalidID;
}

id::ID CGeometryManager::GetBodyOfVertex(id::ID vertexID) const
{
    return m_MainInstance ? m_MainInstance->GetGeomInterrogationManager().GetBodyOfVertex(vertexID)
                          : id::invalidID;
}

IInterrogationManager* CGeometryManager::GetInterrogationManager(const VariableValues* values) const
{
    IGeometryManagerInstance* instance = FindInstance(values);
    return instance ? instance->GetInterrogationManager() : nullptr;
}

double CGeometryManager::GetModelTolerance(const VariableValues* values) const
{
    auto* instance = dynamic_cast<CGeometryManagerInstance*>(FindInstance(values));
    return instance ? instance->GetTolerance() : GetModelTolerance();
}

// ---- "GeometryCore" ------------------------------------------------------------------------
io::ReadError CGeometryManager::ReadFromBlock(const io::CBlock& parent)
{
    io::CBlock copy(parent);
    return DoDataExchange(copy, true, nullptr);
}

bool CGeometryManager::WriteToBlock(io::CBlock& parent)
{
    return DoDataExchange(parent, false, nullptr) == io::kNoError;
}

io::ReadError CGeometryManager::DoDataExchange(io::CBlock& parent, bool reading,
                                               const CDataExchangeContext* context)
{
    io::CReadError result;
    if (!reading)
    {
        io::CBlock block("GeometryCore");
        block.Add("BlockVersionID", kBlockVersion);
        block.Add("DataVersion", ++m_DataVersion);
        block.Add("NativeKernel", GetKernelKindName(m_KernelKind));
        block.Add("NativeKernelVersionID", GetKernelVersion());
        const UnitDefinition* unit = Units::GetUnitDef(m_ModelUnits);
        block.Add("Units", unit ? unit->GetUnitString() : AString());
        block.Add("InstanceID", m_DesignID);
        io::CBlock options("ValidationOptions");
        result += ExchangeValidationOptions(options, false, m_ValidationOptions);
        block.AddBlock(std::move(options));
        if (context && context->GetDataExchangeMethod() != 0)
        {
            context->ClearNativeGeometryFiles();
        }
        result += m_OperationsManager->DoDataExchange(block, false);
        if (result.Get() == io::kBadValue)
        {
            return io::kBadValue;
        }
        io::CBlock dependencies("GeometryDependencies");
        if (!m_OperationsManager->WriteDependencies(dependencies))
        {
            result += io::kBadEnum;
        }
        block.AddBlock(std::move(dependencies));
        parent.AddBlock(std::move(block));
        return result;
    }

    io::CBlock* found = parent.FindBlock("GeometryCore");
    if (!found)
    {
        return io::kMissing;
    }
    io::CBlock& block = *found;
    int dataVersion = 0;
    block.Query("DataVersion", dataVersion);
    AString kernelName;
    block.Query("NativeKernel", kernelName);
    int storedVersion = 0;
    block.Query("NativeKernelVersionID", storedVersion);
    AString unitName;
    block.Query("Units", unitName);
    id::ID designID = m_DesignID;
    block.Query("InstanceID", designID);

    // The history next (its records without a kernel version take the project's); a history
    // that cannot be read leaves the manager as it was.
    const int previousStoredVersion = m_StoredKernelVersion;
    m_StoredKernelVersion = storedVersion;
    io::ReadError operations = m_OperationsManager->DoDataExchange(block, true);
    if (operations == io::kBadValue)
    {
        m_StoredKernelVersion = previousStoredVersion;
        return io::kBadValue;
    }
    const io::CBlock* dependencies = block.FindBlock("GeometryDependencies");
    BK_ASSERT_MSG(dependencies != nullptr, "0");
    io::CBlock empty("GeometryDependencies");
    io::ReadError graph = m_OperationsManager->ReadDependencyGraph(dependencies ? *dependencies : empty);
    if (graph == io::kBadValue)
    {
        // Unusable: start again from a fresh history (the systems held apart hang below the
        // old one's global system and go with it).
        m_CoordSystemManager.reset();
        m_OperationsManager = std::make_unique<CGeomOperationsManager>(this);
        m_CoordSystemManager = std::make_unique<CGeomCoordSystemManager>(this);
        m_StoredKernelVersion = previousStoredVersion;
        return io::kBadValue;
    }
    result += operations;

    m_DataVersion = dataVersion;
    m_StoredKernelVersion = storedVersion;
    m_DesignID = designID;
    int kind = -1;
    for (int i = 0; i < kNumReadableKinds; ++i)
    {
        if (kernelName == kKernelNames[i])
        {
            kind = i;
        }
    }
    if (kind < 0)
    {
        kind = Factory().defaultKind;
        result += io::kMissing;
    }
    m_KernelKind = kind;
    if (const UnitDefinition* unit = Units::GetUnitDef(unitName, Units::kLength))
    {
        m_ModelUnits = unit->GetFullUnitType();
    }
    else
    {
        result += io::kMissing;
    }
    if (io::CBlock* options = block.FindBlock("ValidationOptions"))
    {
        ValidationOptions read = m_ValidationOptions;
        result += ExchangeValidationOptions(*options, true, read);
        m_ValidationOptions = read;
    }
    m_OperationsManager->UpdateModelObjectsList(false);
    m_ValidateIDsAfterRegeneration = true;
    return result;
}

// ---- validation ----------------------------------------------------------------------------
bool CGeometryManager::ValidateModel(const VariableValues* values, bool stopAtFirstError, bool deepCheck)
{
    ValidationOptions options = m_ValidationOptions;
    if (deepCheck)
    {
        options.entityCheckLevel = ValidationOptions::kComprehensive;
    }
    auto* instance = dynamic_cast<CGeometryManagerInstance*>(FindInstance(values));
    CGeomInterrogationManager* gim = instance ? &instance->GetGeomInterrogationManager() : nullptr;
    BK_ASSERT_MSG(gim != nullptr, "gim");
    ValidationOptions cached;
    bool cachedResult = false;
    if (gim && gim->GetValidationStatus(cached, cachedResult) && cachedResult && cached.Covers(options))
    {
        return true;
    }
    bool result = ValidateInstance(values, stopAtFirstError, deepCheck);
    if (gim)
    {
        gim->SetValidationStatus(options, result);
    }
    return result;
}

namespace
{

// Notes the checks the validation options skip.
void PostSkippedChecks(const ValidationOptions& options)
{
    const bool entityChecks = options.entityCheckLevel != ValidationOptions::kNoCheck;
    if (!entityChecks && options.skipIntersectionChecks)
    {
        geommsg::Post(kInfoMessage, geommsg::kAllChecksSkipped, geommsg::kNoHelp);
    }
    else if (!entityChecks)
    {
        geommsg::Post(kInfoMessage, geommsg::kEntityChecksSkipped, geommsg::kNoHelp);
    }
    else if (options.skipIntersectionChecks)
    {
        geommsg::Post(kInfoMessage, geommsg::kIntersectionChecksSkipped, geommsg::kNoHelp);
    }
}

// False (with the message) when a part bears the reserved name.
bool CheckReservedPartNames(const std::map<id::ID, std::unique_ptr<CPart>>& parts)
{
    for (const auto& [partID, part] : parts)
    {
        if (part->GetName().CompareNoCase("background") == 0)
        {
            AString text = geommsg::Format(geommsg::kReservedPartName, {part->GetName()});
            geommsg::Post(kErrorMessage, geommsg::kReservedName, geommsg::kNoHelp, {"part", text}, partID);
            return false;
        }
    }
    return true;
}

} // namespace

// Planar models hold no solid model part; false when one is found and the validation stops at it.
bool CGeometryManager::CheckPlanarModelParts(const std::map<id::ID, std::unique_ptr<CPart>>& parts,
                                             CGeometryManagerInstance* instance, bool stopAtFirstError)
{
    if (m_ModelerType != kPlanarXY && m_ModelerType != kPlanarXZ)
    {
        return true;
    }
    for (const auto& [partID, part] : parts)
    {
        const IBody* body = instance ? instance->GetBodyOfPart(partID) : nullptr;
        if (part->IsModel() && body && body->GetBodyType() == halvex::kSolidBody)
        {
            geommsg::Post(kErrorMessage, geommsg::kPlanarModelSolid, geommsg::kPlanarModelHelp,
                          {part->GetName()}, partID);
            if (stopAtFirstError)
            {
                return false;
            }
        }
    }
    return true;
}

// Intersection checks of the part at it with the model parts after it; false when the
// validation stops (cancelled, or the first error with stopAtFirstError).
bool CGeometryManager::CheckPartIntersections(const std::map<id::ID, std::unique_ptr<CPart>>& parts,
                                              std::map<id::ID, std::unique_ptr<CPart>>::const_iterator it,
                                              IInterrogationManager& interrogation,
                                              IProgressMonitor* progress, bool stopAtFirstError, bool& result)
{
    const CPart& part = *it->second;
    for (auto other = std::next(it); other != parts.end(); ++other)
    {
        if (!other->second->IsModel())
        {
            continue;
        }
        if (progress)
        {
            progress->SetStepText("Checking Part: " + part.GetName() + " - intersection check with " +
                                  other->second->GetName());
        }
        if (!IsIntersectionValid(part, *other->second, interrogation))
        {
            if (stopAtFirstError)
            {
                return false;
            }
            result = false;
        }
        if (progress && progress->IsCancelled())
        {
            geommsg::Post(kErrorMessage, geommsg::kValidationStopped, geommsg::kNoHelp,
                          {"Intersection check"});
            return false;
        }
    }
    return true;
}

// Data structure, topology and geometry checks of one part's body; false when the validation
// stops at its first error.
bool CGeometryManager::CheckPartEntities(const CPart& part, id::ID partID,
                                         IInterrogationManager& interrogation, IProgressMonitor* progress,
                                         bool stopAtFirstError, bool deepCheck, bool& result,
                                         bool& checkError)
{
    const ValidationOptions& options = m_ValidationOptions;
    if (progress)
    {
        progress->SetStepText("Checking Part: " + part.GetName() +
                              " - data structure, topology and geometry");
    }
    int reported = 20;
    if (!interrogation.CheckBody(partID, deepCheck ? 70 : 20, reported))
    {
        bool warning = options.entityCheckLevel == ValidationOptions::kWarningOnly ||
                       (options.entityCheckLevel == ValidationOptions::kBasic && reported > 10);
        geommsg::Post(warning ? kWarningMessage : kErrorMessage, geommsg::kBodyCheckFailed,
                      geommsg::kBodyCheckHelp, {part.GetName()}, partID);
        if (!warning)
        {
            checkError = true;
            result = false;
            if (stopAtFirstError)
            {
                geommsg::Post(kInfoMessage, geommsg::kBodyChecksFailed, geommsg::kNoHelp);
                return false;
            }
        }
    }
    return true;
}

bool CGeometryManager::ValidateInstance(const VariableValues* values, bool stopAtFirstError, bool deepCheck)
{
    IInterrogationManager* interrogation = GetInterrogationManager(values);
    const auto& parts = m_OperationsManager->GetParts();
    if (parts.empty())
    {
        geommsg::Post(kErrorMessage, geommsg::kModelHasNoPart, geommsg::kModelHasNoPartHelp);
        return false;
    }
    IProgressMonitor* progress = m_pProgressMonitor;
    if (progress)
    {
        progress->SetTaskText("Part validation");
    }
    if (!CheckModelBoundingBox(values))
    {
        return false;
    }
    if (progress)
    {
        progress->SetProgress(0);
    }
    const ValidationOptions& options = m_ValidationOptions;
    const bool entityChecks = options.entityCheckLevel != ValidationOptions::kNoCheck;
    PostSkippedChecks(options);
    if (!CheckReservedPartNames(parts))
    {
        return false;
    }
    CGeometryManagerInstance* instance = dynamic_cast<CGeometryManagerInstance*>(FindInstance(values));
    if (!CheckPlanarModelParts(parts, instance, stopAtFirstError))
    {
        return false;
    }
    bool result = true;
    bool checkError = false;
    const double step = 100.0 / static_cast<double>(parts.size());
    double percent = 0.0;
    for (auto it = parts.begin(); it != parts.end(); ++it)
    {
        const CPart& part = *it->second;
        const id::ID partID = it->first;
        if (progress && progress->IsCancelled())
        {
            geommsg::Post(kErrorMessage, geommsg::kValidationStopped, geommsg::kNoHelp,
                          {"Validate Instance"});
            return false;
        }
        if (progress)
        {
            progress->SetStepText("Checking Part: " + part.GetName());
        }
        if (!part.IsModel())
        {
            continue;
        }
        const IBody* body = instance ? instance->GetBodyOfPart(partID) : nullptr;
        if (options.ignoreUnclassifiedObjects && (!body || body->GetBodyType() == halvex::kUnknownBody))
        {
            continue;
        }
        if (!body)
        {
            geommsg::Post(kErrorMessage, geommsg::kPartHasNoBody, geommsg::kNoHelp, {part.GetName()}, partID);
            if (stopAtFirstError)
            {
                return false;
            }
            result = false;
            continue;
        }
        if (!options.skipIntersectionChecks && interrogation)
        {
            if (!CheckPartIntersections(parts, it, *interrogation, progress, stopAtFirstError, result))
            {
                return false;
            }
        }
        if (entityChecks && interrogation)
        {
            if (!CheckPartEntities(part, partID, *interrogation, progress, stopAtFirstError, deepCheck,
                                   result, checkError))
            {
                return false;
            }
        }
        if (body->GetID() == id::invalidID)
        {
            geommsg::Post(kErrorMessage, geommsg::kPartIDInvalid, geommsg::kNoHelp, {part.GetName()}, partID);
            if (stopAtFirstError)
            {
                return false;
            }
            result = false;
        }
        percent += step;
        if (progress)
        {
            progress->SetProgress(static_cast<int>(percent));
        }
    }
    if (checkError)
    {
        geommsg::Post(kInfoMessage, geommsg::kBodyChecksFailed, geommsg::kNoHelp);
    }
    return result;
}

bool CGeometryManager::IsIntersectionValid(const CPart& part1, const CPart& part2,
                                           IInterrogationManager& interrogation)
{
    const int answer = m_ModelerType == kSolveModeler
                           ? interrogation.DoBodiesIntersect(part1.GetID(), part2.GetID())
                           : interrogation.DoSheetsOverlap(part1.GetID(), part2.GetID());
    if (answer == 1)
    {
        geommsg::Post(kErrorMessage, geommsg::kPartsIntersect, geommsg::kPartsIntersectHelp,
                      {part1.GetName(), part2.GetName()}, part1.GetID());
        return false;
    }
    return true;
}

bool CGeometryManager::CheckModelBoundingBox(const VariableValues* values)
{
    auto* instance = dynamic_cast<CGeometryManagerInstance*>(FindInstance(values));
    if (!BK_ASSERT_MSG(instance != nullptr, "0"))
    {
        return false;
    }
    CBox3D box;
    if (!instance->GetModelBoundingBox(box))
    {
        return true;
    }
    const double r = GetLengthResolution();
    if (m_ModelerType == kPlanarXZ &&
        ((box.GetMin().x < 0 && -box.GetMin().x > r) || (box.GetMax().x < 0 && -box.GetMax().x > r)))
    {
        geommsg::Post(kErrorMessage, geommsg::kPlanarModelNegativeX, geommsg::kPlanarModelHelp);
        return false;
    }
    CVec3D size = box.GetSize();
    double extents[3] = {std::abs(size.x), std::abs(size.y), std::abs(size.z)};
    std::sort(std::begin(extents), std::end(extents));
    double small = extents[0];
    for (double e : extents)
    {
        if (e >= 2 * r)
        {
            small = e;
            break;
        }
    }
    double large = extents[2];
    INativeKernel* kernel = instance->GetNativeKernel();
    const double s = kernel->GetMinModelSize();
    const double l = kernel->GetMaxModelSize();
    if (s > small || l < large)
    {
        OrvaneMessage message(kWarningMessage, geommsg::kGroup, geommsg::kModelSizeOutOfRange,
                              geommsg::kNoHelp);
        message.AddArg(small, 0);
        message.AddArg(large, 1);
        message.AddArg(s, 2);
        message.AddArg(l, 3);
        GetEngineMessageManager()->AddOrvaneMessage(message);
    }
    return true;
}
