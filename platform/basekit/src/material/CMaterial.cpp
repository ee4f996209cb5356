#include "basekit/material/CMaterial.h"

#include "basekit/diag/Assert.h"

namespace
{
const char* const kCoordinateSystemKey = "CoordinateSystemType";
} // namespace

CMaterial::CMaterial(const CMaterial& other)
    : m_Name(other.m_Name), m_CoordinateSystemType(other.m_CoordinateSystemType)
{
    for (const auto& [id, property] : other.m_Properties)
    {
        m_Properties[id] = property->Clone();
    }
    for (const auto& [id, data] : other.m_ModifierData)
    {
        m_ModifierData[id] = data->Clone();
    }
}

CMaterial& CMaterial::operator=(const CMaterial& other)
{
    if (this != &other)
    {
        CMaterial copy(other);
        *this = std::move(copy);
    }
    return *this;
}

const CMatProperty* CMaterial::GetProperty(int propertyID) const
{
    auto it = m_Properties.find(propertyID);
    return it == m_Properties.end() ? nullptr : it->second.get();
}

CMatProperty* CMaterial::GetProperty(int propertyID)
{
    auto it = m_Properties.find(propertyID);
    return it == m_Properties.end() ? nullptr : it->second.get();
}

CMatProperty* CMaterial::SetProperty(std::unique_ptr<CMatProperty> property)
{
    if (!property)
    {
        return nullptr;
    }
    auto& slot = m_Properties[property->GetPropertyID()];
    slot = std::move(property);
    return slot.get();
}

CMatProperty* CMaterial::SetProperty(int propertyID, const AString& kindKeyWord)
{
    if (kindKeyWord == CMatSimpleProperty::SimplePropertyKeyWord)
    {
        return SetProperty(std::make_unique<CMatSimpleProperty>(propertyID));
    }
    if (kindKeyWord == CMatAnisoProperty::AnisoPropertyKeyWord)
    {
        return SetProperty(std::make_unique<CMatAnisoProperty>(propertyID));
    }
    BK_ASSERT_MSG(false, "known kind keyword");
    return nullptr;
}

CMatSimpleProperty* CMaterial::SetSimpleProperty(int propertyID, double number)
{
    return static_cast<CMatSimpleProperty*>(
        SetProperty(std::make_unique<CMatSimpleProperty>(propertyID, number)));
}

CMatSimpleProperty* CMaterial::SetSimpleProperty(int propertyID, const Value& data)
{
    return static_cast<CMatSimpleProperty*>(
        SetProperty(std::make_unique<CMatSimpleProperty>(propertyID, data)));
}

bool CMaterial::RemoveProperty(int propertyID)
{
    return m_Properties.erase(propertyID) != 0;
}

std::vector<int> CMaterial::GetPropertyIDs() const
{
    std::vector<int> ids;
    for (const auto& entry : m_Properties)
    {
        ids.push_back(entry.first);
    }
    return ids;
}

double CMaterial::GetPropertyNumber(int propertyID, int component) const
{
    const CMatProperty* property = GetProperty(propertyID);
    if (!property)
    {
        return CMatProperty::GetDefaultPropertyValue(propertyID);
    }
    if (const auto* simple = dynamic_cast<const CMatSimpleProperty*>(property))
    {
        return simple->GetNumber();
    }
    if (const auto* aniso = dynamic_cast<const CMatAnisoProperty*>(property))
    {
        const CMatSimpleProperty* part = aniso->GetComponentProperty(component);
        return part ? part->GetNumber() : CMatProperty::GetDefaultPropertyValue(propertyID);
    }
    return CMatProperty::GetDefaultPropertyValue(propertyID);
}

bool CMaterial::NeedOrientation() const
{
    if (m_CoordinateSystemType != kCartesian)
    {
        return true;
    }
    for (const auto& entry : m_Properties)
    {
        if (entry.second->GetKindKeyWord() == CMatAnisoProperty::AnisoPropertyKeyWord)
        {
            return true;
        }
    }
    return false;
}

CMatModifierData* CMaterial::GetMaterialModifierData(int modifierID) const
{
    auto it = m_ModifierData.find(modifierID);
    return it == m_ModifierData.end() ? nullptr : it->second.get();
}

void CMaterial::SetMaterialModifierData(std::unique_ptr<CMatModifierData> data)
{
    if (data)
    {
        const int id = data->GetModifierID();
        m_ModifierData[id] = std::move(data);
    }
}

void CMaterial::Write(io::CBlock& parent) const
{
    io::CBlock& block = parent.AddBlock(m_Name);
    if (m_CoordinateSystemType != kCartesian)
    {
        block.Add(kCoordinateSystemKey, m_CoordinateSystemType);
    }
    for (const auto& entry : m_Properties)
    {
        entry.second->Write(block);
    }
    for (const auto& entry : m_ModifierData)
    {
        entry.second->Write(block);
    }
}

io::ReadError CMaterial::Read(const io::CBlock& materialBlock)
{
    m_Name = materialBlock.GetName();
    m_Properties.clear();
    m_ModifierData.clear();
    m_CoordinateSystemType = kCartesian;
    io::CReadError result;

    if (materialBlock.Contains(kCoordinateSystemKey))
    {
        int type = kCartesian;
        if (materialBlock.Query(kCoordinateSystemKey, type) && type >= kCartesian && type <= kSpherical)
        {
            m_CoordinateSystemType = type;
        }
        else
        {
            result += io::kBadEnum;
        }
    }
    for (int id : CMatProperty::GetKnownPropertyIDs())
    {
        if (!materialBlock.Contains(CMatProperty::GetPropertyBlockName(id)))
        {
            continue;
        }
        io::ReadError r = io::kNoError;
        std::unique_ptr<CMatProperty> property = CMatProperty::Read(materialBlock, id, r);
        if (property)
        {
            SetProperty(std::move(property));
        }
        result += r;
    }
    auto thermal = std::make_unique<CMatThermalModifierData>();
    const io::ReadError r = thermal->Read(materialBlock);
    if (r != io::kMissing)
    {
        result += r;
        SetMaterialModifierData(std::move(thermal));
    }
    materialBlock.ResetFound();
    return result;
}
