#pragma once
// A kernel that wraps the real one and makes the kernel check fail for bodies whose name
// begins with "Bad": the validation tests' way to a body the kernel rejects.

#include "halvex/NativeKernel.h"

#include "basekit/io/CBlock.h"

class CFailingCheckBody final : public IEditableBody
{
public:
    explicit CFailingCheckBody(IEditableBody* inner) : m_Inner(inner) {}
    IEditableBody* Inner() const { return m_Inner; }

    id::ID GetID() const override { return m_Inner->GetID(); }
    AString GetName() const override { return m_Inner->GetName(); }
    int GetBodyType() const override { return m_Inner->GetBodyType(); }
    int GetLumpCount() const override { return m_Inner->GetLumpCount(); }
    TopologyCounts GetTopologyCounts() const override { return m_Inner->GetTopologyCounts(); }
    void GetColor(std::uint16_t& r, std::uint16_t& g, std::uint16_t& b) const override
    {
        m_Inner->GetColor(r, g, b);
    }
    std::uint32_t GetFlags() const override { return m_Inner->GetFlags(); }
    AString GetMaterialName() const override { return m_Inner->GetMaterialName(); }
    bool GetAttributeValue(const AString& key, AString& value) const override
    {
        return m_Inner->GetAttributeValue(key, value);
    }
    void GetFaces(std::vector<IFace*>& faces) const override { m_Inner->GetFaces(faces); }
    void GetEdges(std::vector<IEdge*>& edges) const override { m_Inner->GetEdges(edges); }
    void GetVertices(std::vector<IVertex*>& vertices) const override { m_Inner->GetVertices(vertices); }
    bool GetBoundingBox(CBox3D& box) const override { return m_Inner->GetBoundingBox(box); }
    bool CheckEntities() const override { return GetName().rfind("Bad", 0) != 0 && m_Inner->CheckEntities(); }
    IEditableBody* GetEditableBody() override { return this; }
    IBody* Clone() const override { return m_Inner->Clone(); }
    bool IsSameEntity(const IBody* other) const override { return m_Inner->IsSameEntity(other); }
    void Release() override
    {
        m_Inner->Release();
        delete this;
    }
    void SetID(id::ID value) override { m_Inner->SetID(value); }
    void SetName(const AString& name) override { m_Inner->SetName(name); }
    void SetColor(std::uint16_t r, std::uint16_t g, std::uint16_t b) override { m_Inner->SetColor(r, g, b); }
    void SetFlags(std::uint32_t flags) override { m_Inner->SetFlags(flags); }
    void SetMaterialName(const AString& material) override { m_Inner->SetMaterialName(material); }
    void SetAttributeValue(const AString& key, const AString& value) override
    {
        m_Inner->SetAttributeValue(key, value);
    }
    void GetEditableFaces(std::vector<IEditableFace*>& faces) const override
    {
        m_Inner->GetEditableFaces(faces);
    }
    void GetEditableEdges(std::vector<IEditableEdge*>& edges) const override
    {
        m_Inner->GetEditableEdges(edges);
    }
    void GetEditableVertices(std::vector<IEditableVertex*>& vertices) const override
    {
        m_Inner->GetEditableVertices(vertices);
    }
    void OnDetached() override { m_Inner->OnDetached(); }
    void DeleteGeometry() override { m_Inner->DeleteGeometry(); }

private:
    IEditableBody* m_Inner;
};

class CFailingCheckKernel final : public INativeKernel
{
public:
    explicit CFailingCheckKernel(INativeKernel* inner) : m_Inner(inner) {}

    static const IBody* Unwrap(const IBody* body)
    {
        auto* wrapped = dynamic_cast<const CFailingCheckBody*>(body);
        return wrapped ? wrapped->Inner() : body;
    }
    static IEditableBody* Unwrap(IEditableBody* body)
    {
        auto* wrapped = dynamic_cast<CFailingCheckBody*>(body);
        return wrapped ? wrapped->Inner() : body;
    }
    static IEditableBody* Wrap(IEditableBody* body) { return body ? new CFailingCheckBody(body) : nullptr; }

