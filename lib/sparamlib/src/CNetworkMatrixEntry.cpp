#include "sparamlib/CNetworkMatrixEntry.h"

namespace
{
bool SameNoCase(const AString& a, const AString& b)
{
    return a.CompareNoCase(b) == 0;
}
} // namespace

CNetworkMatrixEntry::CNetworkMatrixEntry(const AString& name, unsigned matrixIndex)
    : m_ModalEntryName(name), m_TerminalEntryName(name), m_PortName(name), m_MatrixIndex(matrixIndex)
{
}

CNetworkMatrixEntry::CNetworkMatrixEntry(const AString& name, int mode, unsigned matrixIndex)
    : m_ModalEntryName(name), m_TerminalEntryName(name), m_PortName(name), m_Mode(mode),
      m_MatrixIndex(matrixIndex)
{
}

bool CNetworkMatrixEntry::Matches(const CNetworkMatrixEntry& other) const
{
    if (!m_ModalEntryName.empty() && !other.m_ModalEntryName.empty())
        return SameNoCase(m_ModalEntryName, other.m_ModalEntryName);
    if (!m_TerminalEntryName.empty() && !other.m_TerminalEntryName.empty())
        return SameNoCase(m_TerminalEntryName, other.m_TerminalEntryName);
    if (m_Mode >= 1)
    {
        if (m_Mode != other.m_Mode)
            return false;
    }
    else if (!m_ModeName.empty())
    {
        if (!SameNoCase(m_ModeName, other.m_ModeName))
            return false;
    }
    else if (!m_TerminalName.empty())
    {
        if (!SameNoCase(m_TerminalName, other.m_TerminalName))
            return false;
    }
    else
        return false;
    return SameNoCase(m_PortName, other.m_PortName);
}

bool CNetworkMatrixEntry::WriteEntry(io::CBlock_func& item) const
{
    item.Add("ModalEntryName", m_ModalEntryName);
    item.Add("TerminalEntryName", m_TerminalEntryName);
    item.Add("PortName", m_PortName);
    item.Add("Mode", m_Mode);
    item.Add("ModeName", m_ModeName);
    item.Add("TerminalName", m_TerminalName);
    item.Add("ParameterName", m_ParameterName);
    item.Add("MatrixIndex", m_MatrixIndex);
    return true;
}

int CNetworkMatrixEntry::ReadEntry(const io::CBlock_func& item)
{
    item.Query("ModalEntryName", m_ModalEntryName);
    item.Query("TerminalEntryName", m_TerminalEntryName);
    item.Query("PortName", m_PortName);
    item.Query("Mode", m_Mode);
    item.Query("ModeName", m_ModeName);
    item.Query("TerminalName", m_TerminalName);
    item.Query("ParameterName", m_ParameterName);
    item.Query("MatrixIndex", m_MatrixIndex);
    item.ResetFound();
    return 0;
}
