#include "sparamlib/CNetworkPostprocSetup.h"

#include "basekit/diag/Assert.h"
#include "basekit/io/DataExchange.h"
#include "sparamlib/CQuexModalData.h"

#include <numeric>

using sparam::Complex;
using sparam::ComplexVector;
using RealVector = TNT::Vector<double>;

namespace
{
template <class V> std::unique_ptr<V> CopyOf(const std::unique_ptr<V>& v)
{
    return v ? std::make_unique<V>(*v) : nullptr;
}

// Both absent: equal; one absent or either shorter than n: unequal; else the first n exactly
// equal (NaN equals nothing).
bool SameComplex(const ComplexVector* a, const ComplexVector* b, int n)
{
    if (!a && !b)
        return true;
    if (!a || !b || a->dim() < n || b->dim() < n)
        return false;
    for (int i = 0; i < n; ++i)
        if (!((*a)[i].re == (*b)[i].re) || !((*a)[i].im == (*b)[i].im))
            return false;
    return true;
}

bool SameReal(const RealVector* a, const RealVector* b, int n)
{
    if (!a && !b)
        return true;
    if (!a || !b || a->dim() < n || b->dim() < n)
        return false;
    for (int i = 0; i < n; ++i)
        if (!((*a)[i] == (*b)[i]))
            return false;
    return true;
}

const char* CharImpedanceName(int code)
{
    switch (code)
    {
    case CNetworkPostprocSetup::kZpv:
        return "Zpv";
    case CNetworkPostprocSetup::kZvi:
        return "Zvi";
    default:
        return "Zpi";
    }
}

void WriteComplexList(io::CBlock& block, const char* key, const ComplexVector& v, int n)
{
    io::CBlock_func& f = block.AddFunc(key);
    for (int i = 0; i < n && i < v.dim(); ++i)
    {
        f.AddValue(v[i].re);
        f.AddValue(v[i].im);
    }
}

// Unnamed numeric arguments of a function item, in order; false when one does not convert.
template <class T> bool Arguments(const io::CBlock_func& f, std::vector<T>& out)
{
    out.clear();
    out.reserve(f.Size());
    for (const io::CBlock_item& a : f)
    {
        const io::CBlock_value* v = a.AsValue();
        T t{};
        if (!v || !v->GetName().empty() || !v->Query(t))
            return false;
        out.push_back(t);
    }
    return true;
}

// Reads (re, im) pairs into a fresh vector of n zeros; values beyond n entries are ignored.
bool ReadComplexList(const io::CBlock& block, const char* key, int n,
                     CNetworkPostprocSetup::ComplexVectorPtr& member)
{
    const io::CBlock_func* f = block.FindFunc(key);
    if (!f)
        return true;
    std::vector<double> values;
    if (!Arguments(*f, values))
        return false;
    auto v = std::make_unique<ComplexVector>(n, Complex(0.0, 0.0));
    for (size_t e = 0; e < static_cast<size_t>(n) && 2 * e < values.size(); ++e)
        (*v)[static_cast<int>(e)] =
            Complex(values[2 * e], 2 * e + 1 < values.size() ? values[2 * e + 1] : 0.0);
    member = std::move(v);
    return true;
}

bool ReadRealList(const io::CBlock& block, const char* key, int n,
                  CNetworkPostprocSetup::RealVectorPtr& member)
{
    const io::CBlock_func* f = block.FindFunc(key);
    if (!f)
        return true;
    std::vector<double> values;
    if (!Arguments(*f, values))
        return false;
    auto v = std::make_unique<RealVector>(n, 0.0);
    for (size_t k = 0; k < values.size() && k < static_cast<size_t>(n); ++k)
        (*v)[static_cast<int>(k)] = values[k];
    member = std::move(v);
    return true;
}
} // namespace

CNetworkPostprocSetup::CNetworkPostprocSetup(std::vector<int> entriesPerPort)
    : NumPorts(static_cast<int>(entriesPerPort.size())),
      mMatrixSize(std::accumulate(entriesPerPort.begin(), entriesPerPort.end(), 0)),
      Modes(std::move(entriesPerPort))
{
    const size_t n = mMatrixSize > 0 ? static_cast<size_t>(mMatrixSize) : 0;
    DoPortRenorm.assign(n, false);
    PortCharImpeds.assign(n, kZpi);
    CalibratePorts.assign(static_cast<size_t>(NumPorts), false);
}

