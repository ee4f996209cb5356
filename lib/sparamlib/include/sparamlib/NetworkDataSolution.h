#pragma once
// The parts of a network solution that its data points rely on: the matrix entries (which
// define the matrix size), the stored-to-kept entry mapping used when a solution keeps fewer
// entries than its stored data holds, the post-processing name list and, for modal
// solutions, the ports and their mode counts. The full solution (points by frequency, its
// block, interpolation, post-processing) builds on these classes.

#include "basekit/AString.h"
#include "sparamlib/ComplexMatrixFunctions.h"
#include "sparamlib/NetworkMatrixEntry.h"

#include <memory>
#include <vector>

// The post-processing setup of a solution (here: its list of names).
class CNetworkPostprocSetup
{
public:
    virtual ~CNetworkPostprocSetup() = default;
    std::vector<AString>& GetNames() { return m_Names; }
    const std::vector<AString>& GetNames() const { return m_Names; }

private:
    std::vector<AString> m_Names;
};

class CNetworkDataSolution
{
public:
    CNetworkDataSolution() = default;
    // Entries in matrix order; each entry's matrix index is set to its position.
    explicit CNetworkDataSolution(const std::vector<CNetworkMatrixEntry>& entries);
    CNetworkDataSolution(const CNetworkDataSolution&) = delete;
    CNetworkDataSolution& operator=(const CNetworkDataSolution&) = delete;
    virtual ~CNetworkDataSolution();

    // Number of matrix entries.
    virtual unsigned GetMatrixSize() const;
    // The entry at index, null outside the list.
    const CNetworkMatrixEntry* GetMatrixEntry(unsigned index) const;
    // Appends an entry at the next matrix index.
    void AddMatrixEntry(const CNetworkMatrixEntry& entry);

    // Stored data of storedSize entries of which storedToKept[i] gives the kept index of stored
    // entry i (-1: dropped). Without a mapping the stored size is the matrix size.
    void SetStoredEntryMapping(int storedSize, std::vector<int> storedToKept);
    int GetStoredMatrixSize() const;
    int GetKeptEntryIndex(int storedIndex) const;
    // With a mapping and a matrix (vector) larger than the kept count: replaced by the kept x kept
    // matrix (kept vector) of the mapped elements. Otherwise no change.
    void ReduceStoredMatrix(sparam::ComplexMatrix& m) const;
    void ReduceStoredVector(sparam::ComplexVector& v) const;
    // Nothing without output; otherwise *output (deleted first when set) receives a new matrix:
    // the columns of m mapped to the kept entries when a mapping exists and m is wide enough,
    // else a copy of m.
    void ReduceStoredColumns(const sparam::ComplexMatrix& m, sparam::ComplexMatrix** output) const;

    CNetworkPostprocSetup* GetPostprocSetup() const { return m_PostprocSetup.get(); }
    void SetPostprocSetup(std::unique_ptr<CNetworkPostprocSetup> setup) { m_PostprocSetup = std::move(setup); }

protected:
    std::vector<CNetworkMatrixEntry> m_MatrixEntries;
    int m_StoredSize = -1;
    std::vector<int> m_StoredToKept;
    std::unique_ptr<CNetworkPostprocSetup> m_PostprocSetup;
};

// A modal solution: ports in order, each with its number of modes; the matrix entries are the
// modes, port after port (entry of mode k of port P: names P, mode k).
class CNetworkModalSolution : public CNetworkDataSolution
{
public:
    CNetworkModalSolution(const std::vector<AString>& portNames, const std::vector<int>& modesPerPort);

    bool HasMultiModePorts() const { return m_HasMultiModePorts; }
    // Appends the port names; returns the list's new length.
    int GetPortNames(std::vector<AString>& names) const;
    // Modes of the port; 0 for an index outside the port list.
    int GetNumModes(int port) const;
    int GetNumPorts() const { return static_cast<int>(m_PortNames.size()); }

private:
    std::vector<AString> m_PortNames;
    std::vector<int> m_NumberOfModes;
    bool m_HasMultiModePorts = false;
};
