// Block exchange of a driven setup: its keys, the matrix convergence, the integral-equation
// link, the derivatives and the sweeps.

#include "designdata/setups/CDrivenSetup.h"

#include "basekit/io/DataExchange.h"
#include "basekit/value/ValueExchange.h"
#include "designdata/setups/CQuexSolveSetupMgr.h"
#include "designdata/sweeps/CDrivenSweep.h"
#include "designdata/sweeps/CFrequencySweep.h"

#include <algorithm>
#include <memory>
#include <string>
#include <unordered_map>

namespace
{
const char* const kOriginKeys[6] = {"ZephLinkOriginX",   "ZephLinkOriginY",     "ZephLinkOriginZ",
                                    "ZephLinkOriginPhi", "ZephLinkOriginTheta", "ZephLinkOriginPsi"};
} // namespace

CDrivenSetup::ConvergenceKeys CDrivenSetup::ExchangeConvergenceKeys(const io::CBlock& block, bool reading)
{
    if (reading)
    {
        m_ReadPortKeys = block.FindValue("PortsOnly") != nullptr;
        m_ReadDeltaS = block.FindValue("MaxDeltaS") != nullptr;
        block.ResetFound();
    }
    ConvergenceKeys keys;
    keys.portKeys = HasPorts() || m_ReadPortKeys;
    keys.deltaS = keys.portKeys || IsFssIncidentWaveSetup() || m_ReadDeltaS;
    return keys;
}

int CDrivenSetup::ExchangeSweeps(io::CBlock& block, bool reading)
{
    ClearReadStatus();
    if (reading)
    {
        io::CBlock* sweeps = block.FindBlock("Sweeps");
        if (!sweeps)
        {
            block.ResetFound();
            return io::kNotMade;
        }
        m_Sweeps.ResetNextUniqueID(*sweeps);
        return ReadSweeps(*sweeps);
    }
    io::CBlock sweeps("Sweeps");
    m_Sweeps.WriteNextUniqueID(sweeps);
    if (!WriteSweeps(sweeps))
    {
        return io::kBadValue;
    }
    block.AddBlock(std::move(sweeps));
    return io::kNoError;
}

int CDrivenSetup::ReadSweeps(io::CBlock& sweepsBlock)
{
    io::CReadError answer;
    // Sweeps of the setup before this read, by lower-case name: a block naming one updates it.
    std::unordered_map<std::string, CSolutionSweep*> before;
    for (CSolutionSweep* sweep : m_Sweeps.GetSweeps())
    {
        AString lower = sweep->GetName();
        before.emplace(std::string(lower.MakeLower()), sweep);
    }
    CSweepsContainer::UniqueNamer names(m_Sweeps);
    for (io::CBlock_item& item : sweepsBlock)
    {
        io::CBlock* sub = item.AsBlock();
        if (!sub)
        {
            continue;
        }
        AString solver; // old key, not used
        io::DoDataExchange(*sub, true, "Solver", solver);
        std::unique_ptr<CSolutionSweep> sweep(CreateSweep(AString()));
        sweep->SetName(sub->GetName());
        // A sweep whose values do not all read is kept: validation names what it could not take.
        answer += sweep->DoDataExchange(*sub, true);
        AString lower = sub->GetName();
        if (auto it = before.find(std::string(lower.MakeLower())); it != before.end())
        {
            it->second->CopyFrom(sweep.get());
            continue;
        }
        sweep->SetName(names.Take(sub->GetName()));
        AddSweep(sweep.release());
    }
    return answer;
}

bool CDrivenSetup::WriteSweeps(io::CBlock& sweepsBlock) const
{
    for (CSolutionSweep* sweep : m_Sweeps.GetSweeps())
    {
        io::CBlock sub(sweep->GetName());
        sweep->SetIsInScripting(IsInScripting());
        const io::ReadError written = sweep->DoDataExchange(sub, false);
        sweepsBlock.AddBlock(std::move(sub));
        if (written < 0)
        {
            return false;
        }
    }
    return true;
}

