#include "basekit/material/CMaterialDefinitionMgr.h"

#include <fstream>
#include <sstream>

#ifndef QX_DATA_DIR
#define QX_DATA_DIR "data"
#endif

CMaterialDefinitionMgr::CMaterialDefinitionMgr(const CMaterialDefinitionMgr& other)
    : IMaterialDefinitionMgr(other), io::CStreamio_block_object(other)
{
    for (const auto& material : other.m_Materials)
    {
        m_Materials.push_back(std::make_unique<CMaterial>(*material));
    }
}

CMaterialDefinitionMgr& CMaterialDefinitionMgr::operator=(const CMaterialDefinitionMgr& other)
{
    if (this != &other)
    {
        io::CStreamio_block_object::operator=(other);
        std::vector<std::unique_ptr<CMaterial>> copy;
        for (const auto& material : other.m_Materials)
        {
            copy.push_back(std::make_unique<CMaterial>(*material));
        }
        m_Materials = std::move(copy);
    }
    return *this;
}

CMaterial* CMaterialDefinitionMgr::GetMaterial(const AString& name) const
{
    for (const auto& material : m_Materials)
    {
        if (material->GetMaterialName().CompareNoCase(name) == 0)
        {
            return material.get();
        }
    }
    return nullptr;
}

void CMaterialDefinitionMgr::GetMaterialNames(std::vector<AString>& names) const
{
    for (const auto& material : m_Materials)
    {
        names.push_back(material->GetMaterialName());
    }
}

CMaterial* CMaterialDefinitionMgr::AddMaterial(std::unique_ptr<CMaterial> material)
{
    if (!material || material->GetMaterialName().empty())
    {
        return nullptr;
    }
    for (auto& slot : m_Materials)
    {
        if (slot->GetMaterialName().CompareNoCase(material->GetMaterialName()) == 0)
        {
            slot = std::move(material);
            return slot.get();
        }
    }
    m_Materials.push_back(std::move(material));
    return m_Materials.back().get();
}

bool CMaterialDefinitionMgr::RemoveMaterial(const AString& name)
{
    for (auto it = m_Materials.begin(); it != m_Materials.end(); ++it)
    {
        if ((*it)->GetMaterialName().CompareNoCase(name) == 0)
        {
            m_Materials.erase(it);
            return true;
        }
    }
    return false;
}

CMaterial* CMaterialDefinitionMgr::GetMaterialAt(std::size_t index) const
{
    return index < m_Materials.size() ? m_Materials[index].get() : nullptr;
}

io::ReadError CMaterialDefinitionMgr::DoDataExchange(io::CBlock& block, bool reading)
{
    if (!reading)
    {
        for (const auto& material : m_Materials)
        {
            material->Write(block);
        }
        return io::kNoError;
    }
    m_Materials.clear();
    io::CReadError result;
    for (const io::CBlock_item& item : block)
    {
        const io::CBlock* sub = item.AsBlock();
        if (!sub)
        {
            continue;
        }
        if (sub->GetName().empty())
        {
            result += io::kBadValue;
            continue;
        }
        auto material = std::make_unique<CMaterial>();
        result += material->Read(*sub);
        AddMaterial(std::move(material));
    }
    return result;
}

bool CMaterialDefinitionMgr::LoadLibraryFile(const AString& path, AString* err)
{
    std::ifstream in(path, std::ios::binary);
    if (!in)
    {
        if (err)
        {
            *err = "cannot open the material library '" + path + "'";
        }
        return false;
    }
    std::ostringstream text;
    text << in.rdbuf();
    io::CBlock library;
    AString parseError;
    if (!io::CBlock::FromText(text.str(), library, &parseError))
    {
        if (err)
        {
            *err = "material library '" + path + "': " + parseError;
        }
        return false;
    }
    CMaterialDefinitionMgr loaded;
    const io::ReadError result = loaded.DoDataExchange(library, true);
    for (const auto& material : loaded.m_Materials)
    {
        AddMaterial(std::make_unique<CMaterial>(*material));
    }
    if (result != io::kNoError)
    {
        if (err)
        {
            *err = "material library '" + path + "': some materials did not read (" +
                   std::to_string(static_cast<int>(result)) + ")";
        }
        return false;
    }
    return true;
}

AString CMaterialDefinitionMgr::GetBuiltInLibraryPath()
{
    return AString(QX_DATA_DIR) + "/materials/materials.txt";
}

bool CMaterialDefinitionMgr::LoadBuiltInLibrary(AString* err)
{
    return LoadLibraryFile(GetBuiltInLibraryPath(), err);
}
