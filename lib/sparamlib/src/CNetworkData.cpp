#include "sparamlib/CNetworkData.h"

#include "basekit/diag/Assert.h"
#include "basekit/io/DataExchange.h"
#include "sparamlib/AdmittanceScatteringConversion.h"
#include "sparamlib/CNetworkDataSolution.h"
#include "sparamlib/ComplexItems.h"

#include <cmath>
#include <limits>

using sparam::Complex;
using sparam::ComplexMatrix;
using sparam::ComplexVector;

const std::vector<AString>& CNetworkData::DataTypeNames()
{
    static const std::vector<AString> names{"None", "Interpolated", "Extrapolated", "ExactPoint"};
    return names;
}

CNetworkData::CNetworkData() = default;

CNetworkData::CNetworkData(CNetworkDataSolution* solution, double frequency)
    : m_Solution(solution), m_Frequency(frequency)
{
}

CNetworkData::CNetworkData(const CNetworkData& other) : io::CStreamio_block_object(other)
{
    *this = other;
    m_Solution = other.m_Solution;
}

CNetworkData& CNetworkData::operator=(const CNetworkData& other)
{
    if (this == &other)
        return *this;
    io::CStreamio_block_object::operator=(other);
    m_SMatrix = other.m_SMatrix;
    m_YMatrix = other.m_YMatrix;
    m_ZMatrix = other.m_ZMatrix;
    m_AuxMatrixA = other.m_AuxMatrixA;
    m_AuxMatrixB = other.m_AuxMatrixB;
    m_Frequency = other.m_Frequency;
    m_DataType = other.m_DataType;
    m_SDerived = other.m_SDerived;
    m_YDerived = other.m_YDerived;
    m_ZDerived = other.m_ZDerived;
    m_InterpolationMeasure = other.m_InterpolationMeasure;
    m_LumpedPortsCalibrated = other.m_LumpedPortsCalibrated;
    return *this;
}

CNetworkData::~CNetworkData() = default;

int CNetworkData::GetMatrixSize() const
{
    if (!m_Solution)
        return 0;
    const unsigned n = m_Solution->GetMatrixSize();
    return n > static_cast<unsigned>(std::numeric_limits<int>::max()) ? 0 : static_cast<int>(n);
}

const CNetworkMatrixEntry* CNetworkData::GetMatrixEntry(int index) const
{
    if (!m_Solution || index < 0)
        return nullptr;
    return m_Solution->GetMatrixEntry(static_cast<unsigned>(index));
}

ComplexMatrix* CNetworkData::GetSMatrix(bool)
{
    return m_SMatrix.get();
}
ComplexMatrix* CNetworkData::GetYMatrix(bool)
{
    return m_YMatrix.get();
}
ComplexMatrix* CNetworkData::GetZMatrix(bool)
{
    return m_ZMatrix.get();
}

void CNetworkData::Assign(MatrixOwner& slot, ComplexMatrix* m, bool copy)
{
    if (!m || !copy)
        slot = m; // null deletes; otherwise adopted
    else if (slot.get() != m)
    {
        if (slot)
            *slot = *m;
        else
            slot = new ComplexMatrix(*m);
    }
}

bool CNetworkData::ReorderPorts(int count, const std::vector<int>& order)
{
    ComplexMatrix* held[] = {GetSMatrix(false), GetYMatrix(false), GetZMatrix(false)};
    for (const ComplexMatrix* m : held)
        if (m && (m->num_rows() != m->num_cols() || !IsValidPortOrder(m->num_rows(), count, order)))
            return false;
    for (ComplexMatrix* m : held)
        if (m && !ReorderMatrixPorts(*m, count, order))
            return false; // not reached: validated above
    return true;
}

void CNetworkData::SetSMatrix(ComplexMatrix* m, bool copy)
{
    Assign(m_SMatrix, m, copy);
}
void CNetworkData::SetYMatrix(ComplexMatrix* m, bool copy)
{
    Assign(m_YMatrix, m, copy);
}
void CNetworkData::SetZMatrix(ComplexMatrix* m, bool copy)
{
    Assign(m_ZMatrix, m, copy);
}

