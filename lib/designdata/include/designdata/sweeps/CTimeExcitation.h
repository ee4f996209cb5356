#pragma once
// CTimeExcitation: one source or port that a transient solve drives, as the transient sweep
// lists it. Block "TimeExcitation":
//   ExcitationName, then (not in scripting) DiffPairName IsInDiff IsToBeSolved ParentBoundID
//   TerminalIndex ExcitationID CreationOrderIndex MatrixCreationOrderIndex ExcitationType
//   HasIntegrationLine; ExcitationModeNum (written when not -1); IWavePhi and IWaveTheta for
//   incident waves (type 14). The display name is not exchanged.
//
// Equality compares what the solve depends on: type, mode, name, integration line, the two
// angles and the source flag (not identifiers or order indices).

#include "basekit/AString.h"
#include "basekit/id/ID.h"
#include "basekit/io/Streamio.h"
#include "basekit/value/Value.h"

#include <vector>

class CTimeExcitation : public io::CStreamio_block_object
{
public:
    CTimeExcitation();
    CTimeExcitation(int type, const AString& name, id::ID excitationID, const AString& displayText,
                    int modeNum, bool hasIntegrationLine);
    CTimeExcitation(const CTimeExcitation&) = default;
    CTimeExcitation& operator=(const CTimeExcitation&) = default;
    ~CTimeExcitation() override = default;

    AString GetItemName() const override { return "TimeExcitation"; }
    [[nodiscard]] io::ReadError DoDataExchange(io::CBlock& block, bool reading) override;

    bool operator==(const CTimeExcitation& other) const;
    bool operator!=(const CTimeExcitation& other) const { return !(*this == other); }

    id::ID m_ExcitationID = id::invalidID;
    int m_CreationOrderIndex = -1;
    int m_MatrixCreationOrderIndex = -1;
    int m_ExcitationType = -1;
    AString m_ExcitationName;
    AString m_DisplayName;
    int m_ExcitationModeNum = -1;
    bool m_HasIntegrationLine = false;
    AString m_DiffPairName;
    bool m_IsInDiff = false;
    bool m_IsToBeSolved = true;
    id::ID m_ParentBoundID = id::invalidID;
    int m_TerminalIndex = 0;
    Value m_IWaveTheta{0.0, Units::kNoUnits};
    Value m_IWavePhi{0.0, Units::kNoUnits};
    bool m_IsSource = true;
};

using TimeExcitationList = std::vector<CTimeExcitation>;

// Index of the first excitation with that ID and mode, or -1.
int FindTimeExcitation(const TimeExcitationList& list, id::ID excitationID, int modeNum);
// Writing: a sub-block key with one "TimeExcitation" sub-block per excitation. Reading: when
// present the list is replaced by the sub-blocks read in order (the worst result); when
// absent the list stays and the answer is 2.
[[nodiscard]] io::ReadError ExchangeTimeExcitations(io::CBlock& block, bool reading, const AString& key,
                                                    TimeExcitationList& list, bool scripting);
