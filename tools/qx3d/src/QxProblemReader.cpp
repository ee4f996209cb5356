#include "qx3d/QxProblemReader.h"

#include "basekit/io/CBlock.h"

#include <filesystem>
#include <fstream>
#include <sstream>

namespace qx3d
{
namespace
{
QxStatus Bad(const std::string& text)
{
    return QxStatus::Error(QxStatusCode::kBadInput, "problem file: " + text);
}

bool ReadTriple(const io::CBlock_func& f, const char* name, std::array<double, 3>& out)
{
    const io::CBlock_func* v = f.FindFunc(name);
    if (!v)
        return true;
    std::vector<double> values;
    if (v->QueryUnamedValues(values) != 3 || v->Size() != 3)
        return false;
    for (double x : values)
        if (!std::isfinite(x))
            return false;
    out = {values[0], values[1], values[2]};
    return true;
}

bool ReadNumber(const io::CBlock_func& f, const char* name, double& out)
{
    if (!f.FindItem(name))
        return true;
    return f.Query(name, out) && std::isfinite(out);
}

std::string FirstName(const io::CBlock_func& f)
{
    AString name;
    if (!f.QueryUnamedValue(0, name))
        return {};
    return std::string(name.c_str());
}

QxStatus ReadMaterial(const io::CBlock_func& f, QxProblem& p)
{
    const std::string body = FirstName(f);
    if (body.empty())
        return Bad("a Material needs the body name first");
    QxMaterial m;
    std::array<double, 3> re{1, 1, 1}, im{0, 0, 0}, mre{1, 1, 1}, mim{0, 0, 0};
    if (!ReadTriple(f, "Epsr", re) || !ReadTriple(f, "EpsrImag", im) || !ReadTriple(f, "Mur", mre) ||
        !ReadTriple(f, "MurImag", mim))
        return Bad("material \"" + body + "\": Epsr, EpsrImag, Mur and MurImag need three numbers");
    for (size_t d = 0; d < 3; ++d)
    {
        m.epsr[d] = {re[d], im[d]};
        m.mur[d] = {mre[d], mim[d]};
    }
    if (!ReadNumber(f, "Conductivity", m.conductivity) ||
        !ReadNumber(f, "LossTangent", m.dielectricLossTangent) ||
        !ReadNumber(f, "MagneticLossTangent", m.magneticLossTangent) || m.conductivity < 0.0)
        return Bad("material \"" + body +
                   "\": Conductivity, LossTangent and MagneticLossTangent need numbers "
                   "(conductivity not negative)");
    if (!p.materials.emplace(body, m).second)
        return Bad("material of body \"" + body + "\" given twice");
    return QxStatus::Success();
}

QxStatus ReadBoundary(const io::CBlock_func& f, QxProblem& p)
{
    QxBoundary b;
    b.group = FirstName(f);
    if (b.group.empty())
        return Bad("a Boundary needs the face group name first");
    AString kind;
    if (!f.Query("Kind", kind))
        return Bad("boundary \"" + b.group + "\" has no Kind");
    static const std::map<std::string, QxBoundaryKind> kinds{
        {"PerfectE", QxBoundaryKind::kPerfectE},
        {"PerfectH", QxBoundaryKind::kPerfectH},
        {"FiniteConductivity", QxBoundaryKind::kFiniteConductivity},
        {"Impedance", QxBoundaryKind::kImpedance},
        {"Radiation", QxBoundaryKind::kRadiation},
        {"SymmetryE", QxBoundaryKind::kSymmetryE},
        {"SymmetryH", QxBoundaryKind::kSymmetryH}};
    auto it = kinds.find(std::string(kind.c_str()));
    if (it == kinds.end())
        return Bad("boundary \"" + b.group + "\": unknown Kind '" + std::string(kind.c_str()) + "'");
    b.kind = it->second;
    double r = 0.0, x = 0.0;
    if (!ReadNumber(f, "Conductivity", b.conductivity) || !ReadNumber(f, "Permeability", b.permeability) ||
        !ReadNumber(f, "Resistance", r) || !ReadNumber(f, "Reactance", x))
        return Bad("boundary \"" + b.group +
                   "\": Conductivity, Permeability, Resistance and Reactance need numbers");
    b.impedance = {r, x};
    p.boundaries.push_back(b);
    return QxStatus::Success();
}

QxStatus ReadPort(const io::CBlock_func& f, QxProblem& p)
{
    QxLumpedPort port;
    port.name = FirstName(f);
    if (port.name.empty())
        return Bad("a Port needs its name first");
    AString face;
    if (!f.Query("Face", face))
        return Bad("port \"" + port.name + "\" has no Face");
    port.group = face.c_str();
    if (!f.FindFunc("Start") || !f.FindFunc("End") || !ReadTriple(f, "Start", port.lineStart) ||
        !ReadTriple(f, "End", port.lineEnd))
        return Bad("port \"" + port.name + "\": Start and End need three coordinates");
    double r = 50.0, x = 0.0;
    if (!ReadNumber(f, "Resistance", r) || !ReadNumber(f, "Reactance", x))
        return Bad("port \"" + port.name + "\": Resistance and Reactance need numbers");
    port.impedance = {r, x};
    AString shape;
    if (f.FindItem("Shape"))
    {
        if (!f.Query("Shape", shape) || (shape != "Rectangular" && shape != "Coaxial"))
            return Bad("port \"" + port.name + "\": Shape must be 'Rectangular' or 'Coaxial'");
        port.shape = shape == "Coaxial" ? QxPortShape::kCoaxial : QxPortShape::kRectangular;
    }
    p.ports.push_back(port);
    return QxStatus::Success();
}
QxStatus ReadWavePort(const io::CBlock_func& f, QxProblem& p)
{
    QxWavePort port;
    port.name = FirstName(f);
    if (port.name.empty())
        return Bad("a WavePort needs its name first");
    AString face;
    if (!f.Query("Face", face))
        return Bad("wave port \"" + port.name + "\" has no Face");
    port.group = face.c_str();
    if (!f.FindFunc("Start") || !f.FindFunc("End") || !ReadTriple(f, "Start", port.lineStart) ||
        !ReadTriple(f, "End", port.lineEnd))
        return Bad("wave port \"" + port.name + "\": Start and End need three coordinates");
    if (f.FindItem("Modes"))
    {
        int modes = 0;
        if (!f.Query("Modes", modes) || modes < 1 || modes > 1000)
            return Bad("wave port \"" + port.name + "\": Modes must be a whole number from 1 to 1000");
        port.modes = modes;
    }
    p.wavePorts.push_back(port);
    return QxStatus::Success();
}
} // namespace

QxStatus ReadProblemText(const std::string& text, const std::string& folder, QxProblem& problem,
                         std::string& meshFile)
{
    problem = QxProblem();
    meshFile.clear();
    io::CBlock block;
    AString err;
    if (!io::CBlock::FromText(text, block, &err))
        return Bad(std::string("not a readable block: ") + err.c_str());
    if (std::string(block.GetName().c_str()) != "QxProblem")
        return Bad("the block is not 'QxProblem'");
    AString mesh;
    if (!block.Query("MeshFile", mesh) || mesh.empty())
        return Bad("MeshFile is missing");
    std::filesystem::path mp(mesh.c_str());
    meshFile = (mp.is_relative() && !folder.empty() ? std::filesystem::path(folder) / mp : mp).string();
    problem.order = QxBasisOrder::kFirst;
    if (block.FindItem("BasisOrder"))
    {
        int order = 0;
        AString text;
        if (block.Query("BasisOrder", order) && (order == 1 || order == 2))
            problem.order = order == 2 ? QxBasisOrder::kSecond : QxBasisOrder::kFirst;
        else if (block.Query("BasisOrder", text) && text == "Mixed")
            problem.order = QxBasisOrder::kMixed;
        else
            return Bad("BasisOrder must be 1, 2 or 'Mixed'");
    }
    for (const io::CBlock_item& item : block)
    {
        if (item.Kind() != io::ItemKind::kFunc)
            continue;
        const auto& f = static_cast<const io::CBlock_func&>(item);
        const std::string name(f.GetName().c_str());
        QxStatus st = name == "Material"   ? ReadMaterial(f, problem)
                      : name == "Boundary" ? ReadBoundary(f, problem)
                      : name == "Port"     ? ReadPort(f, problem)
                      : name == "WavePort" ? ReadWavePort(f, problem)
                                           : Bad("unknown item '" + name + "'");
        if (!st.Ok())
            return st;
    }
    return QxStatus::Success();
}

QxStatus ReadProblemFile(const std::string& path, QxProblem& problem, std::string& meshFile)
{
    std::ifstream in(path, std::ios::binary);
    if (!in)
        return QxStatus::Error(QxStatusCode::kIoError, "cannot open problem file \"" + path + "\"");
    std::ostringstream ss;
    ss << in.rdbuf();
    return ReadProblemText(ss.str(), std::filesystem::path(path).parent_path().string(), problem, meshFile);
}
} // namespace qx3d