CNetworkData::MatrixOwner* CNetworkData::MatrixSlot(NetworkQuantityKind kind)
{
    switch (kind)
    {
    case kQuantityS:
        return &m_SMatrix;
    case kQuantityY:
        return &m_YMatrix;
    case kQuantityZ:
        return &m_ZMatrix;
    default:
        return nullptr;
    }
}

namespace
{
void StoreElement(CNetworkData::MatrixOwner& slot, int n, int row, int col, const Complex& value)
{
    if (n <= 0 || row < 0 || col < 0 || row >= n || col >= n)
        return;
    if (!slot)
        slot = new ComplexMatrix(n, n);
    if (row >= slot->num_rows() || col >= slot->num_cols())
        return;
    (*slot)[row][col] = value;
}
} // namespace

void CNetworkData::SetSElement(int row, int col, const Complex& value)
{
    StoreElement(m_SMatrix, GetMatrixSize(), row, col, value);
}
void CNetworkData::SetYElement(int row, int col, const Complex& value)
{
    StoreElement(m_YMatrix, GetMatrixSize(), row, col, value);
}
void CNetworkData::SetZElement(int row, int col, const Complex& value)
{
    StoreElement(m_ZMatrix, GetMatrixSize(), row, col, value);
}

void CNetworkData::SetDerived(NetworkQuantityKind kind, bool derived)
{
    if (kind == kQuantityS)
        m_SDerived = derived;
    else if (kind == kQuantityY)
        m_YDerived = derived;
    else if (kind == kQuantityZ)
        m_ZDerived = derived;
}

bool CNetworkData::SetElement(const NetworkQuantityKind& kind, const Complex& value, int row, int col)
{
    const int n = GetMatrixSize();
    if (n <= 0)
        return false;
    if (kind == kQuantityVSWR)
        return true;
    MatrixOwner* slot = MatrixSlot(kind);
    if (!slot)
        return false;
    if (row < 0 || col < 0 || row >= n || col >= n)
        return false;
    StoreElement(*slot, n, row, col, value);
    return true;
}

bool CNetworkData::SetVectorElement(const NetworkQuantityKind&, const Complex&, int)
{
    BK_ASSERT_MSG(false, "Base class doesn't have any vector quantities");
    return false;
}

Complex CNetworkData::GetVectorElement(const NetworkQuantityKind&, int)
{
    BK_ASSERT_MSG(false, "Base class doesn't have any vector quantities");
    return Complex(0.0, 0.0);
}

namespace
{
Complex ElementOf(const ComplexMatrix* m, int row, int col)
{
    if (!m || row < 0 || col < 0 || row >= m->num_rows() || col >= m->num_cols())
        return Complex(0.0, 0.0);
    return (*m)[row][col];
}
} // namespace

Complex CNetworkData::GetElement(const NetworkQuantityKind& kind, int row, int col)
{
    if (GetMatrixSize() <= 0)
        return Complex(0.0, 0.0);
    switch (kind)
    {
    case kQuantityS:
        return ElementOf(GetSMatrix(true), row, col);
    case kQuantityY:
        return ElementOf(GetYMatrix(true), row, col);
    case kQuantityZ:
        return ElementOf(GetZMatrix(true), row, col);
    case kQuantityVSWR:
    {
        const ComplexMatrix* s = GetSMatrix(true);
        if (!s || row < 0 || row >= s->num_rows() || row >= s->num_cols())
            return Complex(0.0, 0.0);
        const double b = (*s)[row][row].Abs();
        if (std::fabs(b - 1.0) < 1e-5)
            return Complex(200000.0, 0.0);
        return Complex(1.0 + b, 0.0) / Complex(1.0 - b, -0.0);
    }
    case kQuantityAuxA:
    case kQuantityAuxA2:
    case kQuantityAuxB:
        return GetAuxElement(kind, row, col);
    default:
        return Complex(0.0, 0.0);
    }
}

