// qxsimdata: runs the design-reading road of a solve on design files.
//
//   qxsimdata [--check] [--out DIR [--overwrite]] FILE...
//
// For each FILE (a design-data block holding "SimData" and the manager blocks beside it):
// reads the simulation data, builds the design managers from their blocks in the order a
// solve does, validates them (every message printed with its text, its numbers in brackets),
// prints the values each sweep will solve and writes the design back through the managers
// (to DIR/<file name>, or nowhere). With --check the written text must equal the file's text.
// Each design ends with a summary: "ready to solve" or "N errors, M warnings".
//
// Writing to DIR goes to a temporary file in DIR that is renamed into place only after the
// check passed; a target that is one of the input files is refused unless --overwrite is given.
//
// Exit status (the worst over all files): 0 every file read and is ready to solve (warnings
// allowed); 3 validation found errors; 1 a file could not be read, was malformed, held a value
// that could not be read, did not round-trip or could not be written; 2 bad usage.

#include "basekit/io/CBlock.h"
#include "basekit/msg/MessageLib.h"
#include "basekit/msg/MessageManager.h"
#include "basekit/msg/RecordingMessageManager.h"
#include "designdata/design/CSimDataSession.h"
#include "designdata/design/SolutionTypes.h"
#include "designdata/setups/CDrivenSetup.h"
#include "designdata/sweeps/CSolutionSweep.h"

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <optional>
#include <sstream>
#include <system_error>
#include <vector>

namespace
{
enum ExitStatus : int
{
    kReady = 0,
    kFileFailed = 1,
    kBadUsage = 2,
    kValidationErrors = 3,
};

// The worse of two statuses: a failed file outranks validation errors.
int Worse(int a, int b)
{
    auto rank = [](int s) {
        return s == kFileFailed ? 3 : s == kValidationErrors ? 2 : s == kBadUsage ? 4 : 0;
    };
    return rank(b) > rank(a) ? b : a;
}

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

const char* ReadResultText(io::ReadError r)
{
    switch (r)
    {
    case io::kNoError:
        return "";
    case io::kNotMade:
        return " (an item was not made)";
    case io::kMissing:
        return " (keys missing)";
    case io::kBadEnum:
        return " (a name is not one of the known names)";
    default:
        return " (a value cannot be read)";
    }
}

void PrintSweeps(CSimDataSession& session)
{
    for (const CSolveSetup* setup : session.GetSetupMgr().GetSetups())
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
}

// Writes text to target through a temporary file in the same folder, renamed into place.
bool WriteThroughTemporary(const std::filesystem::path& target, const std::string& text, std::string& error)
{
    std::filesystem::path temp = target;
    temp += ".qxsimdata-tmp";
    {
        std::ofstream file(temp, std::ios::binary | std::ios::trunc);
        file << text;
        file.flush();
        if (!file)
        {
            error = "cannot write " + temp.string();
            std::error_code ignored;
            std::filesystem::remove(temp, ignored);
            return false;
        }
    }
    std::error_code ec;
    std::filesystem::rename(temp, target, ec);
    if (ec)
    {
        error = "cannot rename " + temp.string() + " to " + target.string() + ": " + ec.message();
        std::filesystem::remove(temp, ec);
        return false;
    }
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
        return kFileFailed;
    }
    io::CBlock design;
    AString parseError;
    if (!io::CBlock::FromText(text, design, &parseError))
    {
        std::cerr << label << ": malformed design block: " << parseError << "\n";
        return kFileFailed;
    }
    if (!design.FindBlock("SimData"))
    {
        std::cerr << label << ": no \"SimData\" block in '" << design.GetName() << "'\n";
        return kFileFailed;
    }

    RecordingMessageManager messages;
    MessageManagerScope scope(messages);
    CSimDataSession session;
    const io::ReadError readResult = session.Read(design);
    std::cout << "== " << label << "\n";
    std::cout << "SimData read: " << static_cast<int>(session.GetSimDataResult())
              << ReadResultText(session.GetSimDataResult()) << "\n";
    std::cout << "managers read: " << static_cast<int>(session.GetManagersResult())
              << ReadResultText(session.GetManagersResult()) << "\n";
    const int solutionType = session.GetDesignDataMgr().GetSolutionType();
    std::cout << "solution type: "
              << CQuexDesignDataMgr::GetSolutionTypeNames().at(static_cast<size_t>(
                     std::clamp(solutionType, solutiontype::kDrivenModal, solutiontype::kTransient)))
              << "\n";
    std::cout << "materials: " << session.GetMaterialMgr().GetNumMaterials()
              << ", boundaries: " << session.GetBoundaryMgr().GetBoundaryCount()
              << " (kept as read: " << session.GetBoundaryMgr().GetNumKeptBoundaryBlocks() << ")"
              << ", setups: " << session.GetSetupMgr().GetNumSetups() << "\n";
    std::cout << "geometry: " << session.GetGeometryBoxCount() << " boxes\n";
    for (const AString& e : session.GetGeometryErrors())
    {
        std::cout << "geometry: " << e << "\n";
    }