// --- block exchange ----------------------------------------------------------------------------

io::ReadError CDrivenSetup::DoDataExchange(io::CBlock& block, bool reading)
{
    ClearReadStatus();
    io::CReadError result;
    auto finish = [&]()
    {
        ClearReadStatus();
        RecordError(result);
        return result.Get();
    };

    // Platform keys.
    const io::ReadError platform = CSolveSetup::DoDataExchange(block, reading);
    result += platform;
    if (platform < 0)
    {
        return finish();
    }
    // Frequency and the convergence targets of the design.
    result += io::DoDataExchange(block, reading, "Frequency", m_Frequency);
    const ConvergenceKeys keys = ExchangeConvergenceKeys(block, reading);
    const bool ports = keys.portKeys;
    if (keys.deltaS)
    {
        if (ports)
        {
            result += io::DoDataExchange(block, reading, "PortsOnly", m_PortsOnly);
        }
        result += io::DoDataExchange(block, reading, "MaxDeltaS", m_MaxDeltaS);
        bool useMatrixConv = m_UseMatrixConv;
        result += io::DoDataExchange(block, reading, "UseMatrixConv", useMatrixConv);
        SetUseMatrixConv(useMatrixConv);
        if (m_UseMatrixConv)
        {
            ExchangeMatrixConv(block, reading, result);
        }
    }
    else
    {
        result += io::DoDataExchange(block, reading, "MaxDeltaE", m_MaxDeltaE);
    }
    // Adaptive group.
    const io::ReadError adaptive = ExchangeAdaptiveGroup(block, reading);
    result += adaptive;
    if (adaptive < 0)
    {
        return finish();
    }
    // A ports-only setup makes no adaptive pass: an older block's pass count is converted once
    // on reading. Writing never changes the setup.
    if (reading && m_PortsOnly)
    {
        m_MaximumPasses = 0;
    }
    // EM and product groups.
    ClearReadStatus();
    result += ExchangeEMGroup(block, reading);
    const io::ReadError product = ExchangeQuexGroup(block, reading);
    result += product;
    if (product < 0)
    {
        return finish();
    }
    // Port options.
    if (ports)
    {
        result += io::DoDataExchange(block, reading, "PortAccuracy", m_PortAccuracy);
        const io::ReadError abc = io::DoDataExchange(block, reading, "UseABCOnPort", m_UseABCOnPort);
        if (!reading)
        {
            result += abc;
        }
        result += io::DoDataExchange(block, reading, "SetPortMinMaxTri", m_SetPortMinMaxTri);
        if (m_SetPortMinMaxTri || !IsInScripting())
        {
            result += io::DoDataExchange(block, reading, "PortMinTri", m_PortMinTri);
            result += io::DoDataExchange(block, reading, "PortMaxTri", m_PortMaxTri);
        }
    }
    // Solver domains and field saving.
    const io::ReadError domains =
        io::DoDataExchange(block, reading, "EnableSolverDomains", m_EnableSolverDomains);
    if (!reading)
    {
        result += domains;
    }
    io::DoDataExchange(block, reading, "SaveRadFieldsOnly", m_SaveRadFieldsOnly);
    io::DoDataExchange(block, reading, "SaveAnyFields", m_SaveAnyFields);
    // Old thermal feedback switch: read only; an absent old key is no error. The design
    // settings it used to switch on are not reachable from the setup yet.
    if (reading)
    {
        bool thermalFeedback = false;
        const io::ReadError thermal = io::DoDataExchange(block, true, "ThermalFeedback", thermalFeedback);
        if (thermal != io::kMissing)
        {
            result += thermal;
        }
    }
    // Integral-equation link, output-variable expressions, derivatives, import refinement.
    ExchangeZephLink(block, reading, result);
    result.AddFailure(m_ExpressionCache.Exchange(block, reading, IsInScripting(), GetScriptHelper()));
    ExchangeDerivatives(block, reading);
    io::DoDataExchange(block, reading, "NoAdditionalRefinementOnImport", m_NoAdditionalRefinementOnImport);
    block.ResetFound();
    // Scripting stops before the sweeps; then the sweeps.
    if (IsInScripting())
    {
        return finish();
    }
    // A sweep that does not read stays in the list (validation reports it); the keys after
    // the sweeps are read all the same.
    const int sweeps = ExchangeSweeps(block, reading);
    if (sweeps < 0)
    {
        result += sweeps;
    }
    // Derivatives of the last pass only.
    const io::ReadError lastPass =
        io::DoDataExchange(block, reading, "DerivativesOnlyForLastPass", m_DerivativesOnlyForLastPass);
    if (!reading)
    {
        result += lastPass;
    }
    block.ResetFound();
    return finish();
}