CNetworkPostprocSetup::CNetworkPostprocSetup(const CNetworkPostprocSetup& other)
{
    Assign(other);
}

CNetworkPostprocSetup::~CNetworkPostprocSetup() = default;

CNetworkPostprocSetup& CNetworkPostprocSetup::Assign(const CNetworkPostprocSetup& other)
{
    if (&other == this)
        return *this;
    NumPorts = other.NumPorts;
    mMatrixSize = other.mMatrixSize;
    IsModal = other.IsModal;
    DoRenorm = other.DoRenorm;
    DoDeembed = other.DoDeembed;
    Names = other.Names;
    PortImpeds = CopyOf(other.PortImpeds);
    DefaultImpeds = CopyOf(other.DefaultImpeds);
    Impeds = CopyOf(other.Impeds);
    RenormImpeds = CopyOf(other.RenormImpeds);
    DefaultDists = CopyOf(other.DefaultDists);
    Dists = CopyOf(other.Dists);
    LosslessDeembed = other.LosslessDeembed;
    Modes = other.Modes;
    DoPortRenorm = other.DoPortRenorm;
    PortCharImpeds = other.PortCharImpeds;
    UseZpiOnly = other.UseZpiOnly;
    ImpedMultiplier = other.ImpedMultiplier;
    DiffPairs.clear();
    for (const auto& p : other.DiffPairs)
        DiffPairs.push_back(std::make_unique<CQuexDifferentialPair>(*p));
    ExtrapToDC = other.ExtrapToDC;
    CalibratePorts = other.CalibratePorts;
    PortLengths = other.PortLengths;
    PortWidths = other.PortWidths;
    return *this;
}

bool CNetworkPostprocSetup::IsEqual(const CNetworkPostprocSetup& o) const
{
    if (NumPorts != o.NumPorts || mMatrixSize != o.mMatrixSize || IsModal != o.IsModal ||
        DoRenorm != o.DoRenorm || DoDeembed != o.DoDeembed || LosslessDeembed != o.LosslessDeembed ||
        UseZpiOnly != o.UseZpiOnly || ExtrapToDC != o.ExtrapToDC)
        return false;
    if (!(ImpedMultiplier == o.ImpedMultiplier))
        return false;
    const bool calibrate = HasPortsToCalibrate();
    if (calibrate != o.HasPortsToCalibrate())
        return false;
    if (!SameComplex(PortImpeds.get(), o.PortImpeds.get(), mMatrixSize) ||
        !SameComplex(DefaultImpeds.get(), o.DefaultImpeds.get(), mMatrixSize) ||
        !SameReal(DefaultDists.get(), o.DefaultDists.get(), mMatrixSize))
        return false;
    if (PortCharImpeds != o.PortCharImpeds || DoPortRenorm != o.DoPortRenorm)
        return false;
    if (DiffPairs.size() != o.DiffPairs.size())
        return false;
    for (size_t i = 0; i < DiffPairs.size(); ++i)
        if (!(*DiffPairs[i] == *o.DiffPairs[i]))
            return false;
    if (calibrate)
    {
        for (size_t p = 0; p < Modes.size(); ++p)
        {
            auto at = [p](const auto& v, auto fallback) { return p < v.size() ? v[p] : fallback; };
            if (at(CalibratePorts, false) != at(o.CalibratePorts, false) ||
                !(at(PortLengths, 0.0) == at(o.PortLengths, 0.0)) ||
                !(at(PortWidths, 0.0) == at(o.PortWidths, 0.0)))
                return false;
        }
    }
    return true;
}

