// qxsimdata: runs the design-reading road of a solve on design files.
//
//   qxsimdata [--check] [--out DIR] FILE...
//
// For each FILE (a design-data block holding "SimData" and the manager blocks beside it):
// reads the simulation data, builds the design managers from their blocks in the order a
// solve does, validates them (every message printed with its numbers), prints the values
// each sweep will solve and writes the blocks back (to DIR/<file name>, or nowhere). With
// --check the written text must equal the file's text.
// Exit status: 0 all files read; 1 a file could not be read, was malformed or did not
// round-trip; 2 bad usage. Validation findings are reported but do not fail the run.

#include "basekit/io/CBlock.h"
#include "basekit/material/CMaterialDefinitionMgr.h"
#include "basekit/msg/MessageManager.h"
#include "basekit/msg/RecordingMessageManager.h"
#include "designdata/boundaries/CQuexBoundaryMgr.h"
#include "designdata/design/CQuexDesignDataMgr.h"
#include "designdata/design/CQuexDomainMgr.h"
#include "designdata/design/SimulationData.h"
#include "designdata/design/SolutionTypes.h"
#include "designdata/geometry/CBoxModel.h"
#include "designdata/setups/CDrivenSetup.h"
#include "designdata/setups/CQuexSolveSetupMgr.h"
#include "designdata/sweeps/CSolutionSweep.h"

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <sstream>

