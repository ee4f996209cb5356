#include "qx3d/QxMemoryLimits.h"

#include <fstream>
#include <sstream>

namespace qx3d
{
QxStatus QxMemoryLimits::Read(const std::string& path, QxMemoryLimits& out)
{
    out = QxMemoryLimits();
    std::ifstream in(path);
    if (!in)
        return QxStatus::Success();
    std::string line;
    int lineNo = 0;
    while (std::getline(in, line))
    {
        ++lineNo;
        std::istringstream ls(line);
        std::string section, key;
        if (!(ls >> section >> key) || section != "DIRECT_SOLVER")
            continue;
        if (key != "MemLimitSoft" && key != "MemLimitHard")
            continue;
        double value = 0.0;
        std::string rest;
        if (!(ls >> value) || (ls >> rest) || value < 0.0)
            return QxStatus::Error(QxStatusCode::kBadInput, "\"" + path + "\" line " +
                                                                std::to_string(lineNo) + ": \"" + key +
                                                                "\" needs one non-negative number");
        (key == "MemLimitSoft" ? out.softKBytes : out.hardKBytes) = value;
    }
    return QxStatus::Success();
}

QxStatus QxMemoryLimits::Check(double estimateKBytes, std::string& warning) const
{
    warning.clear();
    if (hardKBytes > 0.0 && estimateKBytes > hardKBytes)
        return QxStatus::Error(QxStatusCode::kMemoryLimit,
                               "the direct solver needs about " +
                                   std::to_string(static_cast<long long>(estimateKBytes)) +
                                   " kB, more than the hard limit MemLimitHard of " +
                                   std::to_string(static_cast<long long>(hardKBytes)) + " kB");
    if (softKBytes > 0.0 && estimateKBytes > softKBytes)
        warning = "the direct solver needs about " + std::to_string(static_cast<long long>(estimateKBytes)) +
                  " kB, more than the soft limit MemLimitSoft of " +
                  std::to_string(static_cast<long long>(softKBytes)) + " kB";
    return QxStatus::Success();
}
} // namespace qx3d
