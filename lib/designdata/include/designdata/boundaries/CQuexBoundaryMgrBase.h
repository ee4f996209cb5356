#pragma once
// CQuexBoundaryMgrBase: the product's layer of the boundary manager: the test whether a model
// part conducts, the search for conductors at the intrinsic frequency (10 GHz), the pairing
// of terminals with their ports, the terminals' reference conductors and the face-box test of
// the terminal identification.
//
// The product manager (CQuexBoundaryMgr) derives from it. The kind codes, lists and threshold
// that the product manager answers are given here with the product's values (lumped port 4,
// terminal 24, conductor threshold 20000, ports = data that are ports), so a manager that does
// not override them behaves as the product's.
//
// Product block ("ProductSpecificData"): "TerminalReferenceConductors(id, id, ...)", written
// only when the list is not empty.

#include "basekit/geom/Pos3D.h"
#include "designdata/boundaries/BoundaryKinds.h"
#include "designdata/boundaries/CBoundaryMgr.h"

#include <vector>

class CConductorLocator;
class CQuexDesignDataMgr;
class CQxPortBase;
class CTerminalDataBase;
class IPart;
class VariableValues;

class ITerminalModel;
class IInterrogationManager;

class CQuexBoundaryMgrBase : public CBoundaryMgr
{
public:
    // A face with its bounding box.
    struct FaceBox
    {
        id::ID FaceID = id::invalidID;
        CPos3D High;
        CPos3D Low;
    };

    explicit CQuexBoundaryMgrBase(IGeometryManager* geometry = nullptr,
                                  IMaterialDefinitionMgr* materials = nullptr);
    ~CQuexBoundaryMgrBase() override;

    io::ReadError DoProductDataExchange(io::CBlock& block, bool reading) override;

    // --- terminal identification (the searches are the terminal identification's; the base
    //     finds nothing and answers true, "not cancelled")
    [[nodiscard]] virtual bool AutoIdentifyTerminals(IOrvaneCommand* command, const VariableValues* variation,
                                                     IProgressMonitor* progress);
    // Installs the 10 GHz frequency context, searches sheets over [start, mid] and solids over
    // [mid, end], mid = start + trunc((end - start) / 2). False when cancelled.
    [[nodiscard]] virtual bool LocateConductors(IProgressMonitor* progress, int startPercent, int endPercent,
                                                const std::vector<const IPart*>& parts,
                                                std::vector<const IPart*>& solids,
                                                std::vector<const IPart*>& sheets);
    [[nodiscard]] virtual bool LocateConductingSheets(IProgressMonitor* progress, int startPercent,
                                                      int endPercent, const std::vector<const IPart*>& parts,
                                                      std::vector<const IPart*>& sheets);
    [[nodiscard]] virtual bool LocateConductingSolids(IProgressMonitor* progress, int startPercent,
                                                      int endPercent, const std::vector<const IPart*>& parts,
                                                      std::vector<const IPart*>& solids);
    // Validates the terminals on the terminal model (true without one).
    [[nodiscard]] virtual bool ValidateTerminals(const VariableValues* variation);
    // The geometry the terminal operations work on; without it identification finds nothing,
    // validation passes and the after-command repair of terminals and ports does nothing.
    void SetTerminalModel(const ITerminalModel* model, const IInterrogationManager* interrogation)
    {
        m_pTerminalModel = model;
        m_pTerminalInterrogation = interrogation;
    }
    const ITerminalModel* GetTerminalModel() const { return m_pTerminalModel; }
    // The core update, then, in terminal solution types, the repair of terminals and ports.
    bool UpdateFromCommand(IOrvaneCommand* command) override;
    virtual CBoundary* CreateTerminal(IOrvaneCommand* command, id::ID portID, const AString& name);
    // Identifiers of the port boundaries (lumped ports, then the other ports) / terminals.
    virtual void GetPortIDs(std::vector<id::ID>& ids) const;
    // Whether every entity of the list lies on the port (the terminal model's test, over the
    // geometry's interrogation when no terminal model is set).
    virtual bool IsTerminalOnPort(const CEntityIDList& entities, id::ID portID);
    virtual void GetTerminalIDs(std::vector<id::ID>& ids) const;
    virtual int GetLumpedPortType() const { return boundarykind::kLumpedPort; }
    virtual id::ID GetDefaultBoundaryID() const { return id::invalidID; }
    virtual int GetTerminalType() const { return boundarykind::kTerminal; }
    // A conducting boundary: finite conductivity at or above the threshold, a lumped RLC with a
    // resistance below 3.142, a layered impedance whose 10 GHz resistance is below 3.142, or a
    // kind declared conducting (perfect E). False for a missing boundary.
    virtual bool IsConductingBoundary(id::ID boundaryID) const;
    virtual std::unique_ptr<CTerminalDataBase> NewTerminalData() const;
    virtual double GetConductorThreshold() const { return 20000.0; }
    virtual bool AcceptsTerminalCandidate(id::ID portID, id::ID entityID, int entityType) const
    {
        (void)portID;
        (void)entityID;
        (void)entityType;
        return true;
    }
    // The base ignores the port's faces.
    [[nodiscard]] virtual bool LocateConductorsForPort(IProgressMonitor* progress, int startPercent,
                                                       int endPercent, const std::vector<const IPart*>& parts,
                                                       const std::vector<id::ID>& portFaces,
                                                       std::vector<const IPart*>& solids,
                                                       std::vector<const IPart*>& sheets);
    virtual bool IsBoundaryActiveByID(id::ID boundaryID) const
    {
        (void)boundaryID;
        return true;
    }
    virtual CQuexDesignDataMgr* GetDesignDataMgr() const { return nullptr; }
    virtual bool IsKindConducting(int kind) const { return kind == boundarykind::kPerfectE; }

