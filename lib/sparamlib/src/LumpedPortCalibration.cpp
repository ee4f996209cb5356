#include "sparamlib/LumpedPortCalibration.h"

#include "basekit/diag/Assert.h"
#include "sparamlib/CNetworkData.h"

#include <cmath>
#include <limits>

using sparam::Complex;
using sparam::ComplexMatrix;

double LumpedPortStripInductance(double length, double width)
{
    const double w = width * 1000.0, len = length * 1000.0, t = 0.0;
    double L = 0.0;
    if (!(w > 0.0) && !(len > 0.0))
        BK_ASSERT_MSG(false, "(w > 0) || (len > 0)");
    else if (!(w > 0.0) || !(len > 0.0))
    {
        BK_ASSERT_MSG(false, "(w > 0) && (len > 0)");
        return -1.0;
    }
    else
        L = 0.2 * len * (std::log(2.0 * len / (w + t)) + 0.223 * (w + t) / len + 0.5);
    if (std::fabs(L) < 1e-15)
        L = 1e-15;
    return L;
}

std::vector<std::unique_ptr<ComplexMatrix>> ComputeLumpedPortCorrections(double frequency, int numPorts,
                                                                         const std::vector<bool>& calibrate,
                                                                         const std::vector<double>& lengths,
                                                                         const std::vector<double>& widths)
{
    std::vector<std::unique_ptr<ComplexMatrix>> out;
    for (int i = 0; i < numPorts; ++i)
    {
        const size_t k = static_cast<size_t>(i);
        if (k >= calibrate.size() || !calibrate[k] || k >= lengths.size() || k >= widths.size())
        {
            out.emplace_back();
            continue;
        }
        const double L = LumpedPortStripInductance(lengths[k], widths[k]);
        if (!(L > 0.0) || !std::isfinite(L))
        {
            out.emplace_back();
            continue;
        }
        const Complex z(0.0, 6.283185307179586 * frequency * L * 1e-9);
        constexpr double kHuge = std::numeric_limits<double>::max();
        const Complex y = z.Norm() == 0.0 ? Complex(kHuge, kHuge) : Complex(1.0) / z;
        // S = (I - Y)(I + Y)^-1 of Y = [[y, -y], [-y, y]] in closed form: the two-port of a
        // series element, S11 = 1 / (1 + 2y), S12 = 2y / (1 + 2y) (= z/(z+2), 2/(z+2)).
        auto s = std::make_unique<ComplexMatrix>(2, 2);
        const Complex d = Complex(1.0) + y * 2.0;
        const bool huge = !std::isfinite(d.re) || !std::isfinite(d.im) || d.Abs() > 1e300;
        const Complex s11 = huge ? Complex(0.0) : Complex(1.0) / d;
        const Complex s12 = huge ? Complex(1.0) : (y * 2.0) / d;
        (*s)[0][0] = (*s)[1][1] = s11;
        (*s)[0][1] = (*s)[1][0] = s12;
        out.push_back(std::move(s));
    }
    return out;
}

bool CalibratePointLumpedPorts(double frequency, CNetworkData* point, const std::vector<bool>& calibrate,
                               const std::vector<double>& lengths, const std::vector<double>& widths,
                               const std::vector<int>& portModes, int numPorts,
                               const sparam::ComplexVector& renormImpedances,
                               const std::vector<int>* entryOrder)
{
    // At frequency 0 the series elements have no impedance: there is nothing to remove.
    if (!point || point->m_LumpedPortsCalibrated || numPorts <= 0 || frequency == 0.0)
        return false;
    auto corrections = ComputeLumpedPortCorrections(frequency, numPorts, calibrate, lengths, widths);
    std::vector<bool> flags(static_cast<size_t>(numPorts), false);
    std::vector<const ComplexMatrix*> matrices(static_cast<size_t>(numPorts), nullptr);
    bool any = false;
    for (size_t k = 0; k < corrections.size(); ++k)
    {
        matrices[k] = corrections[k].get();
        flags[k] = corrections[k] != nullptr;
        any = any || flags[k];
    }
    if (!any)
        return false;
    if (!point->CalibrateLumpedPorts(numPorts, portModes, flags, matrices, renormImpedances, entryOrder))
    {
        BK_ASSERT_MSG(false, "!\"Lumped port calibration failed\"");
        return false;
    }
    point->m_LumpedPortsCalibrated = true;
    return true;
}