bool CNetworkPostprocSetup::Write(io::CBlock& block) const
{
    block.Add("NumPorts", NumPorts);
    block.Add("MatrixSize", mMatrixSize);
    block.Add("IsModal", IsModal);
    block.Add("DoRenorm", DoRenorm);
    block.Add("DoDeembed", DoDeembed);
    block.Add("UseZpiOnly", UseZpiOnly);
    block.Add("LosslessDeembed", LosslessDeembed);
    block.Add("ImpedMultiplier", ImpedMultiplier);

    io::CBlock_func& modes = block.AddFunc("Modes");
    for (int p = 0; p < NumPorts && static_cast<size_t>(p) < Modes.size(); ++p)
        modes.AddValue(Modes[static_cast<size_t>(p)]);

    if (PortImpeds)
        WriteComplexList(block, "PortImpeds", *PortImpeds, mMatrixSize);
    if (DefaultImpeds)
        WriteComplexList(block, "DefaultImpeds", *DefaultImpeds, mMatrixSize);
    if (Impeds)
        WriteComplexList(block, "Impeds", *Impeds, mMatrixSize);
    for (const auto& [key, v] :
         {std::pair<const char*, const RealVector*>{"DefaultDists", DefaultDists.get()},
          std::pair<const char*, const RealVector*>{"Dists", Dists.get()}})
    {
        if (!v)
            continue;
        io::CBlock_func& f = block.AddFunc(key);
        for (int i = 0; i < v->dim(); ++i)
            f.AddValue((*v)[i]);
    }

    io::CBlock_func& renorm = block.AddFunc("DoPortRenorm");
    for (int i = 0; i < mMatrixSize && static_cast<size_t>(i) < DoPortRenorm.size(); ++i)
        renorm.AddValue(static_cast<bool>(DoPortRenorm[static_cast<size_t>(i)]));
    io::CBlock_func& chars = block.AddFunc("PortCharImpeds");
    for (int i = 0; i < mMatrixSize && static_cast<size_t>(i) < PortCharImpeds.size(); ++i)
        chars.AddValue(CharImpedanceName(PortCharImpeds[static_cast<size_t>(i)]));

    bool ok = true;
    if (!DiffPairs.empty())
    {
        io::CBlock& pairs = block.AddBlock("DiffPairs");
        for (const auto& p : DiffPairs)
        {
            io::CBlock& pb = pairs.AddBlock("Pair");
            if (ok && !p->Write(pb))
                ok = false;
        }
    }
    if (ExtrapToDC)
        block.Add("ExtrapToDC", true);
    if (HasPortsToCalibrate())
    {
        io::CBlock_func& cal = block.AddFunc("CalibratePorts");
        io::CBlock_func& len = block.AddFunc("PortLengths");
        io::CBlock_func& wid = block.AddFunc("PortWidths");
        for (size_t p = 0; p < Modes.size(); ++p)
        {
            cal.AddValue(p < CalibratePorts.size() ? static_cast<bool>(CalibratePorts[p]) : false);
            len.AddValue(p < PortLengths.size() ? PortLengths[p] : 0.0);
            wid.AddValue(p < PortWidths.size() ? PortWidths[p] : 0.0);
        }
    }
    return ok;
}

