#include "olwen/OlwenSetup.h"

#include <cctype>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <set>
#include <sstream>

namespace olwen
{
namespace
{
OlwenStatus Bad(const std::string& text)
{
    return OlwenStatus::Error(OlwenCode::kBadInput, text);
}
} // namespace

OlwenStatus COlwenSetup::Read(const std::string& dir, const std::string& name)
{
    directory = dir;
    setup = name;
    const std::string gid = (std::filesystem::path(dir) / (name + ".gid")).string();
    std::ifstream in(gid);
    if (!in)
        return Bad("cannot read the geometry identifiers \"" + gid + "\"");
    std::ostringstream gidText, satText;
    gidText << in.rdbuf();
    // The problem file is optional; only its refinement settings are read.
    std::ifstream sat((std::filesystem::path(dir) / (name + ".sat")).string());
    if (sat)
        satText << sat.rdbuf();
    return ReadText(gidText.str(), satText.str(), gid);
}

OlwenStatus COlwenSetup::ReadText(const std::string& gidText, const std::string& satText,
                                  const std::string& source)
{
    const std::string& gid = source;
    geometryPath = (std::filesystem::path(directory) / (setup + ".brep")).string();
    geometryOrder = 1;
    curvatureSegments = 16;
    initialSize = 0.0;
    refinePercent = 30.0;
    maxTetIncrease = 0;
    problemPath.clear();
    frequency = 0.0;
    bodies.clear();
    faces.clear();
    std::istringstream in(gidText);
    std::string line;
    int number = 0;
    std::set<int> bodyIds, faceIds;
    while (std::getline(in, line))
    {
        ++number;
        std::istringstream ls(line);
        std::string key;
        if (!(ls >> key) || key[0] == '#')
            continue;
        auto fail = [&](const std::string& why)
        { return Bad(gid + ", line " + std::to_string(number) + ": " + why); };
        if (key == "geometry")
        {
            std::string file;
            if (!(ls >> file))
                return fail("\"geometry\" needs a file name");
            geometryPath = std::filesystem::path(file).is_absolute()
                               ? file
                               : (std::filesystem::path(directory) / file).string();
        }
        else if (key == "problem")
        {
            std::string file;
            if (!(ls >> file))
                return fail("\"problem\" needs a file name");
            problemPath = std::filesystem::path(file).is_absolute()
                              ? file
                              : (std::filesystem::path(directory) / file).string();
        }
        else if (key == "frequency")
        {
            if (!(ls >> frequency) || !(frequency > 0.0) || !std::isfinite(frequency))
                return fail("\"frequency\" is a frequency above 0 (Hz)");
        }
        else if (key == "order")
        {
            if (!(ls >> geometryOrder) || (geometryOrder != 1 && geometryOrder != 2))
                return fail("\"order\" is 1 or 2");
        }
        else if (key == "curvature_segments")
        {
            if (!(ls >> curvatureSegments) || curvatureSegments < 3 || curvatureSegments > 1000)
                return fail("\"curvature_segments\" is a whole number from 3 to 1000");
        }
        else if (key == "initial_size")
        {
            if (!(ls >> initialSize) || !(initialSize > 0.0) || !std::isfinite(initialSize))
                return fail("\"initial_size\" is a length above 0");
        }
        else if (key == "body" || key == "face")
        {
            OlwenEntity e;
            if (!(ls >> e.index >> e.id) || e.index < 1 || e.id < 1)
                return fail("\"" + key + "\" needs an index and an identifier, both above 0");
            std::getline(ls >> std::ws, e.name);
            while (!e.name.empty() && std::isspace(static_cast<unsigned char>(e.name.back())))
                e.name.pop_back();
            if (e.name.empty())
                e.name = (key == "body" ? "Body" : "Face") + std::to_string(e.id);
            if (!(key == "body" ? bodyIds : faceIds).insert(e.id).second)
                return fail("identifier " + std::to_string(e.id) + " is given twice");
            (key == "body" ? bodies : faces).push_back(e);
        }
        else
            return fail("unknown entry \"" + key + "\"");
    }
    if (bodies.empty())
        return Bad(gid + ": no body is listed");

    std::istringstream sat(satText);
    while (std::getline(sat, line))
    {
        std::istringstream ls(line);
        std::string key;
        ls >> key;
        if (key == "adapt_percen")
        {
            double accuracy = 0.0, p = 0.0;
            if (ls >> accuracy >> p && p > 0.0 && std::isfinite(p))
                refinePercent = std::min(6.0 * p, 100.0);
        }
        else if (key == "tet_adapt_limit")
        {
            long n = 0;
            if (ls >> n && n > 0)
                maxTetIncrease = n;
        }
    }
    return OlwenStatus::Success();
}

const OlwenEntity* COlwenSetup::BodyById(int id) const
{
    for (const auto& b : bodies)
        if (b.id == id)
            return &b;
    return nullptr;
}

const OlwenEntity* COlwenSetup::FaceById(int id) const
{
    for (const auto& f : faces)
        if (f.id == id)
            return &f;
    return nullptr;
}

const OlwenEntity* COlwenSetup::BodyByName(const std::string& name) const
{
    for (const auto& b : bodies)
        if (b.name == name)
            return &b;
    return nullptr;
}
} // namespace olwen
