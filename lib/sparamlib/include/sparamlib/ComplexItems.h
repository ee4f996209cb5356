#pragma once
// The one block form of complex values, vectors and matrices of network data.
//
//   value:   c(re, im)
//   vector:  $begin 'Zpi'  n=3  $begin 'r0' c(..) c(..) c(..) $end 'r0'  $end 'Zpi'
//   matrix:  $begin 'SMatrix'  m=2  n=2  $begin 'r0' c(..) c(..) $end 'r0'  $begin 'r1' ... $end 'SMatrix'
//
// Readers fill an object that already has the expected size and report failure by false; a
// partly read object keeps the elements read before the fault.

#include "basekit/AString.h"
#include "basekit/io/CBlock.h"
#include "sparamlib/ComplexMatrixFunctions.h"
#include "sparamlib/DeepCopyPtr.h"

class CNetworkDataSolution;

// "c"(Re z, Im z).
io::CBlockFuncPtr WriteComplexValueItem(const AComplex<double>& z);
// The vector item (empty name: "vector"); the caller appends it to its block.
io::CBlockPtr WriteComplexVectorItem(const sparam::ComplexVector& v, const AString& name = AString());
// The matrix item (empty name: "matrix"); a matrix without rows is written as "m" and "n" only.
io::CBlockPtr WriteComplexMatrixItem(const sparam::ComplexMatrix& m, const AString& name = AString());

// One element from a function item with one or two numeric arguments (the function's name is
// not examined); with one argument the imaginary part is left as it was.
bool ReadComplexElement(AComplex<double>& element, const io::CBlock_item* item);
// Fills v (already sized) from a vector item: the count is "n", else the item count of "r0";
// a count other than v's size fails without touching v; missing elements read as 0.
bool ReadComplexVectorItem(sparam::ComplexVector& v, const io::CBlock_item* item);
// Fills m (already sized) from a matrix item: "m" (default 1) and "n" (default 0) must equal
// m's rows and columns; missing rows or elements read as 0.
bool ReadComplexMatrixItem(sparam::ComplexMatrix& m, const io::CBlock_item* item);

// Reads with the stored-size fallback of the owning solution: when the item does not fit the
// object's size and the solution keeps fewer entries (expectedSize) than it stores, the item is
// read at the stored size and reduced to the kept entries. For a matrix, extraOutput (when
// given) receives the solution's column reduction of the matrix as read (ReduceStoredColumns).
bool ReadStoredVectorItem(sparam::ComplexVector& v, const io::CBlock_item* item, int expectedSize,
                          const CNetworkDataSolution* solution);
bool ReadStoredMatrixItem(sparam::ComplexMatrix& m, const io::CBlock_item* item, int expectedSize,
                          const CNetworkDataSolution* solution,
                          sparam::DeepCopyPtr<sparam::ComplexMatrix>* extraOutput = nullptr);

// Checked on the text before a matrix of size n is allocated for item: the item declares n x n
// (or the solution's stored size) and holds every element of it.
bool MatrixItemHoldsSize(const io::CBlock_item* item, int n, const CNetworkDataSolution* solution);

// Reads the item named key of block, when present, into an owned member of size n (allocated or
// resized first) with the stored-size fallback above. A read that fails deletes the member and
// answers false; an absent item leaves the member as it is and answers true.
bool ReadOwnedVectorMember(const io::CBlock& block, const char* key,
                           sparam::DeepCopyPtr<sparam::ComplexVector>& member, int n,
                           const CNetworkDataSolution* solution);
bool ReadOwnedMatrixMember(const io::CBlock& block, const char* key,
                           sparam::DeepCopyPtr<sparam::ComplexMatrix>& member, int n,
                           const CNetworkDataSolution* solution);