int CNetworkPostprocSetup::Read(const io::CBlock& block)
{
    // Counts are bounded before anything of their size is allocated.
    int numPorts = NumPorts;
    int matrixSize = mMatrixSize;
    io::DoDataExchange(const_cast<io::CBlock&>(block), true, "NumPorts", numPorts);
    io::DoDataExchange(const_cast<io::CBlock&>(block), true, "MatrixSize", matrixSize);
    if (numPorts < 0 || numPorts > kMaxEntries || matrixSize < 0 || matrixSize > kMaxEntries)
        return -1;
    NumPorts = numPorts;
    mMatrixSize = matrixSize;
    io::CBlock& b = const_cast<io::CBlock&>(block); // the exchange reads only
    io::DoDataExchange(b, true, "IsModal", IsModal);
    io::DoDataExchange(b, true, "DoRenorm", DoRenorm);
    io::DoDataExchange(b, true, "DoDeembed", DoDeembed);
    io::DoDataExchange(b, true, "UseZpiOnly", UseZpiOnly);
    io::DoDataExchange(b, true, "LosslessDeembed", LosslessDeembed);
    io::DoDataExchange(b, true, "ImpedMultiplier", ImpedMultiplier);

    Modes.clear();
    DoPortRenorm.clear();
    PortCharImpeds.clear();

    const io::CBlock_func* modes = block.FindFunc("Modes");
    if (!modes || !Arguments(*modes, Modes))
        return -1;

    if (!ReadComplexList(block, "PortImpeds", mMatrixSize, PortImpeds) ||
        !ReadComplexList(block, "DefaultImpeds", mMatrixSize, DefaultImpeds) ||
        !ReadComplexList(block, "Impeds", mMatrixSize, Impeds) ||
        !ReadRealList(block, "DefaultDists", mMatrixSize, DefaultDists) ||
        !ReadRealList(block, "Dists", mMatrixSize, Dists))
        return -1;

    const io::CBlock_func* renorm = block.FindFunc("DoPortRenorm");
    std::vector<bool> flags;
    if (!renorm || !Arguments(*renorm, flags))
        return -1;
    DoPortRenorm = std::move(flags);

    const io::CBlock_func* chars = block.FindFunc("PortCharImpeds");
    if (!chars)
        return -1;
    for (const io::CBlock_item& a : *chars)
    {
        const io::CBlock_value* v = a.AsValue();
        if (!v)
            continue;
        const AString text = v->ToText();
        if (text == "Zpi")
            PortCharImpeds.push_back(kZpi);
        else if (text == "Zpv")
            PortCharImpeds.push_back(kZpv);
        else if (text == "Zvi")
            PortCharImpeds.push_back(kZvi);
    }

    if (const io::CBlock* pairs = block.FindBlock("DiffPairs"))
    {
        for (const io::CBlock_item& item : *pairs)
        {
            const io::CBlock* pb = item.AsBlock();
            if (!pb)
                continue; // only sub-blocks describe pairs
            auto pair = std::make_unique<CQuexDifferentialPair>();
            const int status = pair->Read(*pb);
            if (status != 0 && status != 1)
                return status;
            DiffPairs.push_back(std::move(pair));
        }
    }

    ExtrapToDC = false;
    io::DoDataExchange(b, true, "ExtrapToDC", ExtrapToDC);
    if (block.Error(false))
        return -1;

    // The calibration lists are replaced, not appended to: a setup built for the solution's
    // ports already holds one false flag per port, and appending would lose the flags read.
    if (const io::CBlock_func* cal = block.FindFunc("CalibratePorts"))
    {
        std::vector<bool> c;
        std::vector<double> l, w;
        if (!Arguments(*cal, c))
            return -1;
        if (const io::CBlock_func* f = block.FindFunc("PortLengths"); f && !Arguments(*f, l))
            return -1;
        if (const io::CBlock_func* f = block.FindFunc("PortWidths"); f && !Arguments(*f, w))
            return -1;
        CalibratePorts = std::move(c);
        PortLengths = std::move(l);
        PortWidths = std::move(w);
    }
    block.ResetFound();
    return 0;
}

bool CNetworkPostprocSetup::NeedsRenormalization() const
{
    return DoRenorm || Impeds || (RenormToPortImpeds == 1 && PortImpeds && PortImpeds->dim() > 0);
}

bool CNetworkPostprocSetup::NeedsDeembedding() const
{
    return DoDeembed || Dists;
}

const TNT::Vector<double>* CNetworkPostprocSetup::GetDeembedDistances() const
{
    return Dists ? Dists.get() : DefaultDists.get();
}

bool CNetworkPostprocSetup::HasExplicitRenormOrDeembed() const
{
    return Dists || Impeds;
}

bool CNetworkPostprocSetup::IsRenormalizedToPortImpedance(int entry) const
{
    return RenormToPortImpeds == 1 && PortImpeds && entry >= 0 && entry < PortImpeds->dim();
}

bool CNetworkPostprocSetup::HasPortsToCalibrate() const
{
    if (PortWidths.empty() || PortLengths.empty())
        return false;
    for (bool c : CalibratePorts)
        if (c)
            return true;
    return false;
}

bool CNetworkPostprocSetup::HasPostprocessing() const
{
    if (mMatrixSize == 0)
        return false;
    return NeedsRenormalization() || NeedsDeembedding() || !IsModal || !UseZpiOnly || ExtrapToDC ||
           !(ImpedMultiplier == 1.0) || HasPortsToCalibrate();
}

void CNetworkPostprocSetup::Reset()
{
    IsModal = true;
    DoRenorm = false;
    DoDeembed = false;
    NumPorts = 0;
    mMatrixSize = 0;
    PortImpeds.reset();
    DefaultImpeds.reset();
    Impeds.reset();
    DefaultDists.reset();
    Dists.reset();
    DoPortRenorm.clear();
    Modes.clear();
    PortCharImpeds.clear();
    DiffPairs.clear();
    UseZpiOnly = true;
    ExtrapToDC = false;
    CalibratePorts.clear();
    PortLengths.clear();
    PortWidths.clear();
}

void CNetworkPostprocSetup::ClearExplicitRenormAndDeembed()
{
    Dists.reset();
    if (Impeds)
        ExplicitImpedFlags.clear();
    Impeds.reset();
    RenormImpeds.reset();
}

