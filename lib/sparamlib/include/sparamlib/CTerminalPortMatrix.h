#pragma once
// Block-diagonal terminal matrices: the port impedance and propagation matrices of terminal
// data couple only the terminals of one port, so they are kept as one square block per port.
//
// CTerminalBlockStructure groups the matrix entries of a solution by port (which block each
// entry belongs to and where inside it); a solution builds it once and shares it, through a
// shared pointer, with the matrices of all its points. CTerminalPortMatrix holds the blocks
// and computes per-block functions (square root, inverse square root, exponential, inverse)
// once, caching them until a block changes.

#include "basekit/AString.h"
#include "basekit/io/CBlock.h"
#include "sparamlib/ComplexMatrixFunctions.h"

#include <array>
#include <cstdint>
#include <memory>
#include <vector>

class CNetworkMatrixEntry;

class CTerminalBlockStructure
{
public:
    CTerminalBlockStructure() = default;
    // Blocks named by the port names, in their order; entries grouped by their port name.
    CTerminalBlockStructure(const std::vector<AString>& blockNames,
                            const std::vector<const CNetworkMatrixEntry*>& entries);
    // n entries, each in a block of its own (no names).
    explicit CTerminalBlockStructure(int n);

    // Groups the entries (identified by their matrix index) by port name. An entry whose port
    // is not among the block names, or whose index is outside 0 .. count - 1, belongs to no
    // block (-1 in both maps) and is skipped by every operation.
    void Build(const std::vector<const CNetworkMatrixEntry*>& entries);
    // New ID i takes the block and position old ID indices[i] had. A list of the wrong length
    // is reported ("modeSourceIndices->size() == m_IDtoBlock.size()") and changes nothing.
    bool SetModeSourceIndices(const std::vector<int>* modeSourceIndices);
    // Index of the first block of that name; the number of names when none.
    int FindBlock(const AString& name) const;
    void ClearBlocks() { m_BlockIDs.clear(); }

    int GetNumIDs() const { return m_NumIDs; }
    int GetNumBlocks() const { return m_NumBlocks; }
    bool IsDiagonal() const { return m_IsDiagonal; }
    // Block of an ID and its position in it; -1 outside.
    int GetBlockOf(int id) const;
    int GetIndexInBlock(int id) const;
    // Members of block b in block order (empty outside).
    const std::vector<int>& GetBlockIDs(int b) const;
    const std::vector<AString>& GetBlockNames() const { return m_BlockNames; }

    // Sizes, maps, member lists and the diagonal flag (names are not compared).
    bool operator==(const CTerminalBlockStructure& other) const;

private:
    int m_NumIDs = 0;
    int m_NumBlocks = 0;
    std::vector<int> m_IDtoBlock;
    std::vector<int> m_IDtoBlockIndex;
    std::vector<std::vector<int>> m_BlockIDs;
    std::vector<AString> m_BlockNames;
    bool m_IsDiagonal = false;
};

using TerminalBlockStructurePtr = std::shared_ptr<CTerminalBlockStructure>;

// Which per-block matrices an operation uses.
enum TerminalPortMatrixFunction : int
{
    kPlainMatrix = 0,
    kSquareRoot = 1,
    kInverseSquareRoot = 2,
    kExponential = 3,
    kInverse = 4,
};

class CTerminalPortMatrix
{
public:
    CTerminalPortMatrix() = default;
    // Zero blocks over the structure (a null structure gives an empty matrix).
    explicit CTerminalPortMatrix(TerminalBlockStructurePtr structure);
    // Shares the structure, copies the blocks; caches are not copied.
    CTerminalPortMatrix(const CTerminalPortMatrix& other);
    CTerminalPortMatrix& operator=(const CTerminalPortMatrix& other);
    ~CTerminalPortMatrix() = default;

    // Zero blocks sized by the attached structure (nothing without one).
    void Initialize();
    // Drops the blocks and caches; structure and sizes stay.
    void Clear();
    void ClearCaches() const;

    const TerminalBlockStructurePtr& GetStructure() const { return m_Structure; }
    // Attaches a structure without touching the blocks (after reading).
    void SetStructure(TerminalBlockStructurePtr structure) { m_Structure = std::move(structure); }
    // Same structure object, or equal structures; false when exactly one is missing.
    bool HasSameStructure(const CTerminalPortMatrix& other) const;