void CDrivenSetup::ExchangeMatrixConv(io::CBlock& block, bool reading, io::CReadError& result)
{
    CMatrixConvData& data = *m_pMatrixConvData;
    data.SetIsInScripting(IsInScripting());
    if (reading)
    {
        io::CBlock* sub = block.FindBlock(data.GetItemName());
        if (!sub)
        {
            sub = block.FindBlock("InterpolationBasisConvergence");
        }
        block.ResetFound();
        result += sub ? data.DoDataExchange(*sub, true) : io::kMissing;
    }
    else
    {
        io::CBlock sub(data.GetItemName());
        result += data.DoDataExchange(sub, false);
        block.AddBlock(std::move(sub));
    }
    data.SetIsInScripting(false);
}

void CDrivenSetup::ExchangeZephLink(io::CBlock& block, bool reading, io::CReadError& result)
{
    io::CBlock written("ZephLink");
    io::CBlock* sub = &written;
    if (reading)
    {
        sub = block.FindBlock("ZephLink");
        block.ResetFound();
        m_ZephLink = sub != nullptr;
    }
    if (!m_ZephLink)
    {
        return;
    }
    result += m_ZephLinkDataLink.DoDataExchange(*sub, reading, nullptr, IsInScripting());
    for (int i = 0; i < 6; ++i)
    {
        result += io::DoDataExchange(*sub, reading, kOriginKeys[i], m_ZephLinkOrigin[i]);
    }
    result += io::DoDataExchange(*sub, reading, "TwoWayLinkConvDeltaForQuex", m_TwoWayLinkConvDeltaForQuex);
    result += io::DoDataExchange(*sub, reading, "TwoWayLinkConvDeltaForZeph", m_TwoWayLinkConvDeltaForZeph);
    result += io::DoDataExchange(*sub, reading, "TwoWayLinkMaxNumIterations", m_TwoWayLinkMaxNumIterations);
    if (!reading)
    {
        block.AddBlock(std::move(written));
    }
}

void CDrivenSetup::ExchangeDerivatives(io::CBlock& block, bool reading)
{
    if (reading)
    {
        m_VariablesForDerivatives.clear();
        m_VariableFlagsForDerivatives.clear();
        if (const io::CBlock_func* names = block.FindFunc("VariablesForDerivatives"))
        {
            names->QueryUnamedValues(m_VariablesForDerivatives);
        }
        if (const io::CBlock_func* flags = block.FindFunc("VariableFlagsForDerivatives"))
        {
            flags->QueryUnamedValues(m_VariableFlagsForDerivatives);
        }
        block.ResetFound();
        return;
    }
    if (m_VariablesForDerivatives.empty())
    {
        return;
    }
    io::CBlock_func& names = block.AddFunc("VariablesForDerivatives");
    for (const AString& name : m_VariablesForDerivatives)
    {
        names.AddValue(name);
    }
    if (!m_VariableFlagsForDerivatives.empty())
    {
        io::CBlock_func& flags = block.AddFunc("VariableFlagsForDerivatives");
        for (int flag : m_VariableFlagsForDerivatives)
        {
            flags.AddValue(flag);
        }
    }
}