    // --- conductors
    bool IsPartConductor(const IPart& part) const;
    // The conductor locator over the terminal model (without one: the geometry, when it answers
    // the terminal model's questions, and its interrogation); the manager's conductor location
    // delegates to it.
    CConductorLocator MakeConductorLocator();
    // Adds the intrinsic frequency at 1e10 Hz to the values.
    static void AddIntrinsicFrequency(VariableValues& values);
    static bool FaceBoxesMeet(const FaceBox& a, const FaceBox& b);

    // --- terminals and ports. Identifiers that name no boundary, a port whose data is no port
    //     base or a terminal whose data is no terminal answer false and change nothing.
    [[nodiscard]] bool AttachTerminalToPort(IOrvaneCommand* command, id::ID portID, id::ID terminalID,
                                            int index);
    [[nodiscard]] bool AttachTerminalsToPort(IOrvaneCommand* command, id::ID portID,
                                             const std::vector<id::ID>& terminalIDs);
    bool PortListsTerminal(id::ID portID, id::ID terminalID) const;
    // With a command: undo snapshot, the identifier as edited element, type bit 1, sub-type
    // bit 4. Nothing without a command or boundary.
    void RecordEditedBoundary(IOrvaneCommand* command, CBoundary* boundary) const;
    // A terminal's sort name is "<port>:<terminal>" when its parent is an existing port;
    // other boundaries sort by their own name.
    AString GetSortName(const CBoundary* boundary) const;

    // The port data of a boundary, or null (no boundary, or data that is no port base).
    CQxPortBase* GetPortData(id::ID boundaryID) const;
    CTerminalDataBase* GetTerminalData(id::ID boundaryID) const;

    const std::vector<id::ID>& GetReferenceConductors() const { return m_ReferenceConductors; }
    void SetReferenceConductors(const std::vector<id::ID>& ids)
    {
        m_ReferenceConductors = ids;
        m_HasReferenceConductors = !ids.empty();
    }
    bool HasReferenceConductors() const { return m_HasReferenceConductors; }

protected:
    std::vector<id::ID> m_ReferenceConductors;
    bool m_HasReferenceConductors = false;

private:
    const ITerminalModel* m_pTerminalModel = nullptr;
    const IInterrogationManager* m_pTerminalInterrogation = nullptr;
};