    double GetAbsoluteTolerance() const override { return m_Inner->GetAbsoluteTolerance(); }
    double GetToleranceFactor() const override { return m_Inner->GetToleranceFactor(); }
    double GetMinModelSize() const override { return m_Inner->GetMinModelSize(); }
    double GetMaxModelSize() const override { return m_Inner->GetMaxModelSize(); }
    // When a journal is set, every bracket reports a recorded change and undo and redo of the
    // kernel's states are written to the journal.
    static inline std::vector<AString>* s_DeltaJournal = nullptr;
    void BeginDeltaState() override { m_Inner->BeginDeltaState(); }
    bool EndDeltaState(bool discard) override { return m_Inner->EndDeltaState(discard) || s_DeltaJournal; }
    bool UndoDeltaState() override
    {
        if (s_DeltaJournal)
        {
            s_DeltaJournal->push_back("undo");
        }
        return m_Inner->UndoDeltaState();
    }
    bool RedoDeltaState() override
    {
        if (s_DeltaJournal)
        {
            s_DeltaJournal->push_back("redo");
        }
        return m_Inner->RedoDeltaState();
    }
    IEditableBody* CreateBox(double x, double y, double z, int version) override
    {
        return Wrap(m_Inner->CreateBox(x, y, z, version));
    }
    IEditableBody* CopyBody(const IBody* body, bool keep, int version) override
    {
        return Wrap(m_Inner->CopyBody(Unwrap(body), keep, version));
    }
    bool TransformBody(IEditableBody* body, const CTransf3D& transform, int version) override
    {
        return m_Inner->TransformBody(Unwrap(body), transform, version);
    }
    bool ScaleBody(IEditableBody* body, double sx, double sy, double sz, int version) override
    {
        return m_Inner->ScaleBody(Unwrap(body), sx, sy, sz, version);
    }
    IEditableBody* UniteBodies(const IBody* blank, const IBody* tool, int version) override
    {
        return Wrap(m_Inner->UniteBodies(Unwrap(blank), Unwrap(tool), version));
    }
    IEditableBody* SubtractBodies(const IBody* tool, const IBody* blank, int version) override
    {
        return Wrap(m_Inner->SubtractBodies(Unwrap(tool), Unwrap(blank), version));
    }
    IEditableBody* IntersectBodies(const IBody* blank, const IBody* tool, int version) override
    {
        return Wrap(m_Inner->IntersectBodies(Unwrap(blank), Unwrap(tool), version));
    }
    IEditableBody* UniteBodyList(const std::vector<const IBody*>& bodies, int version) override
    {
        std::vector<const IBody*> inner;
        for (const IBody* body : bodies)
        {
            inner.push_back(Unwrap(body));
        }
        return Wrap(m_Inner->UniteBodyList(inner, version));
    }
    IEditableBody* MakeCylinder(double r, double h, int v) override
    {
        return Wrap(m_Inner->MakeCylinder(r, h, v));
    }
    IEditableBody* MakeCone(double r1, double r2, double h, int v) override
    {
        return Wrap(m_Inner->MakeCone(r1, r2, h, v));
    }
    IEditableBody* MakeSphere(double r, int v) override { return Wrap(m_Inner->MakeSphere(r, v)); }
    IEditableBody* MakeTorus(double r1, double r2, int v) override
    {
        return Wrap(m_Inner->MakeTorus(r1, r2, v));
    }
    IEditableBody* MakeRectangle(double x, double y, int v) override
    {
        return Wrap(m_Inner->MakeRectangle(x, y, v));
    }
    IEditableBody* MakeRegularPolygon(double r, int n, int v) override
    {
        return Wrap(m_Inner->MakeRegularPolygon(r, n, v));
    }
    IEditableBody* MakeWireBody(const std::vector<CPos3D>& p, bool closed, int v) override
    {
        return Wrap(m_Inner->MakeWireBody(p, closed, v));
    }
    IEditableBody* MakeBodyFromFace(const IFace* face, int v) override
    {
        return Wrap(m_Inner->MakeBodyFromFace(face, v));
    }
    bool MirrorBody(IEditableBody* body, const CPos3D& point, const CVec3D& normal, int v) override
    {
        return m_Inner->MirrorBody(Unwrap(body), point, normal, v);
    }
    IEditableBody* CoverBody(const IBody* wire, int v) override
    {
        return Wrap(m_Inner->CoverBody(Unwrap(wire), v));
    }
    IEditableBody* ThickenSheet(const IBody* sheet, double t, int v) override
    {
        return Wrap(m_Inner->ThickenSheet(Unwrap(sheet), t, v));
    }
    IEditableBody* SweepProfileAlongVector(const IBody* profile, const CVec3D& vector, int v) override
    {
        return Wrap(m_Inner->SweepProfileAlongVector(Unwrap(profile), vector, v));
    }
    IEditableBody* SweepProfileAroundAxis(const IBody* profile, const CPos3D& point, const CVec3D& axis,
                                          double angle, int v) override
    {
        return Wrap(m_Inner->SweepProfileAroundAxis(Unwrap(profile), point, axis, angle, v));
    }
    IEditableBody* FilletEdges(const IBody* body, const std::vector<id::ID>& edges, double r, int v) override
    {
        return Wrap(m_Inner->FilletEdges(Unwrap(body), edges, r, v));
    }
    IEditableBody* ChamferEdges(const IBody* body, const std::vector<id::ID>& edges, double d, int v) override
    {
        return Wrap(m_Inner->ChamferEdges(Unwrap(body), edges, d, v));
    }
    bool SeparateLumps(const IBody* body, std::vector<IEditableBody*>& lumps, int v) override
    {
        size_t first = lumps.size();
        bool done = m_Inner->SeparateLumps(Unwrap(body), lumps, v);
        for (size_t i = first; i < lumps.size(); ++i)
        {
            lumps[i] = Wrap(lumps[i]);
        }
        return done;
    }
    IEditableBody* StitchBodies(const std::vector<const IBody*>& bodies, double tolerance, int v) override
    {
        std::vector<const IBody*> inner;
        for (const IBody* body : bodies)
        {
            inner.push_back(Unwrap(body));
        }
        return Wrap(m_Inner->StitchBodies(inner, tolerance, v));
    }
    bool HealBody(IEditableBody* body, int v) override { return m_Inner->HealBody(Unwrap(body), v); }
    bool AreBodiesIdentical(const IBody* a, const IBody* b, double tolerance) const override
    {
        return m_Inner->AreBodiesIdentical(Unwrap(a), Unwrap(b), tolerance);
    }
    bool GetBoundingBox(const IBody* body, CPos3D& low, CPos3D& high, bool tight) const override
    {
        return m_Inner->GetBoundingBox(Unwrap(body), low, high, tight);
    }
    bool IsPointOnFace(const IFace* face, const CPos3D& point, double tolerance) const override
    {
        return m_Inner->IsPointOnFace(face, point, tolerance);
    }
    bool IsPointOnEdge(const IEdge* edge, const CPos3D& point, double tolerance) const override
    {
        return m_Inner->IsPointOnEdge(edge, point, tolerance);
    }
    double GetFaceDistance(const IFace* a, const IFace* b) const override
    {
        return m_Inner->GetFaceDistance(a, b);
    }
    double GetEdgeDistance(const IEdge* a, const IEdge* b) const override
    {
        return m_Inner->GetEdgeDistance(a, b);
    }
    double GetCommonArea(const IFace* a, const IFace* b) const override
    {
        return m_Inner->GetCommonArea(a, b);
    }
    double GetCommonVolume(const IBody* a, const IBody* b) const override
    {
        return m_Inner->GetCommonVolume(Unwrap(a), Unwrap(b));
    }
    bool SaveBodiesToFile(const std::vector<const IBody*>&, const AString&, const AString&, double) override
    {
        return false;
    }
    BodyReadResult RestoreBodiesFromFile(const AString&, std::vector<IEditableBody*>&) override { return {}; }
    bool WriteBodiesToText(const std::vector<const IBody*>&, const AString&, double, std::string&) override
    {
        return false;
    }
    BodyReadResult ReadBodiesFromText(const std::string&, std::vector<IEditableBody*>&) override
    {
        return {};
    }
    bool WriteBodiesToBlock(const std::vector<const IBody*>&, io::CBlock&, const AString&, double) override
    {
        return false;
    }
    BodyReadResult ReadBodiesFromBlock(const io::CBlock&, std::vector<IEditableBody*>&) override
    {
        return {};
    }
    AString GetLastError() const override { return m_Inner->GetLastError(); }
    void Release() override
    {
        m_Inner->Release();
        delete this;
    }

private:
    INativeKernel* m_Inner;
};

class CFailingCheckFactory final : public INativeKernelFactory
{
public:
    explicit CFailingCheckFactory(INativeKernelFactory* inner) : m_Inner(inner) {}
    void Initialize(MessageManager* messages) override { m_Inner->Initialize(messages); }
    INativeKernel* CreateNativeKernel(int mode) override
    {
        INativeKernel* kernel = m_Inner->CreateNativeKernel(mode);
        return kernel ? new CFailingCheckKernel(kernel) : nullptr;
    }
    int GetKernelVersion() const override { return m_Inner->GetKernelVersion(); }
    AString GetKernelName() const override { return m_Inner->GetKernelName(); }
    long GetLiveBodyCount() const override { return m_Inner->GetLiveBodyCount(); }
    long GetLiveHandleCount() const override { return m_Inner->GetLiveHandleCount(); }

private:
    INativeKernelFactory* m_Inner;
};
