#pragma once
// LinkableDesignData: the mix-in of design items that take data through data links (solve
// setups, domains, some boundary records).
//
// Overridable operations, in this order:
//   AddDataLinkOwners(owners)  enters, for each link in use, (link ID -> owner code): a setup
//                              its setup ID, a boundary record -2, a domain -3.
//   CollectDataLinks(links)    appends the item's links (may skip one whose ID is already in
//                              the vector).
//   LinkDataDiffers(other)     whether the item's link-related data other than the links
//                              themselves differ from another state of it; false here.
//
// Shared operations built on them:
//   GetDataLinks               appends the links (CollectDataLinks), never clears.
//   UpdateFromDataLinkCommand  reacts to a command's data-link edits (see below).
//   RecordDataLinkChanges      records what a command did to the links (see below).

#include <map>
#include <vector>

#include "basekit/id/ID.h"

class DataLink;
class IIDServer;
class IOrvaneCommand;
class OrvaneCommandInfo;

class LinkableDesignData
{
public:
    // Element code of a data-link information meaning "every link".
    static constexpr id::ID kAllLinks = -2;

    LinkableDesignData() = default;
    LinkableDesignData(const LinkableDesignData&) = default;
    LinkableDesignData& operator=(const LinkableDesignData&) = default;
    virtual ~LinkableDesignData() = default;

    virtual void AddDataLinkOwners(std::map<int, int>& owners) const = 0;
    virtual void CollectDataLinks(std::vector<DataLink*>& links) = 0;
    virtual bool LinkDataDiffers(const LinkableDesignData* /*other*/) const { return false; }

    void GetDataLinks(std::vector<DataLink*>& links) { CollectDataLinks(links); }

    // Takes the command's data-link information (kind 45500); without one (or without a
    // command) answers false. When it marks kAllLinks or one of this item's link IDs
    // (AddDataLinkOwners) as edited, the element elementID is marked edited in info (info
    // type 1, sub-type 4, edited element) unless it already is, and the answer is true.
    // info may be null (nothing is marked; the answer is the same).
    bool UpdateFromDataLinkCommand(IOrvaneCommand* command, OrvaneCommandInfo* info, id::ID elementID);

    // Called on the state from before a command with the state after it:
    // 1. each link before is looked up after by ID: a missing one is recorded in the
    //    command's data-link information as deleted (sub-type 8, deleted element, and its
    //    setup from this state's owners, 0 when none); one that differs (LinkDataDiffers or
    //    DataLink inequality) as edited (sub-type 4, edited element, its setup);
    // 2. each link after with the invalid ID gets a new ID from idServer and is recorded as
    //    new (sub-type 16, new element); then every new element of the information gets its
    //    setup from the after state's owners (0 when none).
    // The information is created only when something is recorded. Answers whether the
    // command carries data-link information. A null command records nothing (false); a
    // null idServer leaves new links without ID (assertion "idServer").
    bool RecordDataLinkChanges(IOrvaneCommand* command, LinkableDesignData* after, IIDServer* idServer);

    // Whether some key of links is an edited element of info (false for null info).
    static bool IsAnyElementEdited(const OrvaneCommandInfo* info, const std::map<int, int>& links);
    // The first non-null link of links with link's ID, or null.
    static DataLink* FindDataLinkByID(const std::vector<DataLink*>& links, const DataLink* link);
};
