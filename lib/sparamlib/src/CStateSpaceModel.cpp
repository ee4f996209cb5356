#include "sparamlib/CStateSpaceModel.h"

#include "basekit/diag/Assert.h"
#include "sparamlib/ComplexItems.h"

#include <string>

using sparam::Complex;
using sparam::ComplexMatrix;

namespace
{
constexpr double kTwoPi = 6.283185307179586;

AString EntryName(int k)
{
    return AString("SSM,") + AString(std::to_string(k));
}

// Peeks at a matrix item's declared shape so that nothing is allocated for a wrong one.
bool DeclaresShape(const io::CBlock_item* item, int rows, int cols)
{
    if (!item || !item->IsBlock())
        return false;
    long long m = 1, n = 0;
    item->AsBlock()->Query("m", m);
    item->AsBlock()->Query("n", n);
    item->AsBlock()->ResetFound();
    return m == rows && n == cols;
}
} // namespace

CStateSpaceEntry::CStateSpaceEntry(int n, const std::vector<Complex>& a, const std::vector<Complex>& b,
                                   const std::vector<Complex>& c, const Complex& d)
    : m_NumberOfStates(n > 0 ? n : 0), m_A(m_NumberOfStates, m_NumberOfStates), m_B(m_NumberOfStates, 1),
      m_C(1, m_NumberOfStates), m_D(1, 1)
{
    BK_ASSERT(n >= 0 && a.size() == static_cast<size_t>(n) * n && b.size() == static_cast<size_t>(n) &&
              c.size() == static_cast<size_t>(n));
    for (int r = 0; r < m_NumberOfStates; ++r)
    {
        for (int col = 0; col < m_NumberOfStates; ++col)
            if (static_cast<size_t>(r * n + col) < a.size())
                m_A[r][col] = a[static_cast<size_t>(r * n + col)];
        if (static_cast<size_t>(r) < b.size())
            m_B[r][0] = b[static_cast<size_t>(r)];
        if (static_cast<size_t>(r) < c.size())
            m_C[0][r] = c[static_cast<size_t>(r)];
    }
    m_D[0][0] = d;
}

Complex CStateSpaceEntry::Evaluate(double frequency) const
{
    const int n = m_NumberOfStates;
    if (n <= 0 || m_A.num_rows() != n || m_B.num_rows() != n || m_C.num_cols() != n || m_D.size() != 1)
        return Complex(0.0, 0.0);
    ComplexMatrix M(n, n);
    for (int i = 0; i < n; ++i)
        for (int j = 0; j < n; ++j)
            M[i][j] = -m_A[i][j];
    const Complex jw(0.0, kTwoPi * frequency);
    for (int i = 0; i < n; ++i)
        M[i][i] += jw;
    ComplexMatrix x;
    if (SolveComplexMatrixSystem(M, m_B, x) != 0)
        return Complex::DivisionByZero();
    Complex sum = m_D[0][0];
    for (int i = 0; i < n; ++i)
        sum += m_C[0][i] * x[i][0];
    return sum;
}

void CStateSpaceEntry::WriteItems(io::CBlock& block) const
{
    block.Add("NumberOfStates", m_NumberOfStates);
    if (m_NumberOfStates <= 0)
        return;
    block.Append(WriteComplexMatrixItem(m_A, "A"));
    block.Append(WriteComplexMatrixItem(m_B, "B"));
    block.Append(WriteComplexMatrixItem(m_C, "C"));
    block.Append(WriteComplexMatrixItem(m_D, "D"));
}

int CStateSpaceEntry::Read(const io::CBlock_item* item)
{
    if (!item || !item->IsBlock())
        return 0;
    const io::CBlock& block = *item->AsBlock();
    int n = m_NumberOfStates;
    block.Query("NumberOfStates", n);
    block.ResetFound();
    if (n < 0 || n > kMaxStates)
        return 1;
    m_NumberOfStates = n;
    if (n == 0)
        return 0;
    struct Part
    {
        const char* key;
        ComplexMatrix* m;
        int rows, cols;
    } parts[] = {{"A", &m_A, n, n}, {"B", &m_B, n, 1}, {"C", &m_C, 1, n}, {"D", &m_D, 1, 1}};
    for (const Part& p : parts)
    {
        const io::CBlock_item* sub = block.FindItem(p.key);
        if (!sub)
            continue;
        if (!DeclaresShape(sub, p.rows, p.cols))
            return 1;
        if (p.m->num_rows() != p.rows || p.m->num_cols() != p.cols)
            p.m->newsize(p.rows, p.cols);
        if (!ReadComplexMatrixItem(*p.m, sub))
            return 1;
    }
    block.ResetFound();
    return 0;
}