void CNetworkPostprocSetup::ClearDefaultRenormalization()
{
    DefaultImpeds.reset();
    DoRenorm = false;
    for (size_t i = 0; i < DoPortRenorm.size() && static_cast<int>(i) < mMatrixSize; ++i)
        DoPortRenorm[i] = false;
}

void CNetworkPostprocSetup::ClearDefaultDeembedding()
{
    DefaultDists.reset();
    DoDeembed = false;
}

void CNetworkPostprocSetup::ClearPortCalibration()
{
    CalibratePorts.assign(CalibratePorts.size(), false);
}

void CNetworkPostprocSetup::RenormalizeAllEntries()
{
    DoRenorm = true;
    DoPortRenorm.assign(DoPortRenorm.size(), true);
}

bool CNetworkPostprocSetup::SetRenormToPortImpeds(bool value)
{
    const bool previous = RenormToPortImpeds == 1;
    if (previous != value)
        RenormImpeds.reset();
    RenormToPortImpeds = value ? 1 : 0;
    return previous;
}

void CNetworkPostprocSetup::AdoptDiffPairs(std::vector<CQuexDifferentialPair*>& pairs)
{
    DiffPairs.clear();
    for (CQuexDifferentialPair* p : pairs)
        if (p)
            DiffPairs.emplace_back(p);
    pairs.clear();
}

std::vector<const CQuexDifferentialPair*> CNetworkPostprocSetup::GetDiffPairs() const
{
    std::vector<const CQuexDifferentialPair*> out;
    out.reserve(DiffPairs.size());
    for (const auto& p : DiffPairs)
        out.push_back(p.get());
    return out;
}

void CNetworkPostprocSetup::AddDiffPair(const CQuexDifferentialPair& pair)
{
    DiffPairs.push_back(std::make_unique<CQuexDifferentialPair>(pair));
}

// ---- applying the setup to points ------------------------------------------------------------
namespace
{
bool IsZero(const Complex& z)
{
    return z.re == 0.0 && z.im == 0.0; // a NaN part counts as non-zero
}

bool Flag(const std::vector<bool>& flags, int i)
{
    return i >= 0 && static_cast<size_t>(i) < flags.size() && flags[static_cast<size_t>(i)];
}

bool InRange(const std::vector<bool>& flags, int i)
{
    return i >= 0 && static_cast<size_t>(i) < flags.size();
}

// Element i of v, or false when v is absent or too short.
bool VectorEntry(const ComplexVector* v, int i, Complex& out)
{
    if (!v || i < 0 || i >= v->dim())
        return false;
    out = (*v)[i];
    return true;
}

// True when order holds count indices, each in 0 .. count - 1.
bool ValidOrder(const std::vector<int>& order, int count)
{
    if (count < 0 || order.size() != static_cast<size_t>(count))
        return false;
    for (int k : order)
        if (k < 0 || k >= count)
            return false;
    return true;
}

template <class V> void Permute(V& v, const std::vector<int>& order, int count)
{
    if (static_cast<int>(v.size()) < count)
        return;
    const V old = v;
    for (int k = 0; k < count; ++k)
        v[static_cast<size_t>(k)] = old[static_cast<size_t>(order[static_cast<size_t>(k)])];
}

template <class T>
void PermuteTNT(std::unique_ptr<TNT::Vector<T>>& v, const std::vector<int>& order, int count)
{
    if (!v || v->dim() < count)
        return;
    const TNT::Vector<T> old = *v;
    for (int k = 0; k < count; ++k)
        (*v)[k] = old[order[static_cast<size_t>(k)]];
}
} // namespace

