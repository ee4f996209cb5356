#pragma once
// A rational model of a solution's S matrix: one single-input single-output state-space model
// per matrix element, S_ij(f) = C (j 2 pi f I - A)^-1 B + D (0 for an element without states).
// Elements are kept in column-major order of the port matrix: (i, j) at index i + j N.

#include "basekit/AString.h"
#include "basekit/io/CBlock.h"
#include "sparamlib/ComplexMatrixFunctions.h"

#include <memory>
#include <vector>

class CStateSpaceEntry
{
public:
    // Bound on the state count read from a block (an n x n matrix is allocated).
    static constexpr int kMaxStates = 4096;

    CStateSpaceEntry() = default;
    // n states; A from n*n values row by row, B (n x 1) and C (1 x n) from n values, D.
    CStateSpaceEntry(int n, const std::vector<sparam::Complex>& a, const std::vector<sparam::Complex>& b,
                     const std::vector<sparam::Complex>& c, const sparam::Complex& d);

    int GetNumberOfStates() const { return m_NumberOfStates; }
    const sparam::ComplexMatrix& GetA() const { return m_A; }
    const sparam::ComplexMatrix& GetB() const { return m_B; }
    const sparam::ComplexMatrix& GetC() const { return m_C; }
    const sparam::ComplexMatrix& GetD() const { return m_D; }

    // C (j 2 pi f I - A)^-1 B + D; 0 without states; the largest double in both parts when
    // j 2 pi f is an eigenvalue of A.
    sparam::Complex Evaluate(double frequency) const;

    // Appends the entry's items ("NumberOfStates" and, with states, "A", "B", "C", "D").
    void WriteItems(io::CBlock& block) const;
    // 0, or 1 when a matrix item does not read (wrong size or element) or the state count is
    // negative or above kMaxStates. A non-block item reads as an empty entry.
    int Read(const io::CBlock_item* item);

    bool operator==(const CStateSpaceEntry&) const = default;

private:
    int m_NumberOfStates = 0;
    sparam::ComplexMatrix m_A, m_B, m_C, m_D;
};

class CStateSpaceModel
{
public:
    // Bound on the port count read from a block when the caller gives none.
    static constexpr int kMaxPorts = 1024;
    struct ShapeOnly
    {
    };

    CStateSpaceModel() = default;
    CStateSpaceModel(const CStateSpaceModel& other);
    // Takes other's port count with null entries.
    CStateSpaceModel(const CStateSpaceModel& other, ShapeOnly);
    CStateSpaceModel& operator=(const CStateSpaceModel& other);
    ~CStateSpaceModel();

    int GetNumberOfPorts() const { return m_NumberOfPorts; }
    // Sets the port count and N^2 null entries.
    void Resize(int ports);
    // Replaces element (i, j) (an existing one is deleted).
    void SetEntry(int i, int j, int n, const std::vector<sparam::Complex>& a,
                  const std::vector<sparam::Complex>& b, const std::vector<sparam::Complex>& c,
                  const sparam::Complex& d);
    // Null when unset or out of range.
    const CStateSpaceEntry* GetEntry(int i, int j) const;
    // S_ij at f (0 for a null entry).
    sparam::Complex Evaluate(int i, int j, double frequency) const;

    // Sub-block `name` with "NumberOfPorts" and one block "SSM,k" per entry k; null entries
    // are skipped (they read back as null).
    io::CBlockPtr Write(const AString& name) const;
    // 0 no error (also for a null or non-block item), 1 an entry failed to read or the port
    // count is negative or above maxPorts (the owner's size; kMaxPorts when negative).
    int Read(const io::CBlock_item* item, int maxPorts = -1);

private:
    void Clear();

    int m_NumberOfPorts = 0;
    std::vector<std::unique_ptr<CStateSpaceEntry>> m_Entries;
};
