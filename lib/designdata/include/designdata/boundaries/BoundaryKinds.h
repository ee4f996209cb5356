#pragma once
// The kinds of boundaries and excitations: the number a boundary data record answers in
// GetBoundaryType() and under which the boundary managers register the kind's name.

namespace boundarykind
{

// Not kinds of a record: the code of the core manager itself and the answer for a kind name
// no manager registered.
inline constexpr int kManagerCode = -3;
inline constexpr int kUnknownKind = -4;

inline constexpr int kRadiation = -2;                  // "Radiation"
inline constexpr int kSymmetry = -1;                   // "Symmetry"
inline constexpr int kPerfectE = 0;                    // "Perfect E"
inline constexpr int kPerfectH = 1;                    // "Perfect H"
inline constexpr int kImpedance = 2;                   // "Impedance"
inline constexpr int kWavePort = 3;                    // "Wave Port"
inline constexpr int kLumpedPort = 4;                  // "Lumped Port"
inline constexpr int kIncidentWave = 5;                // "Incident Wave"
inline constexpr int kFiniteConductivity = 6;          // "Finite Conductivity"
inline constexpr int kCurrent = 7;                     // "Current"
inline constexpr int kLumpedRLC = 8;                   // "Lumped RLC"
inline constexpr int kMagneticBias = 9;                // "Magnetic Bias"
inline constexpr int kMaster = 10;                     // "Master"
inline constexpr int kSlave = 11;                      // "Slave"
inline constexpr int kVoltage = 12;                    // "Voltage"
inline constexpr int kLayeredImpedance = 13;           // "Layered Impedance"
inline constexpr int kPlaneIncidentWave = 14;          // "Plane Incident Wave"
inline constexpr int kHertzianDipoleIncidentWave = 15; // "Hertzian-Dipole Incident Wave"
inline constexpr int kCylindricalIncidentWave = 16;    // "Cylindrical Incident Wave"
inline constexpr int kGaussianBeam = 17;               // "Gaussian Beam"
inline constexpr int kLinearAntennaIncidentWave = 18;  // "Linear Antenna Incident Wave"
inline constexpr int kFarFieldIncidentWave = 19;       // "Far Field Incident Wave"
inline constexpr int kNearFieldIncidentWave = 20;      // "Near Field Incident Wave"
inline constexpr int kFloquetPort = 21;                // "Floquet Port"
inline constexpr int kRobin = 22;                      // "Robin"
inline constexpr int kScreeningImpedance = 23;         // "Screening Impedance"
inline constexpr int kTerminal = 24;                   // "Terminal"
inline constexpr int kDiffPairCommon = 25;             // "DiffPair Common"
inline constexpr int kDiffPairDifferential = 26;       // "DiffPair Differential"

} // namespace boundarykind