void CNetworkPostprocSetup::ApplyPortCharImpedances(CNetworkData& point)
{
    auto* quex = dynamic_cast<CQuexModalData*>(&point);
    if (!quex)
        return;
    Complex z(0.0, 0.0);
    int i = 0;
    for (size_t p = 0; p < Modes.size(); ++p)
    {
        for (int m = 0; m < Modes[p]; ++m, ++i)
        {
            const bool explicitImped = Flag(ExplicitImpedFlags, i) && Impeds && i < Impeds->dim();
            if (explicitImped)
                z = (*Impeds)[i];
            else if (!IsModal && InRange(DoPortRenorm, i) && !DoPortRenorm[static_cast<size_t>(i)])
                z = Complex(0.0, 0.0);
            else
            {
                const int c = static_cast<size_t>(i) < PortCharImpeds.size()
                                  ? PortCharImpeds[static_cast<size_t>(i)]
                                  : kZpi;
                switch (c)
                {
                case kZpi:
                    if (!VectorEntry(quex->GetZpi(), i, z))
                        return;
                    break;
                case kZpv:
                    if (!VectorEntry(quex->GetZpv(), i, z))
                        return;
                    break;
                case kZvi:
                    if (!VectorEntry(quex->GetZvi(), i, z))
                        return;
                    break;
                case 0:
                    // No default to fall back on: the entry takes 0.
                    if (!VectorEntry(DefaultImpeds.get(), i, z))
                        z = Complex(0.0, 0.0);
                    break;
                default:
                    BK_ASSERT_MSG(false, "0");
                    if (!VectorEntry(quex->GetZpi(), i, z))
                        return;
                    break;
                }
                if (c != 0 && !(ImpedMultiplier == 1.0))
                    z = Complex(z.re * ImpedMultiplier, z.im * ImpedMultiplier);
            }
            quex->SetPortImpedance(i, z);

            // Entries that are not renormalised carry their own port impedance as target.
            if (Impeds && InRange(ExplicitImpedFlags, i) && !ExplicitImpedFlags[static_cast<size_t>(i)])
            {
                if (i < Impeds->dim())
                    (*Impeds)[i] = z;
                continue;
            }
            if (!InRange(DoPortRenorm, i) || DoPortRenorm[static_cast<size_t>(i)])
                continue;
            bool inUnmatchedPair = false;
            for (const auto& pair : DiffPairs)
                if (!pair->m_UseMatched && (pair->m_PosTerminalIndex == i || pair->m_NegTerminalIndex == i))
                    inUnmatchedPair = true;
            if (inUnmatchedPair)
                continue;
            if (DefaultImpeds && i < DefaultImpeds->dim())
                (*DefaultImpeds)[i] = z;
            if (RenormImpeds && i < RenormImpeds->dim())
                (*RenormImpeds)[i] = z;
        }
    }
}

const ComplexVector& CNetworkPostprocSetup::GetRenormImpedances() const
{
    if (RenormImpeds)
        return *RenormImpeds;
    const int n = mMatrixSize > 0 ? mMatrixSize : 0;
    RenormImpeds = DefaultImpeds ? std::make_unique<ComplexVector>(*DefaultImpeds)
                                 : std::make_unique<ComplexVector>(n, Complex(0.0, 0.0));
    for (int i = 0; i < RenormImpeds->dim(); ++i)
    {
        if (Impeds && i < Impeds->dim() && !IsZero((*Impeds)[i]))
            (*RenormImpeds)[i] = (*Impeds)[i];
        else if (RenormToPortImpeds == 1 && PortImpeds && i < PortImpeds->dim())
            (*RenormImpeds)[i] = (*PortImpeds)[i];
    }
    return *RenormImpeds;
}

void CNetworkPostprocSetup::SetExplicitRenormAndDeembed(
    const std::vector<std::pair<int, Complex>>& impedances,
    const std::vector<std::pair<int, double>>& distances)
{
    ClearExplicitRenormAndDeembed();
    const int n = mMatrixSize > 0 ? mMatrixSize : 0;
    if (!impedances.empty())
    {
        if (RenormToPortImpeds == 1 && PortImpeds && PortImpeds->dim() > 0)
            Impeds = std::make_unique<ComplexVector>(*PortImpeds);
        else if (DefaultImpeds && DefaultImpeds->dim() > 0)
            Impeds = std::make_unique<ComplexVector>(*DefaultImpeds);
        else
            Impeds = std::make_unique<ComplexVector>(n, Complex(0.0, 0.0));
        ExplicitImpedFlags.assign(static_cast<size_t>(n), false);
        for (const auto& [i, z] : impedances)
        {
            BK_ASSERT_MSG(0 <= i, "0 <= renormImpeds[i].first");
            BK_ASSERT_MSG(i < n, "renormImpeds[i].first < mMatrixSize");
            if (i < 0 || i >= n || i >= Impeds->dim())
                continue;
            (*Impeds)[i] = z;
            ExplicitImpedFlags[static_cast<size_t>(i)] = true;
        }
    }
    if (!distances.empty())
    {
        if (DefaultDists && DefaultDists->dim() > 0)
            Dists = std::make_unique<RealVector>(*DefaultDists);
        else
            Dists = std::make_unique<RealVector>(n, 0.0);
        for (const auto& [i, d] : distances)
        {
            BK_ASSERT_MSG(0 <= i, "0 <= deembedDists[i].first");
            BK_ASSERT_MSG(i < n, "deembedDists[i].first < mMatrixSize");
            if (i < 0 || i >= n || i >= Dists->dim())
                continue;
            (*Dists)[i] = d;
        }
    }
}