    int GetMatrixSize() const { return m_MatrixSize; }
    unsigned GetNumberOfBlocks() const { return m_NumberOfBlocks; }

    // Copies the in-block elements of the full matrix into the blocks (the rest is ignored).
    // False without blocks or structure, or when M is smaller than the matrix size.
    [[nodiscard]] bool SetFromFullMatrix(const sparam::ComplexMatrix& M);
    // Builds an own structure first: blocks are the distinct port names of the entries in
    // ascending order.
    [[nodiscard]] bool SetFromFullMatrix(const std::vector<const CNetworkMatrixEntry*>& entries,
                                         const sparam::ComplexMatrix& M);
    // The size x size full matrix of the chosen per-block function (zeros outside the blocks).
    void ToFullMatrix(sparam::ComplexMatrix& out, TerminalPortMatrixFunction kind = kPlainMatrix) const;

    // Zero across blocks or without blocks.
    sparam::Complex GetElement(int row, int col) const;
    // False without blocks or structure or across blocks (caches are dropped in any case).
    [[nodiscard]] bool SetElement(const sparam::Complex& value, int row, int col);
    // The diagonal into v (resized to the matrix size; entries outside every block untouched).
    void GetDiagonal(sparam::ComplexVector& v) const;
    const sparam::ComplexMatrix* GetBlockByName(const AString& name) const;
    uint32_t GetMemorySize() const;
    void Conjugate();
    bool Scale(const sparam::Complex& factor);

    // The per-block matrices of a function (computed and cached on first use); null for an
    // unknown kind. A failed block function leaves a zero block.
    const std::vector<sparam::ComplexMatrix>* GetBlocks(int kind) const;
    // Replaces block b by m (same size). False, changing nothing, for another size or block.
    [[nodiscard]] bool SetBlock(unsigned b, const sparam::ComplexMatrix& m);

    // out = M F (side 1) or F M (any other side), F the block-diagonal full matrix of the
    // function, without forming F. False on a size mismatch or an unknown kind.
    [[nodiscard]] bool Multiply(const sparam::ComplexMatrix& M, sparam::ComplexMatrix& out, int side,
                                int kind) const;
    // out = v^T F (side 1) or F v.
    [[nodiscard]] bool MultiplyVector(const sparam::ComplexVector& v, sparam::ComplexVector& out, int side,
                                      int kind) const;

    // Sub-block "name": "MatrixSize", "NumberOfBlocks", then "Block<i>_Size" and "Block<i>".
    io::CBlockPtr WriteBlock(const AString& name) const;
    // False when the item is no block or a size key is missing; a block that does not read
    // stops reading (true, blocks read so far kept). The structure is attached afterwards by
    // the owner. Block sizes are bounded by "MatrixSize", itself bounded by kMaxMatrixSize.
    [[nodiscard]] bool ReadBlock(const io::CBlock_item* item);
    static constexpr int kMaxMatrixSize = 1 << 16;

private:
    TerminalBlockStructurePtr m_Structure;
    int m_MatrixSize = 0;
    unsigned m_NumberOfBlocks = 0;
    std::vector<sparam::ComplexMatrix> m_Blocks;
    // Square root, inverse square root, exponential, inverse (kind - 1).
    mutable std::array<std::vector<sparam::ComplexMatrix>, 4> m_FunctionCache;
};

// Matrix functions through the balanced eigen-decomposition A = V diag(l) V^-1:
// out = V diag(f(l)) V^-1. False (out untouched) when A is not square or empty, or the
// decomposition fails.
[[nodiscard]] bool MatrixSqrtByEigen(const sparam::ComplexMatrix& A, sparam::ComplexMatrix& out);
// f = 1 / sqrt: a zero root gives the largest double in both parts.
[[nodiscard]] bool MatrixInverseSqrtByEigen(const sparam::ComplexMatrix& A, sparam::ComplexMatrix& out);
[[nodiscard]] bool MatrixExpByEigen(const sparam::ComplexMatrix& A, sparam::ComplexMatrix& out);
