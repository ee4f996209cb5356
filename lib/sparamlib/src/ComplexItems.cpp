#include "sparamlib/ComplexItems.h"

#include "sparamlib/CNetworkDataSolution.h"

#include <string>

using sparam::ComplexMatrix;
using sparam::ComplexVector;

namespace
{
AString RowName(int i)
{
    return AString("r") + AString(std::to_string(i));
}

void AppendElement(io::CBlock& row, const AComplex<double>& z)
{
    io::CBlock_func& c = row.AddFunc("c");
    c.AddValue(z.re);
    c.AddValue(z.im);
}

// Reads count elements from the items of row (null: all zero) into out.
bool ReadRow(const io::CBlock* row, AComplex<double>* out, int count)
{
    const size_t have = row ? row->Size() : 0;
    for (int j = 0; j < count; ++j)
    {
        if (static_cast<size_t>(j) >= have)
        {
            out[j] = AComplex<double>(0.0, 0.0);
            continue;
        }
        if (!ReadComplexElement(out[j], &row->GetItem(static_cast<size_t>(j))))
            return false;
    }
    return true;
}

// The row block "r<i>": first the item at the hint position (rows are normally in order).
const io::CBlock* FindRow(const io::CBlock& block, int i, size_t& hint)
{
    const AString name = RowName(i);
    for (size_t k = hint; k < block.Size() && k < hint + 2; ++k)
    {
        const io::CBlock_item& item = block.GetItem(k);
        if (item.IsBlock() && item.HasName(name))
        {
            hint = k + 1;
            return item.AsBlock();
        }
    }
    const io::CBlock* row = block.FindBlock(name);
    block.ResetFound();
    return row;
}
} // namespace

io::CBlockFuncPtr WriteComplexValueItem(const AComplex<double>& z)
{
    auto c = std::make_shared<io::CBlock_func>(AString("c"));
    c->AddValue(z.re);
    c->AddValue(z.im);
    return c;
}

io::CBlockPtr WriteComplexVectorItem(const ComplexVector& v, const AString& name)
{
    auto block = std::make_shared<io::CBlock>(name.empty() ? AString("vector") : name);
    block->Add("n", v.dim());
    io::CBlock& row = block->AddBlock("r0");
    for (int i = 0; i < v.dim(); ++i)
        AppendElement(row, v.data()[i]);
    return block;
}

io::CBlockPtr WriteComplexMatrixItem(const ComplexMatrix& m, const AString& name)
{
    auto block = std::make_shared<io::CBlock>(name.empty() ? AString("matrix") : name);
    block->Add("m", m.num_rows());
    block->Add("n", m.num_cols());
    const int cols = m.num_cols();
    for (int i = 0; i < m.num_rows(); ++i)
    {
        io::CBlock& row = block->AddBlock(RowName(i));
        const AComplex<double>* src = m.data() + static_cast<size_t>(i) * cols;
        for (int j = 0; j < cols; ++j)
            AppendElement(row, src[j]);
    }
    return block;
}

bool ReadComplexElement(AComplex<double>& element, const io::CBlock_item* item)
{
    if (!item || !item->IsFunc())
        return false;
    const io::CBlock_func& f = *item->AsFunc();
    if (f.Size() < 1)
        return false;
    double re = 0.0, im = element.im;
    const io::CBlock_value* a0 = f.GetArg(0).AsValue();
    if (!a0 || !a0->Query(re))
        return false;
    if (f.Size() >= 2)
    {
        const io::CBlock_value* a1 = f.GetArg(1).AsValue();
        if (!a1 || !a1->Query(im))
            return false;
    }
    element.re = re;
    element.im = im;
    return true;
}

bool ReadComplexVectorItem(ComplexVector& v, const io::CBlock_item* item)
{
    if (!item || !item->IsBlock())
        return false;
    const io::CBlock& block = *item->AsBlock();
    const io::CBlock* row = block.FindBlock("r0");
    long long n = row ? static_cast<long long>(row->Size()) : 0;
    block.Query("n", n);
    block.ResetFound();
    if (n != v.dim())
        return false;
    return ReadRow(row, v.data(), v.dim());
}

