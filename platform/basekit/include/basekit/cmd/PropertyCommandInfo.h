#pragma once
// PropertyCommandInfo: command information of property edits (project and design
// variables and other named properties). Each property the command touched is listed once,
// in the order first recorded, with how it changed (new, edited, deleted) and a flag word
// of change bits whose meaning belongs to the property's owner (0x10000: the value
// changed, ...). Property names compare ignoring case.

#include <cstdint>
#include <vector>

#include "basekit/AString.h"
#include "basekit/cmd/OrvaneCommandInfo.h"

class PropertyCommandInfo : public OrvaneCommandInfo
{
public:
    enum PropChange : int
    {
        kPropNew = 1,
        kPropEdited = 2,
        kPropDeleted = 4
    };

    struct PropEntry
    {
        AString name;
        int change = 0;          // PropChange bits
        std::uint32_t flags = 0; // change flag word, or-ed over the records
    };

    PropertyCommandInfo() = default;
    PropertyCommandInfo(int infoType, int infoSubType) : OrvaneCommandInfo(infoType, infoSubType) {}

    // Base lists, then other's properties when it is a PropertyCommandInfo.
    void MergeInfo(const OrvaneCommandInfo* other) override;

    void AddNewProp(const AString& name, std::uint32_t flags = 0) { Record(name, kPropNew, flags); }
    void AddEditedProp(const AString& name, std::uint32_t flags = 0) { Record(name, kPropEdited, flags); }
    void AddDeletedProp(const AString& name, std::uint32_t flags = 0) { Record(name, kPropDeleted, flags); }

    bool IsNewProp(const AString& name) const { return Has(name, kPropNew); }
    bool IsEditedProp(const AString& name) const { return Has(name, kPropEdited); }
    bool IsDeletedProp(const AString& name) const { return Has(name, kPropDeleted); }
    // The or-ed change flags of the property; 0 when it is not listed.
    std::uint32_t GetPropChangeFlags(const AString& name) const;

    // True when any property is listed (new, edited or deleted).
    bool HasEditedProps() const { return !m_Props.empty(); }
    const std::vector<PropEntry>& GetProps() const { return m_Props; }
    // Appends the listed names in their order.
    void GetPropNames(std::vector<AString>& names) const;

private:
    void Record(const AString& name, int change, std::uint32_t flags);
    bool Has(const AString& name, int change) const;
    const PropEntry* Find(const AString& name) const;

    std::vector<PropEntry> m_Props;
};
