#pragma once
// Unique-ID servers.
//
// OrvaneIDServer hands out increasing IDs from a first ID (id::initialID unless given):
// FetchNextUniqueID answers the next ID and advances the counter. IDs given out are never
// handed out again while the counter lives.
//
// Records that arrive with their own IDs (read from a block, pasted, merged) must be
// announced with NoteUsedID: the counter then rises above the largest ID announced, so a
// record created later never shares an ID with one that was read, whatever counter value
// the block carried. (Blocks written by hand or merged from two files often carry a
// counter that is too low.)
//
// The counter is exchanged with blocks under the key "NextUniqueID" (or the server's name
// followed by "NextUniqueID" when the server was given a name, so that several servers can
// share a block): WriteNextUniqueID appends it, ResetNextUniqueID sets the counter from it
// (never below the first ID; a value of 0 thus restarts the server).
//
// A ranged server (ranged = true) hands out IDs of [first, last] only (SetIDRange), and
// NoteUsedID ignores IDs outside that range. When a range is used up, FetchNextUniqueID
// reports the assertion "ID range exhausted" and answers id::invalidID.
//
// OrvaneRangedIDServerManager keeps several numbered ranges, each with its own counter
// (InitializeIDRanges, FetchNextUniqueID(range)); NoteUsedID raises the counter of the
// range that holds the ID.

#include <map>
#include <utility>

#include "basekit/AString.h"
#include "basekit/id/ID.h"
#include "basekit/io/CBlock.h"
#include "basekit/io/ReadError.h"

class IIDServer
{
public:
    virtual ~IIDServer() = default;
    // The next unique ID; advances the counter.
    virtual id::ID FetchNextUniqueID() = 0;
    // The ID FetchNextUniqueID would answer now (id::invalidID when none is left).
    virtual id::ID GetNextUniqueID() const = 0;
    // Makes sure usedID is never handed out: raises the counter above it.
    virtual void NoteUsedID(id::ID usedID) = 0;
};

class OrvaneIDServer : public IIDServer
{
public:
    static constexpr const char* kNextUniqueIDKey = "NextUniqueID";

    explicit OrvaneIDServer(id::ID firstID = id::initialID, bool ranged = false,
                            const AString& name = AString());
    ~OrvaneIDServer() override = default;
    OrvaneIDServer(const OrvaneIDServer&) = default;
    OrvaneIDServer& operator=(const OrvaneIDServer&) = default;

    id::ID FetchNextUniqueID() override;
    id::ID GetNextUniqueID() const override;
    void NoteUsedID(id::ID usedID) override;
    template <class Container> void NoteUsedIDs(const Container& ids)
    {
        for (id::ID usedID : ids)
        {
            NoteUsedID(usedID);
        }
    }

    // Sets the counter (not below the first ID).
    void SetNextUniqueID(id::ID next);
    // Starts again at the first ID.
    void RestartIDs() { m_Next = m_First; }

    id::ID GetFirstID() const { return m_First; }
    id::ID GetLastID() const { return m_Last; }
    bool IsRanged() const { return m_Ranged; }
    // Confines the server to [first, last]; the counter moves into the range.
    void SetIDRange(id::ID first, id::ID last);
    const AString& GetName() const { return m_Name; }
    // The block key of the counter.
    AString GetNextUniqueIDKey() const;

    // Appends key=counter to the block.
    void WriteNextUniqueID(io::CBlock& block) const;
    // Sets the counter from the block: kNoError, kMissing (counter unchanged) or kBadValue
    // (counter unchanged).
    io::ReadError ResetNextUniqueID(const io::CBlock& block);
    // Both directions in one call.
    io::ReadError DoDataExchange(io::CBlock& block, bool reading);

private:
    AString m_Name;
    long long m_Next; // may stand one past m_Last when the range is used up
    id::ID m_First;
    id::ID m_Last = id::maxID;
    bool m_Ranged;
};

class OrvaneRangedIDServerManager
{
public:
    // range number -> (first ID, last ID)
    using RangeTable = std::map<int, std::pair<id::ID, id::ID>>;

    // One range, 0, from id::initialID to id::maxID.
    OrvaneRangedIDServerManager();
    virtual ~OrvaneRangedIDServerManager() = default;

    // Sets the ranges of the table. A range that is new, or every range when
    // resetCounters is set, starts at its first ID; otherwise a range keeps its counter
    // (moved into the new bounds). Ranges not in the table are kept. A range whose first
    // ID is above its last is refused with the assertion "first <= last".
    void InitializeIDRanges(const RangeTable& ranges, bool resetCounters);
    bool HasRange(int range) const { return m_Ranges.count(range) != 0; }
    const OrvaneIDServer* GetRange(int range) const;

    // The next ID of the range; id::invalidID (and the assertion "range exists") for an
    // unknown range.
    id::ID FetchNextUniqueID(int range = 0);
    id::ID GetNextUniqueID(int range = 0) const;
    // Raises the counter of every range that holds the ID.
    void NoteUsedID(id::ID usedID);

    // Block form: one function item per range, IDRange(range, first, last, next), in range
    // order. Reading replaces the bounds and counters of the ranges it names; a malformed
    // item is skipped and gives kBadValue; no item at all gives kMissing.
    io::ReadError DoDataExchange(io::CBlock& block, bool reading);
    // Older files carry one counter, "NextUniqueID", for one range.
    io::ReadError ReadLegacyIDServer(const io::CBlock& block, int range = 0);

private:
    std::map<int, OrvaneIDServer> m_Ranges;
};
