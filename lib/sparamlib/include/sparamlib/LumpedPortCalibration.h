#pragma once
// Lumped-port calibration: a lumped port feeds the structure through a small rectangular sheet
// that adds a series inductance; calibration takes it out of the network data. Each flagged
// port's strip of given length and width becomes the scattering matrix (1 ohm system) of a
// two-port series element, which the data point folds into its matrices once.

#include "sparamlib/ComplexMatrixFunctions.h"

#include <memory>
#include <vector>

class CNetworkData;

// Inductance (nH) of a flat strip of length and width in metres (zero thickness):
// 0.2 len (ln(2 len / w) + 0.223 w / len + 0.5) with len and w in millimetres; at least 1e-15.
// Both non-positive: reported ("(w > 0) || (len > 0)") and the minimal inductance. Exactly one
// non-positive: the formula has no finite value; reported ("(w > 0) && (len > 0)") and -1.
double LumpedPortStripInductance(double length, double width);

// One entry per port (numPorts <= 0: none): null for ports not flagged, lacking a length or a
// width, or whose strip has no finite inductance; otherwise the series element's scattering
// matrix at the frequency, S11 = S22 = z / (z + 2), S12 = S21 = 2 / (z + 2), z = j w L.
// Frequency 0 gives an admittance of the largest double.
std::vector<std::unique_ptr<sparam::ComplexMatrix>>
ComputeLumpedPortCorrections(double frequency, int numPorts, const std::vector<bool>& calibrate,
                             const std::vector<double>& lengths, const std::vector<double>& widths);

// The solution's calibration of one point: nothing when the point is null or already
// calibrated, the frequency is 0 (no series impedance to remove) or no port is flagged; ports whose
// correction cannot be formed are left out (their flag cleared); the point's CalibrateLumpedPorts gets the
// rest and, on success, the point is marked calibrated. A refusal is reported ("!\"Lumped port calibration
// failed\"") and leaves the point uncalibrated. True when the point was calibrated by this call.
bool CalibratePointLumpedPorts(double frequency, CNetworkData* point, const std::vector<bool>& calibrate,
                               const std::vector<double>& lengths, const std::vector<double>& widths,
                               const std::vector<int>& portModes, int numPorts,
                               const sparam::ComplexVector& renormImpedances,
                               const std::vector<int>* entryOrder = nullptr);
