#pragma once
// The problem file of the program: one block "QxProblem" naming the mesh file and giving the
// element order, the materials of the bodies, the boundaries of the face groups and the ports:
//
//   $begin 'QxProblem'
//     MeshFile='line.msh'
//     BasisOrder=2                        (1, 2 or 'Mixed')
//     Material('Body', Epsr(2.2, 2.2, 2.2), Mur(1, 1, 1), Conductivity=0, LossTangent=0.01)
//     Boundary('Plates', Kind='PerfectE')
//     Boundary('Walls', Kind='FiniteConductivity', Conductivity=5.8e7)
//     Boundary('Load', Kind='Impedance', Resistance=377, Reactance=0)
//     Port('P1', Face='P1', Start(0.002, 0, 0), End(0.002, 0.002, 0), Resistance=50)
//   $end 'QxProblem'
//
// Optional material items: EpsrImag(x, y, z) and MurImag(x, y, z) (imaginary parts),
// MagneticLossTangent; Port: Shape='Rectangular' (default) or 'Coaxial' (annulus, integration
// line radial from the inner to the outer conductor). Boundary kinds: PerfectE, PerfectH, FiniteConductivity
// (Conductivity, Permeability), Impedance (Resistance, Reactance), Radiation, SymmetryE, SymmetryH. The
// frequency comes from the command line.

#include "qx3d/QxProblem.h"

#include <string>

namespace qx3d
{
// Reads the problem; meshFile receives the mesh file name (relative names are taken relative
// to the problem file's folder).
QxStatus ReadProblemText(const std::string& text, const std::string& folder, QxProblem& problem,
                         std::string& meshFile);
QxStatus ReadProblemFile(const std::string& path, QxProblem& problem, std::string& meshFile);
} // namespace qx3d
