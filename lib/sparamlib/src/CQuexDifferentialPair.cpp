#include "sparamlib/CQuexDifferentialPair.h"

#include "basekit/diag/Assert.h"

CQuexDifferentialPair::CQuexDifferentialPair(const AString& commPortName, const AString& diffPortName,
                                             const AString& diffName, int posTermIndex,
                                             const AString& commonName, int negTermIndex, bool useMatched)
    : m_CommPortName(commPortName), m_DiffPortName(diffPortName), m_DiffName(diffName),
      m_PosTerminalIndex(posTermIndex), m_CommonName(commonName), m_NegTerminalIndex(negTermIndex),
      m_UseMatched(useMatched)
{
    BK_ASSERT_MSG((posTermIndex >= 0) && (negTermIndex >= 0), "(posTermIndex >= 0) && (negTermIndex >= 0)");
    BK_ASSERT_MSG(posTermIndex != negTermIndex, "posTermIndex != negTermIndex");
    BK_ASSERT_MSG(diffName != commonName, "diffName != commonName");
    BK_ASSERT_MSG(!commPortName.empty() && !diffPortName.empty(),
                  "!commPortName.empty() && !diffPortName.empty()");
}

int CQuexDifferentialPair::Read(const io::CBlock& block)
{
    if (block.FindValue("PortName"))
    {
        block.Query("PortName", m_CommPortName);
        m_DiffPortName = m_CommPortName;
    }
    else
    {
        block.Query("CommPortName", m_CommPortName);
        block.Query("DiffPortName", m_DiffPortName);
    }
    block.Query("DiffName", m_DiffName);
    block.Query("PosTerminalIndex", m_PosTerminalIndex);
    block.Query("CommonName", m_CommonName);
    block.Query("NegTerminalIndex", m_NegTerminalIndex);
    block.Query("UseMatched", m_UseMatched);
    block.ResetFound();
    return block.Error(false) ? -1 : 0;
}

bool CQuexDifferentialPair::Write(io::CBlock& block) const
{
    block.Add("CommPortName", m_CommPortName);
    block.Add("DiffPortName", m_DiffPortName);
    block.Add("DiffName", m_DiffName);
    block.Add("PosTerminalIndex", m_PosTerminalIndex);
    block.Add("CommonName", m_CommonName);
    block.Add("NegTerminalIndex", m_NegTerminalIndex);
    block.Add("UseMatched", m_UseMatched);
    return !block.Error(false);
}