bool ReadComplexMatrixItem(ComplexMatrix& m, const io::CBlock_item* item)
{
    if (!item || !item->IsBlock())
        return false;
    const io::CBlock& block = *item->AsBlock();
    long long rows = 1, cols = 0;
    block.Query("m", rows);
    block.Query("n", cols);
    block.ResetFound();
    if (rows != m.num_rows() || cols != m.num_cols())
        return false;
    size_t hint = 0;
    for (int i = 0; i < m.num_rows(); ++i)
    {
        const io::CBlock* row = FindRow(block, i, hint);
        if (!ReadRow(row, m.data() + static_cast<size_t>(i) * m.num_cols(), m.num_cols()))
            return false;
    }
    return true;
}

bool ReadStoredVectorItem(ComplexVector& v, const io::CBlock_item* item, int expectedSize,
                          const CNetworkDataSolution* solution)
{
    if (ReadComplexVectorItem(v, item))
        return true;
    if (!solution || expectedSize >= solution->GetStoredMatrixSize())
        return false;
    v.newsize(solution->GetStoredMatrixSize());
    if (!ReadComplexVectorItem(v, item))
        return false;
    solution->ReduceStoredVector(v);
    return true;
}

bool ReadStoredMatrixItem(ComplexMatrix& m, const io::CBlock_item* item, int expectedSize,
                          const CNetworkDataSolution* solution,
                          sparam::DeepCopyPtr<ComplexMatrix>* extraOutput)
{
    if (ReadComplexMatrixItem(m, item))
    {
        if (solution && extraOutput)
            extraOutput->reset(solution->ReduceStoredColumns(m).release());
        return true;
    }
    if (!solution || expectedSize >= solution->GetStoredMatrixSize())
        return false;
    const int stored = solution->GetStoredMatrixSize();
    m.newsize(stored, stored);
    if (!ReadComplexMatrixItem(m, item))
        return false;
    if (extraOutput)
        extraOutput->reset(solution->ReduceStoredColumns(m).release());
    solution->ReduceStoredMatrix(m);
    return true;
}

bool MatrixItemHoldsSize(const io::CBlock_item* item, int n, const CNetworkDataSolution* solution)
{
    if (!item || !item->IsBlock() || n <= 0)
        return false;
    const io::CBlock& block = *item->AsBlock();
    long long rows = 1, cols = 0;
    block.Query("m", rows);
    block.Query("n", cols);
    block.ResetFound();
    const long long stored = solution ? solution->GetStoredMatrixSize() : n;
    const bool sizeFits = (rows == n && cols == n) || (rows == stored && cols == stored);
    if (!sizeFits)
        return false;
    // Every element is in the text: a small block can never declare a large matrix.
    long long held = 0;
    for (const io::CBlock_item& row : block)
        if (const io::CBlock* r = row.AsBlock())
            held += static_cast<long long>(r->Size());
    return held >= rows * cols;
}

bool ReadOwnedVectorMember(const io::CBlock& block, const char* key,
                           sparam::DeepCopyPtr<ComplexVector>& member, int n,
                           const CNetworkDataSolution* solution)
{
    const io::CBlock_item* item = block.FindItem(key);
    if (!item)
        return true;
    if (!member)
        member = new ComplexVector(n);
    else if (member->dim() != n)
        member->newsize(n);
    if (ReadStoredVectorItem(*member, item, n, solution))
        return true;
    member.reset();
    return false;
}

bool ReadOwnedMatrixMember(const io::CBlock& block, const char* key,
                           sparam::DeepCopyPtr<ComplexMatrix>& member, int n,
                           const CNetworkDataSolution* solution)
{
    const io::CBlock_item* item = block.FindItem(key);
    if (!item)
        return true;
    if (!MatrixItemHoldsSize(item, n, solution))
    {
        member.reset();
        return false;
    }
    if (!member)
        member = new ComplexMatrix(n, n);
    else if (member->num_rows() != n || member->num_cols() != n)
        member->newsize(n, n);
    if (ReadStoredMatrixItem(*member, item, n, solution))
        return true;
    member.reset();
    return false;
}