void CNetworkData::EnsureAuxMatrices(int rows, int cols)
{
    if (rows < 0 || cols < 0)
        return;
    if (!m_AuxMatrixA)
    {
        m_AuxMatrixA = new ComplexMatrix(rows, cols);
        m_AuxMatrixB = new ComplexMatrix(rows, rows);
        return;
    }
    if (m_AuxMatrixA->num_rows() != rows || m_AuxMatrixA->num_cols() != cols)
    {
        m_AuxMatrixA->newsize(rows, cols);
        if (!m_AuxMatrixB)
            m_AuxMatrixB = new ComplexMatrix(rows, rows);
        else
            m_AuxMatrixB->newsize(rows, rows);
    }
}

void CNetworkData::SetAuxElement(const NetworkQuantityKind& kind, int row, int col, const Complex& value)
{
    ComplexMatrix* m = (kind == kQuantityAuxA || kind == kQuantityAuxA2) ? m_AuxMatrixA.get()
                       : kind == kQuantityAuxB                           ? m_AuxMatrixB.get()
                                                                         : nullptr;
    if (m && row >= 0 && col >= 0 && row < m->num_rows() && col < m->num_cols())
        (*m)[row][col] = value;
}

Complex CNetworkData::GetAuxElement(const NetworkQuantityKind& kind, int row, int col) const
{
    const ComplexMatrix* m = (kind == kQuantityAuxA || kind == kQuantityAuxA2) ? m_AuxMatrixA.get()
                             : kind == kQuantityAuxB                           ? m_AuxMatrixB.get()
                                                                               : nullptr;
    return ElementOf(m, row, col);
}

bool CNetworkData::Deembed(const TNT::Vector<double>&, bool, bool)
{
    return false;
}
bool CNetworkData::ShiftPhases(const TNT::Vector<double>&)
{
    return false;
}
bool CNetworkData::Renormalize(const ComplexVector&)
{
    return false;
}
bool CNetworkData::CalibrateLumpedPorts(int, const std::vector<int>&, const std::vector<bool>&,
                                        const std::vector<const ComplexMatrix*>&, const ComplexVector&,
                                        const std::vector<int>*)
{
    return true;
}

bool CNetworkData::ComputeLoadedPortVoltages(const ComplexVector& z, ComplexVector& v)
{
    ComplexMatrix* Y = GetYMatrix(true);
    if (!Y)
        return false;
    const int n = Y->num_rows();
    if (Y->num_cols() != n || z.dim() != n || v.dim() != n)
        return false;
    std::vector<int> D, L;
    for (int i = 0; i < n; ++i)
        (z[i].IsZero() ? D : L).push_back(i);
    if (D.empty() || L.empty())
        return false;
    const int nl = static_cast<int>(L.size()), nd = static_cast<int>(D.size());
    ComplexMatrix A(nl, nl), b(nl, 1);
    for (int a = 0; a < nl; ++a)
    {
        const int i = L[static_cast<size_t>(a)];
        for (int c = 0; c < nl; ++c)
            A[a][c] = (*Y)[i][L[static_cast<size_t>(c)]];
        A[a][a] += Complex(1.0) / z[i];
        Complex sum(0.0, 0.0);
        for (int c = 0; c < nd; ++c)
            sum += (*Y)[i][D[static_cast<size_t>(c)]] * v[D[static_cast<size_t>(c)]];
        b[a][0] = sum;
    }
    ComplexMatrix x;
    if (SolveComplexMatrixSystem(A, b, x) != 0)
        return false;
    for (int a = 0; a < nl; ++a)
        v[L[static_cast<size_t>(a)]] = -x[a][0];
    return true;
}

uint32_t CNetworkData::GetMemorySize() const
{
    uint64_t bytes = 0;
    for (const ComplexMatrix* m :
         {m_SMatrix.get(), m_YMatrix.get(), m_ZMatrix.get(), m_AuxMatrixA.get(), m_AuxMatrixB.get()})
        if (m)
            bytes += 16ull * static_cast<uint64_t>(m->num_rows()) * static_cast<uint64_t>(m->num_cols());
    return bytes > 0xffffffffull ? 0xffffffffu : static_cast<uint32_t>(bytes);
}

