#pragma once
// Material definitions of a design or a library: materials found by name (ignoring case),
// kept in the order they were added.
//
// IMaterialDefinitionMgr is what records see (look-up by name, the list of names);
// CMaterialDefinitionMgr holds the materials and exchanges them with blocks: its block
// ("MaterialMgr") holds one sub-block per material in order (CMaterial.h).
//
// The built-in library (data/materials/materials.txt) holds common materials under generic
// names (vacuum, air, copper, aluminum, gold, silver, PEC, FR4_epoxy, a low-loss
// hydrocarbon-ceramic laminate, alumina, silicon, ...). LoadBuiltInLibrary reads it.

#include <memory>
#include <vector>

#include "basekit/AString.h"
#include "basekit/io/CBlock.h"
#include "basekit/io/ReadError.h"
#include "basekit/io/Streamio.h"
#include "basekit/material/CMaterial.h"

class IMaterialDefinitionMgr
{
public:
    virtual ~IMaterialDefinitionMgr() = default;
    // The material of that name (ignoring case), or null.
    virtual CMaterial* GetMaterial(const AString& name) const = 0;
    // Appends the names of all materials, in order.
    virtual void GetMaterialNames(std::vector<AString>& names) const = 0;
};

class CMaterialDefinitionMgr : public IMaterialDefinitionMgr, public io::CStreamio_block_object
{
public:
    CMaterialDefinitionMgr() = default;
    CMaterialDefinitionMgr(const CMaterialDefinitionMgr& other);
    CMaterialDefinitionMgr& operator=(const CMaterialDefinitionMgr& other);
    ~CMaterialDefinitionMgr() override = default;

    CMaterial* GetMaterial(const AString& name) const override;
    void GetMaterialNames(std::vector<AString>& names) const override;

    // Adds the material; one of the same name (ignoring case) is replaced in its place.
    // Answers the stored material; null for a material without a name.
    CMaterial* AddMaterial(std::unique_ptr<CMaterial> material);
    CMaterial* AddMaterial(const CMaterial& material)
    {
        return AddMaterial(std::make_unique<CMaterial>(material));
    }
    bool RemoveMaterial(const AString& name);
    void Clear() { m_Materials.clear(); }
    std::size_t GetNumMaterials() const { return m_Materials.size(); }
    CMaterial* GetMaterialAt(std::size_t index) const;

    AString GetItemName() const override { return "MaterialMgr"; }
    // Reading replaces the materials by those of the block's sub-blocks (items that are no
    // blocks are skipped); a material that does not read fully is still added and the worst
    // result is answered. A sub-block without a name gives kBadValue and is skipped.
    io::ReadError DoDataExchange(io::CBlock& block, bool reading) override;

    // Reads a library file: a block text whose top block holds one sub-block per material.
    // Materials are added (replacing ones of the same name). False, with the reason in err
    // when given, when the file cannot be read or parsed.
    bool LoadLibraryFile(const AString& path, AString* err = nullptr);
    // The built-in library, from the repository's data directory.
    bool LoadBuiltInLibrary(AString* err = nullptr);
    static AString GetBuiltInLibraryPath();

private:
    std::vector<std::unique_ptr<CMaterial>> m_Materials;
};
