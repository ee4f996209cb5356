#pragma once
// Kernel bodies of the Halvex library: the shape plus side tables, and the handles on bodies
// and their entities.
//
// Shapes carry no attributes of ours. A CBodyData holds the shape, the maps of its faces,
// edges and vertices (TopExp::MapShapes order, orientation ignored) and, per map position,
// the entity's ID, name and text attributes; and the body's own ID, name, colour, material,
// flags and attributes. Handles share the data, so an entity handle stays safe after its
// body was deleted (it then answers as an empty entity).

#include "halvex/BodyFile.h"
#include "halvex/NativeKernel.h"

#include <BRepBuilderAPI_MakeShape.hxx>
#include <TopTools_IndexedMapOfShape.hxx>
#include <TopoDS_Shape.hxx>

#include <atomic>
#include <memory>

namespace halvex
{

// Objects alive over the whole library (the leak diagnostics of the factory).
struct LiveCounts
{
    static std::atomic<long> bodies;
    static std::atomic<long> handles;
};

class CBodyData
{
public:
    CBodyData();
    ~CBodyData();
    CBodyData(const CBodyData&) = delete;
    CBodyData& operator=(const CBodyData&) = delete;

    // Sets the shape, rebuilds the entity maps and gives every entity a fresh record.
    void SetShape(const TopoDS_Shape& shape);
    // Copies the body's own record (ID, name, colour, flags, material, attributes).
    void CopyBodyRecord(const CBodyData& other);
    // Carries the entity records of source over an algorithm's history: a modified entity
    // keeps its record (every piece of it), a generated or new one keeps a fresh record, a
    // deleted one drops it. Entities of this body that already carry an ID are left alone.
    void CarryRecords(const CBodyData& source, BRepBuilderAPI_MakeShape& history);
    // Copies the entity records position by position (same topology).
    void CopyRecordsByPosition(const CBodyData& source);
    // Drops the shape and every record.
    void Delete();
    bool IsDeleted() const { return m_Deleted; }

    // The header record of the body (BodyFile.h), and the reverse.
    BodyRecord ToRecord() const;
    // False when the record's entity counts differ from the shape's.
    bool FromRecord(const BodyRecord& record);

    TopoDS_Shape shape;
    TopTools_IndexedMapOfShape faces;
    TopTools_IndexedMapOfShape edges;
    TopTools_IndexedMapOfShape vertices;
    std::vector<EntityRecord> faceRecords;
    std::vector<EntityRecord> edgeRecords;
    std::vector<EntityRecord> vertexRecords;

    id::ID id = id::invalidID;
    AString name;
    std::uint16_t color[3] = {0, 0, 0};
    std::uint32_t flags = 0;
    AString material;
    TextAttributes attributes;

private:
    bool m_Deleted = false;
};

using BodyDataPtr = std::shared_ptr<CBodyData>;

// Creates the handle of a new body.
IEditableBody* MakeBodyHandle(BodyDataPtr data);
// The body data behind a handle of this library; null for a foreign or null handle.
CBodyData* GetBodyData(const IBody* body);
const TopoDS_Shape* GetFaceShape(const IFace* face);
const TopoDS_Shape* GetEdgeShape(const IEdge* edge);

// Text attributes: the value of key, or set / replace it.
bool FindAttribute(const TextAttributes& attributes, const AString& key, AString& value);
void SetAttribute(TextAttributes& attributes, const AString& key, const AString& value);

} // namespace halvex