    const bool valid = session.Validate();
    int errors = 0;
    int warnings = 0;
    const MessageLib& lib = MessageLib::Default();
    for (const OrvaneMessage& m : messages.Messages())
    {
        errors += m.GetSeverity() == kErrorMessage ? 1 : 0;
        warnings += m.GetSeverity() == kWarningMessage ? 1 : 0;
        std::cout << GetSeverityName(m.GetSeverity()) << ": " << m.GetFormattedMessageText(&lib) << " ["
                  << m.GetGroup() << ", " << m.GetTextId() << ", " << m.GetMessageId() << "]\n";
    }
    PrintSweeps(session);

    int status = kReady;
    if (readResult < 0)
    {
        // A value that could not be read was dropped: the design is not what the file says.
        status = kFileFailed;
    }
    if (errors > 0 || !valid)
    {
        // A check that failed with information only (the transient termination checks) fails
        // validation all the same.
        status = Worse(status, kValidationErrors);
        std::cout << "summary: " << errors << (errors == 1 ? " error, " : " errors, ") << warnings
                  << (warnings == 1 ? " warning" : " warnings") << (errors == 0 ? ", validation failed" : "")
                  << "\n";
    }
    else if (status == kFileFailed)
    {
        std::cout << "summary: read failed, " << warnings << (warnings == 1 ? " warning" : " warnings")
                  << "\n";
    }
    else
    {
        std::cout << "summary: ready to solve"
                  << (warnings ? AString::Fmt(", %d warnings", warnings) : AString()) << "\n";
    }

    const AString out = session.Write().ToText();
    if (check)
    {
        if (out != text)
        {
            std::cerr << label << ": the blocks written back through the managers differ from the file\n";
            return kFileFailed;
        }
        std::cout << "round trip: identical\n";
    }
    if (outDir)
    {
        if (!WriteThroughTemporary(*outDir / path.filename(), out, error))
        {
            std::cerr << label << ": " << error << "\n";
            return kFileFailed;
        }
    }
    return status;
}

void Usage()
{
    std::cerr << "usage: qxsimdata [--check] [--out DIR [--overwrite]] FILE...\n";
}
} // namespace

int main(int argc, char** argv)
{
    bool check = false;
    bool overwrite = false;
    std::optional<std::filesystem::path> outDir;
    std::vector<std::filesystem::path> files;
    for (int i = 1; i < argc; ++i)
    {
        const std::string arg = argv[i];
        if (arg == "--check")
        {
            check = true;
        }
        else if (arg == "--overwrite")
        {
            overwrite = true;
        }
        else if (arg == "--out" && i + 1 < argc)
        {
            outDir = argv[++i];
        }
        else if (arg == "--")
        {
            for (++i; i < argc; ++i)
            {
                files.emplace_back(argv[i]);
            }
        }
        else if (!arg.empty() && arg[0] == '-')
        {
            Usage();
            return kBadUsage;
        }
        else
        {
            files.emplace_back(arg);
        }
    }
    if (files.empty() || (overwrite && !outDir))
    {
        Usage();
        return kBadUsage;
    }
    if (outDir)
    {
        std::error_code ec;
        if (!std::filesystem::is_directory(*outDir, ec))
        {
            std::cerr << "qxsimdata: --out " << outDir->string() << " is not a folder\n";
            return kBadUsage;
        }
        // A target that is one of the inputs (the same file, whatever the path) is refused
        // before anything is read or written, unless asked for.
        for (const auto& f : files)
        {
            const std::filesystem::path target = *outDir / f.filename();
            for (const auto& input : files)
            {
                if (!overwrite && std::filesystem::exists(target, ec) &&
                    std::filesystem::equivalent(target, input, ec))
                {
                    std::cerr << "qxsimdata: " << target.string()
                              << " is an input file; give --overwrite to replace it\n";
                    return kBadUsage;
                }
            }
        }
    }
    int status = kReady;
    for (const auto& f : files)
    {
        status = Worse(status, RunFile(f, check, outDir ? &*outDir : nullptr));
    }
    return status;
}