namespace
{
// The geometry's block is kept as it came; its "Box" items become the box model the
// boundary records validate against (body n is the n-th box, its faces n*100+1 .. n*100+6 in
// the order x-low, x-high, y-low, y-high, z-low, z-high; a box with one zero size is a sheet
// with the single face n*100+1; see CBoxModel.h).
class StoredGeometry : public ISimDataGeometryManager
{
public:
    io::ReadError ReadManagerBlock(const io::CBlock& block, const VariableValues*,
                                   CDataExchangeContext&) override
    {
        m_Block = block;
        m_Boxes = m_Model.ReadBoxes(block, m_Errors);
        return io::kNoError;
    }
    void WriteManagerBlock(io::CBlock& block, CDataExchangeContext&) const override
    {
        for (const io::CBlock_item& item : m_Block)
        {
            block.Append(item);
        }
    }
    CBoxModel& Model() { return m_Model; }
    int BoxCount() const { return m_Boxes; }
    const std::vector<AString>& Errors() const { return m_Errors; }

private:
    io::CBlock m_Block;
    CBoxModel m_Model;
    int m_Boxes = 0;
    std::vector<AString> m_Errors;
};

constexpr std::uintmax_t kMaxFileSize = 64u << 20;

bool ReadFile(const std::filesystem::path& path, std::string& text, std::string& error)
{
    std::error_code ec;
    const auto size = std::filesystem::file_size(path, ec);
    if (ec)
    {
        error = "cannot read: " + ec.message();
        return false;
    }
    if (size > kMaxFileSize)
    {
        error = "file too large";
        return false;
    }
    std::ifstream in(path, std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    if (!in && !in.eof())
    {
        error = "cannot read";
        return false;
    }
    text = s.str();
    return true;
}

int RunFile(const std::filesystem::path& path, bool check, const std::filesystem::path* outDir)
{
    const std::string label = path.string();
    std::string text;
    std::string error;
    if (!ReadFile(path, text, error))
    {
        std::cerr << label << ": " << error << "\n";
        return 1;
    }
    io::CBlock design;
    AString parseError;
    if (!io::CBlock::FromText(text, design, &parseError))
    {
        std::cerr << label << ": malformed design block: " << parseError << "\n";
        return 1;
    }
    if (!design.FindBlock("SimData"))
    {
        std::cerr << label << ": no \"SimData\" block in '" << design.GetName() << "'\n";
        return 1;
    }

    CQuexSimulationData sim;
    const io::ReadError simResult = sim.ReadDesignData(design);
    std::cout << "== " << label << "\n";
    std::cout << "SimData read: " << static_cast<int>(simResult) << (simResult == 0 ? "" : " (keys missing)")
              << "\n";

    RecordingMessageManager messages;
    MessageManagerScope scope(messages);

    CQuexDesignDataMgr designData;
    StoredGeometry geometry;
    CMaterialDefinitionMgr materials;
    CQuexBoundaryMgr boundaries(&geometry.Model(), &materials);
    boundaries.SetDesignDataMgr(&designData);
    CQuexSolveSetupMgr setups;
    setups.SetDesignDataMgr(&designData);
    setups.SetBoundaryMgr(&boundaries);
    CQuexDomainMgr domains;
    setups.SetDomainMgr(&domains);
    designData.GetQuexDesignSettings().SetContext(nullptr, &boundaries, &materials, &domains);

    SimDataManagers managers;
    managers.designData = &designData;
    managers.geometry = &geometry;
    managers.material = &materials;
    managers.boundary = &boundaries;
    managers.solveSetup = &setups;
    const io::ReadError managersResult = sim.ReadManagerBlocks(nullptr, managers);
    std::cout << "managers read: " << static_cast<int>(managersResult) << "\n";
    std::cout << "geometry: " << geometry.BoxCount() << " boxes\n";
    for (const AString& e : geometry.Errors())
    {
        std::cout << "geometry: " << e << "\n";
    }
    std::cout << "solution type: "
              << CQuexDesignDataMgr::GetSolutionTypeNames().at(static_cast<size_t>(std::clamp(
                     designData.GetSolutionType(), solutiontype::kDrivenModal, solutiontype::kTransient)))
              << "\n";
    std::cout << "materials: " << materials.GetNumMaterials()
              << ", boundaries: " << boundaries.GetBoundaryCount() << ", setups: " << setups.GetNumSetups()
              << "\n";

    const bool boundariesOK = boundaries.ValidateBoundaries(nullptr, nullptr, 0, 100);
    const bool setupsOK = setups.Validate(nullptr, nullptr);
    for (const MessageRecord& record : messages.Records())
    {
        std::cout << "message: " << record << "\n";
    }
    std::cout << "validation: " << (boundariesOK && setupsOK ? "passed" : "failed") << "\n";

    // The boundaries are written back by their records when every boundary of the block has
    // one (kinds without records are kept only as the stored block).
    bool boundariesRoundTrip = true;
    if (const io::CBlock* stored = design.FindBlock("BoundaryManager"))
    {
        const io::CBlock* list = stored->FindBlock("Boundaries");
        size_t count = 0;
        for (const io::CBlock_item& item : list ? *list : io::CBlock())
        {
            count += item.IsBlock() ? 1 : 0;
        }
        if (count > 0 && count == boundaries.GetBoundaryCount())
        {
            io::CBlock written(stored->GetName());
            boundaries.Write(written);
            boundariesRoundTrip = written == *stored;
            std::cout << "boundaries written back: " << (boundariesRoundTrip ? "identical" : "different")
                      << "\n";
            if (!boundariesRoundTrip && std::getenv("QXSIMDATA_SHOW_BOUNDARIES"))
            {
                std::cerr << written.ToText();
            }
        }
        else
        {
            std::cout << "boundaries written back: not checked (" << boundaries.GetBoundaryCount() << " of "
                      << count << " have records)\n";
        }
    }

    for (const CSolveSetup* setup : setups.GetSetups())
    {
        const auto* driven = dynamic_cast<const CDrivenSetup*>(setup);
        if (!driven)
        {
            continue;
        }
        for (const CSolutionSweep* sweep : driven->GetSweepsContainer().GetSweeps())
        {
            FloatValueList values;
            sweep->GetSweepValues(values);
            std::cout << "sweep " << setup->GetName() << ":" << sweep->GetName() << " (" << values.size()
                      << " values):";
            for (const FloatValue& v : values)
            {
                // SI numbers, shown in the sweep's natural unit.
                if (sweep->GetUnitType() == Units::kTime)
                    std::cout << " " << AString::Fmt("%gns", v.GetValue() * 1e9);
                else
                    std::cout << " " << AString::Fmt("%gGHz", v.GetValue() / 1e9);
            }
            std::cout << "\n";
        }
    }

    io::CBlock written(design.GetName());
    sim.WriteDesignData(written);
    const AString out = written.ToText();
    if (outDir)
    {
        const std::filesystem::path target = *outDir / path.filename();
        std::ofstream file(target, std::ios::binary);
        file << out;
        if (!file)
        {
            std::cerr << label << ": cannot write " << target.string() << "\n";
            return 1;
        }
    }
    if (check)
    {
        if (!boundariesRoundTrip)
        {
            std::cerr << label << ": the boundaries written back by their records differ from the file\n";
            return 1;
        }
        if (out != text)
        {
            std::cerr << label << ": the blocks written back differ from the file\n";
            return 1;
        }
        std::cout << "round trip: identical\n";
    }
    return 0;
}
} // namespace

int main(int argc, char** argv)
{
    bool check = false;
    std::optional<std::filesystem::path> outDir;
    std::vector<std::filesystem::path> files;
    for (int i = 1; i < argc; ++i)
    {
        const std::string arg = argv[i];
        if (arg == "--check")
        {
            check = true;
        }
        else if (arg == "--out" && i + 1 < argc)
        {
            outDir = argv[++i];
        }
        else if (!arg.empty() && arg[0] == '-')
        {
            std::cerr << "usage: qxsimdata [--check] [--out DIR] FILE...\n";
            return 2;
        }
        else
        {
            files.emplace_back(arg);
        }
    }
    if (files.empty())
    {
        std::cerr << "usage: qxsimdata [--check] [--out DIR] FILE...\n";
        return 2;
    }
    int status = 0;
    for (const auto& f : files)
    {
        status |= RunFile(f, check, outDir ? &*outDir : nullptr);
    }
    return status;
}