int CNetworkData::GetPostprocNameCount() const
{
    const CNetworkPostprocSetup* setup = m_Solution ? m_Solution->GetPostprocSetup() : nullptr;
    return setup ? static_cast<int>(setup->GetNames().size()) : 0;
}

void CNetworkData::GetPostprocName(int index, AString& name) const
{
    const CNetworkPostprocSetup* setup = m_Solution ? m_Solution->GetPostprocSetup() : nullptr;
    if (!setup)
        return;
    const auto& names = setup->GetNames();
    if (index < 0 || static_cast<size_t>(index) >= names.size())
        name = "<error>";
    else
        name = names[static_cast<size_t>(index)];
}

// ---- block exchange ------------------------------------------------------------------------
io::ReadError CNetworkData::DoDataExchange(io::CBlock& block, bool reading)
{
    if (reading)
        return Read(block);
    return WriteBlock(block) ? io::kNoError : io::kNotMade;
}

bool CNetworkData::WriteBlock(io::CBlock& block) const
{
    block.Add("Frequency", m_Frequency);
    int type = m_DataType;
    const io::ReadError r = io::DoDataExchangeEnum(block, false, "DataType", type, DataTypeNames());
    if (r != io::kNoError && r != io::kNotMade && r != io::kMissing)
        return false;
    if (m_SMatrix && !m_SDerived)
        block.Append(WriteComplexMatrixItem(*m_SMatrix, "SMatrix"));
    if (m_YMatrix && !m_YDerived)
        block.Append(WriteComplexMatrixItem(*m_YMatrix, "YMatrix"));
    if (m_ZMatrix && !m_ZDerived)
        block.Append(WriteComplexMatrixItem(*m_ZMatrix, "ZMatrix"));
    return true;
}

io::ReadError CNetworkData::Read(const io::CBlock& block)
{
    // Reading does not change the block (the exchange takes a non-const reference).
    io::CBlock& in = const_cast<io::CBlock&>(block);
    io::DoDataExchange(in, true, "Frequency", m_Frequency);
    io::DoDataExchangeEnum(in, true, "DataType", m_DataType, DataTypeNames());
    block.ResetFound();
    const int n = GetMatrixSize();
    if (n <= 0)
        return io::kNoError;
    struct Slot
    {
        const char* key;
        MatrixOwner* matrix;
        bool* derived;
        MatrixOwner* extra;
    } slots[] = {{"SMatrix", &m_SMatrix, &m_SDerived, &m_AuxMatrixA},
                 {"YMatrix", &m_YMatrix, &m_YDerived, nullptr},
                 {"ZMatrix", &m_ZMatrix, &m_ZDerived, nullptr}};
    for (const Slot& s : slots)
    {
        const io::CBlock_item* item = block.FindItem(s.key);
        if (!item)
            continue;
        if (!MatrixItemHoldsSize(item, n, m_Solution))
        {
            s.matrix->reset();
            block.ResetFound();
            return io::kNotMade;
        }
        if (!*s.matrix)
            *s.matrix = new ComplexMatrix(n, n);
        else if ((*s.matrix)->num_rows() != n || (*s.matrix)->num_cols() != n)
            (*s.matrix)->newsize(n, n);
        // The column selection of a stored matrix goes to the extra matrix.
        if (!ReadStoredMatrixItem(**s.matrix, item, n, m_Solution, s.extra))
        {
            s.matrix->reset();
            block.ResetFound();
            return io::kNotMade;
        }
        *s.derived = false;
    }
    block.ResetFound();
    return io::kNoError;
}

bool HasZeroColumn(CNetworkData& point)
{
    const int n = point.GetMatrixSize();
    if (n <= 0)
        return false;
    const ComplexMatrix* s = point.GetSMatrix(false);
    for (int j = 0; j < n; ++j)
        if (IsZeroColumn(s, j))
            return true;
    return false;
}
