#pragma once
// One row (and column) of a network solution's matrices: which port, mode or terminal it
// stands for, its names and its matrix index.

#include "basekit/AString.h"
#include "basekit/io/CBlock.h"

class CNetworkMatrixEntry
{
public:
    CNetworkMatrixEntry() = default;
    // The name goes to the modal entry, terminal entry and port names; mode 0.
    CNetworkMatrixEntry(const AString& name, unsigned matrixIndex);
    CNetworkMatrixEntry(const AString& name, int mode, unsigned matrixIndex);
    CNetworkMatrixEntry(const CNetworkMatrixEntry&) = default;
    CNetworkMatrixEntry& operator=(const CNetworkMatrixEntry&) = default;

    unsigned GetMatrixIndex() const { return m_MatrixIndex; }
    void SetMatrixIndex(unsigned index) { m_MatrixIndex = index; }

    // Whether this entry names the same matrix entry as other (names ignore case):
    // both modal entry names set -> they decide; else both terminal entry names set -> they
    // decide; else this entry's mode >= 1 -> equal modes, or (mode < 1) this entry's mode
    // name, else its terminal name, must equal the other's (neither set: no match); and in
    // these last cases the port names must be equal too. Not symmetric.
    bool Matches(const CNetworkMatrixEntry& other) const;

    // Appends all eight fields as named values, in the fixed order. True.
    bool WriteEntry(io::CBlock_func& item) const;
    // Takes every field present in item (missing ones stay). Returns 0.
    int ReadEntry(const io::CBlock_func& item);

    bool operator==(const CNetworkMatrixEntry&) const = default;

    AString m_ModalEntryName;
    AString m_TerminalEntryName;
    AString m_PortName;
    int m_Mode = 0;
    AString m_ModeName;
    AString m_TerminalName;
    AString m_ParameterName;
    unsigned m_MatrixIndex = 0;
};