bool CNetworkPostprocSetup::HasSameExplicitRenormAndDeembed(const CNetworkPostprocSetup& other) const
{
    return SameComplex(Impeds.get(), other.Impeds.get(), mMatrixSize) &&
           SameReal(Dists.get(), other.Dists.get(), mMatrixSize) &&
           ExplicitImpedFlags == other.ExplicitImpedFlags;
}

void CNetworkPostprocSetup::SetDefaultRenormAndDeembed(bool isModal, const ComplexVector* impedances,
                                                       const RealVector* distances)
{
    IsModal = isModal;
    if (DefaultImpeds)
    {
        DefaultImpeds.reset();
        DoRenorm = false;
    }
    RenormImpeds.reset();
    if (DefaultDists)
    {
        DefaultDists.reset();
        DoDeembed = false;
    }
    if (impedances)
    {
        BK_ASSERT_MSG(impedances->dim() == mMatrixSize, "renormImpeds->size() != mMatrixSize");
        if (impedances->dim() == mMatrixSize)
        {
            DefaultImpeds = std::make_unique<ComplexVector>(*impedances);
            DoRenorm = true;
        }
    }
    if (distances)
    {
        BK_ASSERT_MSG(distances->dim() == mMatrixSize, "deembedDists->size() != mMatrixSize");
        if (distances->dim() == mMatrixSize)
        {
            DefaultDists = std::make_unique<RealVector>(*distances);
            DoDeembed = true;
        }
    }
    Names.clear();
    ClearExplicitRenormAndDeembed();
}

void CNetworkPostprocSetup::MergeDefaultImpeds(const ComplexVector& v)
{
    if (v.dim() == 0 || !DefaultImpeds)
        return;
    for (int i = 0; i < mMatrixSize && i < v.dim() && i < DefaultImpeds->dim(); ++i)
        if (!IsZero(v[i]))
            (*DefaultImpeds)[i] = v[i];
}

void CNetworkPostprocSetup::DissolveDiffPairs()
{
    ComplexVector* target = Impeds ? Impeds.get() : DefaultImpeds.get();
    if (target)
    {
        // Without port impedances the pair entries keep their values.
        BK_ASSERT_MSG(PortImpeds != nullptr, "PortImpeds");
        if (PortImpeds)
            for (const auto& pair : DiffPairs)
                for (int i : {pair->m_PosTerminalIndex, pair->m_NegTerminalIndex})
                    if (i >= 0 && i < target->dim() && i < PortImpeds->dim())
                        (*target)[i] = (*PortImpeds)[i];
    }
    DiffPairs.clear();
}

void CNetworkPostprocSetup::ReorderEntries(const std::vector<int>& portOrder,
                                           const std::vector<int>& entryOrder)
{
    const bool valid = ValidOrder(portOrder, NumPorts) && ValidOrder(entryOrder, mMatrixSize);
    BK_ASSERT_MSG(valid, "valid port and entry orders");
    if (!valid)
        return;
    const int n = mMatrixSize;
    PermuteTNT(PortImpeds, entryOrder, n);
    PermuteTNT(DefaultImpeds, entryOrder, n);
    PermuteTNT(Impeds, entryOrder, n);
    PermuteTNT(DefaultDists, entryOrder, n);
    Permute(Modes, portOrder, NumPorts);
    if (HasPortsToCalibrate())
    {
        Permute(CalibratePorts, portOrder, NumPorts);
        Permute(PortLengths, portOrder, NumPorts);
        Permute(PortWidths, portOrder, NumPorts);
    }
    Permute(DoPortRenorm, entryOrder, n);
    Permute(PortCharImpeds, entryOrder, n);
    auto newIndex = [&](int old)
    {
        for (int k = 0; k < n; ++k)
            if (entryOrder[static_cast<size_t>(k)] == old)
                return k;
        return old;
    };
    for (auto& pair : DiffPairs)
    {
        pair->m_PosTerminalIndex = newIndex(pair->m_PosTerminalIndex);
        pair->m_NegTerminalIndex = newIndex(pair->m_NegTerminalIndex);
    }
}
