#pragma once
// One differential pair of terminals for network post-processing: the matrix entries of the
// positive and negative terminals (0-based), the names of the differential and common entries
// they become, the ports carrying the two modes and whether the matched conversion is used.

#include "basekit/AString.h"
#include "basekit/io/CBlock.h"

class CQuexDifferentialPair
{
public:
    CQuexDifferentialPair() = default;
    // Stores the values and reports each broken invariant as an assertion (values kept).
    CQuexDifferentialPair(const AString& commPortName, const AString& diffPortName, const AString& diffName,
                          int posTermIndex, const AString& commonName, int negTermIndex, bool useMatched);
    CQuexDifferentialPair(const CQuexDifferentialPair&) = default;
    CQuexDifferentialPair& operator=(const CQuexDifferentialPair&) = default;
    virtual ~CQuexDifferentialPair() = default;

    bool operator==(const CQuexDifferentialPair&) const = default;

    // 0, or -1 when the block reports an error. Missing keys leave fields unchanged; an older
    // record's "PortName" gives both port names.
    virtual int Read(const io::CBlock& block);
    // Appends the seven named values; false when the block reports an error afterwards.
    virtual bool Write(io::CBlock& block) const;

    AString m_CommPortName;
    AString m_DiffPortName;
    AString m_DiffName;
    int m_PosTerminalIndex = -1;
    AString m_CommonName;
    int m_NegTerminalIndex = -1;
    bool m_UseMatched = true;
};