CStateSpaceModel::CStateSpaceModel(const CStateSpaceModel& other)
{
    *this = other;
}

CStateSpaceModel::CStateSpaceModel(const CStateSpaceModel& other, ShapeOnly)
{
    Resize(other.m_NumberOfPorts);
}

CStateSpaceModel& CStateSpaceModel::operator=(const CStateSpaceModel& other)
{
    if (this == &other)
        return *this;
    Resize(other.m_NumberOfPorts);
    for (size_t k = 0; k < other.m_Entries.size() && k < m_Entries.size(); ++k)
        if (other.m_Entries[k])
            m_Entries[k] = std::make_unique<CStateSpaceEntry>(*other.m_Entries[k]);
    return *this;
}

CStateSpaceModel::~CStateSpaceModel() = default;

void CStateSpaceModel::Clear()
{
    m_Entries.clear();
    m_NumberOfPorts = 0;
}

void CStateSpaceModel::Resize(int ports)
{
    Clear();
    if (ports <= 0)
        return;
    m_NumberOfPorts = ports;
    m_Entries.resize(static_cast<size_t>(ports) * static_cast<size_t>(ports));
}

void CStateSpaceModel::SetEntry(int i, int j, int n, const std::vector<Complex>& a,
                                const std::vector<Complex>& b, const std::vector<Complex>& c,
                                const Complex& d)
{
    if (!BK_ASSERT(i >= 0 && j >= 0 && i < m_NumberOfPorts && j < m_NumberOfPorts))
        return;
    m_Entries[static_cast<size_t>(i) + static_cast<size_t>(j) * m_NumberOfPorts] =
        std::make_unique<CStateSpaceEntry>(n, a, b, c, d);
}

const CStateSpaceEntry* CStateSpaceModel::GetEntry(int i, int j) const
{
    if (i < 0 || j < 0 || i >= m_NumberOfPorts || j >= m_NumberOfPorts)
        return nullptr;
    return m_Entries[static_cast<size_t>(i) + static_cast<size_t>(j) * m_NumberOfPorts].get();
}

Complex CStateSpaceModel::Evaluate(int i, int j, double frequency) const
{
    const CStateSpaceEntry* e = GetEntry(i, j);
    return e ? e->Evaluate(frequency) : Complex(0.0, 0.0);
}

io::CBlockPtr CStateSpaceModel::Write(const AString& name) const
{
    auto block = std::make_shared<io::CBlock>(name);
    block->Add("NumberOfPorts", m_NumberOfPorts);
    for (size_t k = 0; k < m_Entries.size(); ++k)
        if (m_Entries[k])
            m_Entries[k]->WriteItems(block->AddBlock(EntryName(static_cast<int>(k))));
    return block;
}

int CStateSpaceModel::Read(const io::CBlock_item* item, int maxPorts)
{
    int ports = m_NumberOfPorts; // kept when the block does not give it
    Clear();
    if (!item || !item->IsBlock())
        return 0;
    const io::CBlock& block = *item->AsBlock();
    block.Query("NumberOfPorts", ports);
    block.ResetFound();
    const int limit = maxPorts >= 0 ? maxPorts : kMaxPorts;
    if (ports < 0 || ports > limit)
        return 1;
    Resize(ports);
    // One pass over the items (not one lookup per entry index): "SSM,k" with k in range; the
    // first block of a name counts.
    const size_t count = m_Entries.size();
    for (const io::CBlock_item& sub : block)
    {
        if (!sub.IsBlock())
            continue;
        const AString& name = sub.GetName();
        if (name.size() < 5 || name.size() > 15 || AString(name.substr(0, 4)).CompareNoCase("SSM,") != 0)
            continue;
        size_t k = 0;
        bool digits = true;
        for (size_t c = 4; c < name.size(); ++c)
        {
            if (name[c] < '0' || name[c] > '9')
            {
                digits = false;
                break;
            }
            k = k * 10 + static_cast<size_t>(name[c] - '0');
        }
        if (!digits || k >= count || m_Entries[k])
            continue;
        auto entry = std::make_unique<CStateSpaceEntry>();
        if (entry->Read(&sub) != 0)
            return 1;
        m_Entries[k] = std::move(entry);
    }
    return 0;
}
