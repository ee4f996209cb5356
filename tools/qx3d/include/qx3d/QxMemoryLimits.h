#pragma once
// Memory limits of the direct solver from "prefs.ini": lines "DIRECT_SOLVER MemLimitSoft <kB>"
// and "DIRECT_SOLVER MemLimitHard <kB>"; 0 (or a missing line) means no limit.

#include "qx3d/QxTypes.h"

#include <string>

namespace qx3d
{
struct QxMemoryLimits
{
    double softKBytes = 0.0;
    double hardKBytes = 0.0;

    // A missing file gives no limits; a malformed limit line is an error.
    static QxStatus Read(const std::string& path, QxMemoryLimits& out);

    // Checks an estimate (kB): over the hard limit fails, over the soft limit fills warning.
    QxStatus Check(double estimateKBytes, std::string& warning) const;
};
} // namespace qx3d
