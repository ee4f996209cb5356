#pragma once
// Message numbers of the messages the design data post (group, text id, message id), with
// what each reports. Group 4 are the checks of the design records (boundaries, excitations,
// setups, sweeps, terminals), group 5 the checks of assignments, names and passes, group
// 30000 the checks of sweep definitions and output-variable expressions. Errors unless the
// text says "warning" or "information".

#include "basekit/msg/OrvaneMessage.h"

namespace ddmsg
{

inline constexpr int kGeneralGroup = 0;
inline constexpr int kRecordGroup = 4;
inline constexpr int kAssignmentGroup = 5;
inline constexpr int kSweepGroup = 30000;

// --- group 5: assignment and naming
// The kind takes no assignment, yet entities are assigned.
inline constexpr MessageCode kAssignmentNotAllowed{kAssignmentGroup, 10206, 5293};
// The kind needs an assignment and has none.
inline constexpr MessageCode kAssignmentEmpty{kAssignmentGroup, 10026, 5238};
// An assigned entity is of a type the kind does not take.
inline constexpr MessageCode kEntityTypeNotAllowed{kAssignmentGroup, 10203, 5035};
// An assigned entity belongs to a non-model part.
inline constexpr MessageCode kAssignedToNonModel{kAssignmentGroup, 10035, 5023};
// An assigned entity is not in the model.
inline constexpr MessageCode kAssignedEntityMissing{kAssignmentGroup, 10041, 5025};
// Information: the boundary being validated (progress text).
inline constexpr MessageCode kValidatingBoundary{kAssignmentGroup, 10080, 0};
// Warning: an edit changed the boundary's assignment.
inline constexpr MessageCode kAssignmentChanged{kAssignmentGroup, 10016, 5016};
// Warning: an edit left the boundary without assignment; it was deleted.
inline constexpr MessageCode kBoundaryDeletedWithAssignment{kAssignmentGroup, 10025, 5028};
// The boundary name is not valid (args: kind word, reason).
inline constexpr MessageCode kInvalidBoundaryName{kAssignmentGroup, 10019, 5026};
// Another boundary has this name.
inline constexpr MessageCode kDuplicateBoundaryName{kAssignmentGroup, 10001, 5001};
// A listed name names no boundary (arg: name).
inline constexpr MessageCode kUnknownBoundaryName{kAssignmentGroup, 10028, 5018};
// The listed boundaries are not the design's boundaries.
inline constexpr MessageCode kBoundaryOrderMismatch{kAssignmentGroup, 10029, 5019};
// Two assignments touch (args: kind word, name, kind word, name).
inline constexpr MessageCode kBoundariesIntersect{kAssignmentGroup, 10177, 5034};
// Two assignments overlap where the kinds forbid it.
inline constexpr MessageCode kBoundariesOverlapError{kAssignmentGroup, 10106, 5032};
// Warning: two assignments overlap.
inline constexpr MessageCode kBoundariesOverlapWarning{kAssignmentGroup, 10010, 5031};
// The maximum number of passes is out of range (arg: limit).
inline constexpr MessageCode kMaxPassesOutOfRange{kAssignmentGroup, 10003, 5003};
// The minimum (converged) passes are out of range (arg: limit).
inline constexpr MessageCode kMinPassesOutOfRange{kAssignmentGroup, 10030, 5020};
// The refinement per pass is below 1 percent.
inline constexpr MessageCode kPercentRefinementTooSmall{kAssignmentGroup, 10004, 5004};
// Two sweeps of a setup share a name.
inline constexpr MessageCode kDuplicateSweepName{kAssignmentGroup, 10013, 5013};

// --- group 4: design records
// The last layer of a layered impedance must not be a regular layer.
inline constexpr MessageCode kLastLayerRegular{kRecordGroup, 10375, 4176};
// Warning: the directed line of the boundary is questionable.
inline constexpr MessageCode kDirectedLineWarning{kRecordGroup, 10305, 4111};
// The directed line of the boundary is not valid.
inline constexpr MessageCode kDirectedLineInvalid{kRecordGroup, 10076, 4076};
// The directed line's end points do not lie on the boundary's faces.
inline constexpr MessageCode kDirectedLineOffFaces{kRecordGroup, 10099, 4114};
// Warning: the directed line's positions left the model and were reset to the origin.
inline constexpr MessageCode kDirectedLineReset{kRecordGroup, 10394, 4692};
// The terminal resistance is not positive.
inline constexpr MessageCode kTerminalResistanceNotPositive{kRecordGroup, 10870, 4215};
// Warning: the terminal resistance is not given in a resistance unit.
inline constexpr MessageCode kTerminalResistanceUnits{kRecordGroup, 10367, 4168};
// The terminal has no assignment.
inline constexpr MessageCode kTerminalNotAssigned{kRecordGroup, 10791, 5045};
// The design has no port for the terminal.
inline constexpr MessageCode kTerminalWithoutPorts{kRecordGroup, 10800, 5054};
// The terminal shares a face with a port or another terminal.
inline constexpr MessageCode kTerminalSharesFace{kRecordGroup, 10771, 5026};
// The terminal is assigned to a curved face (or a sheet with one).
inline constexpr MessageCode kTerminalNotPlanar{kRecordGroup, 10772, 5027};
// The terminal is assigned to a body that is not a sheet.
inline constexpr MessageCode kTerminalOnSolid{kRecordGroup, 10773, 5028};
// The port has no terminals, or one of them does not belong to it.
inline constexpr MessageCode kPortTerminalsInvalid{kRecordGroup, 10769, 5024};
// Warning: the line of a terminal read from the older per-terminal form is not valid.
inline constexpr MessageCode kTerminalLineWarning{kRecordGroup, 10304, 4112};
// Warning: a mode's integration line could not be read; the mode has no line.
inline constexpr MessageCode kModeLineWarning{kRecordGroup, 10306, 4110};
// Warning: a mode's integration line left the model; it was reset and the mode has no line.
inline constexpr MessageCode kModeLineReset{kRecordGroup, 10391, 4689};
// A mode's integration line does not lie on the port's faces.
inline constexpr MessageCode kIntLineOffFaces{kRecordGroup, 10063, 4063};
// A mode's integration line is shorter than the model's minimum length.
inline constexpr MessageCode kIntLineTooShort{kRecordGroup, 10064, 4064};
// Line-mode alignment needs at least two modes.
inline constexpr MessageCode kAlignmentNeedsTwoModes{kRecordGroup, 10932, 5184};
// Line-mode alignment needs integration lines on the first two modes.
inline constexpr MessageCode kAlignmentNeedsLines{kRecordGroup, 10933, 5185};
// Alignment groups: a group after a mode without one.
inline constexpr MessageCode kAlignmentGroupAfterNone{kRecordGroup, 11025, 5281};
// Alignment groups: none is set although there are several modes.
inline constexpr MessageCode kAlignmentNoGroups{kRecordGroup, 11030, 5286};
// Alignment groups must start at 1.
inline constexpr MessageCode kAlignmentFirstGroupNotOne{kRecordGroup, 11027, 5283};
// Alignment groups must not decrease.
inline constexpr MessageCode kAlignmentGroupDecreases{kRecordGroup, 11022, 5278};
// Alignment groups must grow by at most one.
inline constexpr MessageCode kAlignmentGroupSkips{kRecordGroup, 11026, 5282};
// A mode of an alignment group has no integration line.
inline constexpr MessageCode kAlignmentGroupWithoutLine{kRecordGroup, 11023, 5279};
// A mode of an alignment group follows a mode without one.
inline constexpr MessageCode kAlignmentGroupAfterGap{kRecordGroup, 11024, 5280};
// Two modes of one alignment group have the same (or the reversed) line.
inline constexpr MessageCode kAlignmentSameLine{kRecordGroup, 11028, 5284};
// The renormalisation impedance of a mode is zero.
inline constexpr MessageCode kModeRenormZero{kRecordGroup, 10085, 4085};
// The renormalisation impedance of a terminal is zero.
inline constexpr MessageCode kTerminalRenormZero{kRecordGroup, 10500, 4208};
// Warning: the renormalisation impedance of a mode is not given in a resistance unit.
inline constexpr MessageCode kModeRenormUnits{kRecordGroup, 10366, 4167};
// Warning: the renormalisation impedance of a terminal is not given in a resistance unit.
inline constexpr MessageCode kTerminalRenormUnits{kRecordGroup, 10367, 4168};
// The de-embedding distance depends on an intrinsic variable (args: boundary, variable).
inline constexpr MessageCode kDeembedDependsOnVariable{kRecordGroup, 10346, 4147};
// Warning: the de-embedding distance is not a length.
inline constexpr MessageCode kDeembedUnits{kRecordGroup, 10365, 4166};
// A transient solve takes ports with one terminal only.
inline constexpr MessageCode kTransientPortTerminals{kRecordGroup, 10921, 5173};
// The lumped port's assignment is not a planar port face.
inline constexpr MessageCode kLumpedPortFace{kRecordGroup, 10019, 4019};
// The full resistance depends on an intrinsic variable other than frequency (args: boundary,
// variable).
inline constexpr MessageCode kFullResistanceDependsOnVariable{kRecordGroup, 10042, 4042};
// The full reactance depends on an intrinsic variable other than frequency.
inline constexpr MessageCode kFullReactanceDependsOnVariable{kRecordGroup, 10043, 4043};
// The full resistance is negative.
inline constexpr MessageCode kFullResistanceNegative{kRecordGroup, 10003, 4003};
// The full resistance and reactance are both zero.
inline constexpr MessageCode kFullImpedanceZero{kRecordGroup, 10004, 4004};
// Warning: the full resistance is not given in a resistance unit.
inline constexpr MessageCode kFullResistanceUnits{kRecordGroup, 10354, 4155};
// Warning: the full reactance is not given in a resistance unit.
inline constexpr MessageCode kFullReactanceUnits{kRecordGroup, 10355, 4156};
// A lumped port takes one terminal only.
inline constexpr MessageCode kLumpedPortTerminalCount{kRecordGroup, 10877, 5135};
// The lumped port's mode has no integration line.
inline constexpr MessageCode kLumpedPortNoLine{kRecordGroup, 10494, 4184};
// The terminal's values depend on frequency.
inline constexpr MessageCode kTerminalDependsOnFrequency{kRecordGroup, 10912, 5164};
// The background material is not in the material library (arg: material).
inline constexpr MessageCode kBackgroundMaterialUnknown{kRecordGroup, 10540, 4806};
// The background material is anisotropic in permittivity or permeability (arg: material).
inline constexpr MessageCode kBackgroundMaterialAnisotropic{kRecordGroup, 10807, 5060};
// The Robin boundary has no assignment.
inline constexpr MessageCode kRobinNotAssigned{kAssignmentGroup, 10026, 4001};
// The permeability depends on an intrinsic variable (args: name, variable).
inline constexpr MessageCode kPermeabilityDependsOnVariable{kRecordGroup, 10040, 4040};
// The conductivity depends on an intrinsic variable other than frequency.
inline constexpr MessageCode kConductivityDependsOnVariable{kRecordGroup, 10041, 4041};
// The conductivity has units.
inline constexpr MessageCode kConductivityUnits{kRecordGroup, 10369, 4170};
// The permeability has units.
inline constexpr MessageCode kPermeabilityUnits{kRecordGroup, 10370, 4171};
// The boundary's material is no finite conductor.
inline constexpr MessageCode kMaterialNotFiniteConductor{kRecordGroup, 10499, 4192};
// The conductivity is not a finite positive number.
inline constexpr MessageCode kConductivityNotFinite{kRecordGroup, 10027, 4027};
// The material's permeability is not valid.
inline constexpr MessageCode kMaterialPermeabilityInvalid{kRecordGroup, 10519, 4210};
// The permeability is not valid.
inline constexpr MessageCode kPermeabilityInvalid{kRecordGroup, 10518, 4211};
// The boundary's material is not in the library (arg: material).
inline constexpr MessageCode kMaterialNotFound{kRecordGroup, 10502, 4194};
// The material's conductivity makes it a perfect conductor.
inline constexpr MessageCode kMaterialPerfectConductor{kRecordGroup, 10565, 4824};
// The material is anisotropic.
inline constexpr MessageCode kMaterialAnisotropic{kRecordGroup, 10501, 4193};
// The surface roughness is negative.
inline constexpr MessageCode kRoughnessNegative{kRecordGroup, 10713, 4974};
// The nodule radius is negative.
inline constexpr MessageCode kRadiusNegative{kRecordGroup, 11020, 5273};
// The surface ratio is outside 1 to 100.
inline constexpr MessageCode kRatioOutOfRange{kRecordGroup, 11021, 5274};
// The layer thickness is negative.
inline constexpr MessageCode kThicknessNegative{kRecordGroup, 10714, 4975};
// An infinite ground plane is not a plane.
inline constexpr MessageCode kInfiniteGroundPlaneNotPlanar{kRecordGroup, 10031, 4028};
// The layers of a layered impedance are not valid.
inline constexpr MessageCode kLayeredImpedanceInvalid{kRecordGroup, 10067, 4115};
// The roughness depends on an intrinsic variable.
inline constexpr MessageCode kRoughnessDependsOnVariable{kRecordGroup, 10342, 4143};
// The roughness is not a length.
inline constexpr MessageCode kRoughnessUnits{kRecordGroup, 10373, 4174};
// A layer's thickness is not a length.
inline constexpr MessageCode kLayerThicknessUnits{kRecordGroup, 10374, 4175};
// A layer's material is not in the library.
inline constexpr MessageCode kLayerMaterialNotFound{kRecordGroup, 10330, 4136};
// A lumped RLC uses none of R, L and C.
inline constexpr MessageCode kLumpedRLCNothingUsed{kRecordGroup, 10073, 4073};
// An R, L or C value depends on an intrinsic variable other than frequency.
inline constexpr MessageCode kLumpedRLCDependsOnVariable{kRecordGroup, 10068, 4068};
// Warning: an R, L or C value is not positive.
inline constexpr MessageCode kLumpedRLCNotPositive{kRecordGroup, 10571, 4830};
// The resistance is not a resistance.
inline constexpr MessageCode kResistanceUnits{kRecordGroup, 10356, 4157};
// The inductance is not an inductance.
inline constexpr MessageCode kInductanceUnits{kRecordGroup, 10357, 4158};
// The capacitance is not a capacitance.
inline constexpr MessageCode kCapacitanceUnits{kRecordGroup, 10358, 4159};
// Derivatives are not available with an integral-equation solve.
inline constexpr MessageCode kDerivativesWithIntegralEquation{kRecordGroup, 10953, 5209};
// Warning: solver domains ignore the iterative solver.
inline constexpr MessageCode kSolverDomainsIterative{kRecordGroup, 10865, 5126};
// Solver domains take no derivatives.
inline constexpr MessageCode kSolverDomainsDerivatives{kRecordGroup, 10879, 5137};
// Solver domains take no slave boundaries.
inline constexpr MessageCode kSolverDomainsSlave{kRecordGroup, 10894, 5145};
// A linked setup depends on a setup that is linked itself.
inline constexpr MessageCode kLinkedSetupLinked{kRecordGroup, 10842, 5103};
// A linked setup depends on a ports-only setup.
inline constexpr MessageCode kLinkedSetupPortsOnly{kRecordGroup, 10844, 5105};
// No adaptive passes asks for a ports-only solve.
inline constexpr MessageCode kNoPassesWithoutPortsOnly{kRecordGroup, 10735, 4983};
// A ports-only solve takes no adaptive passes.
inline constexpr MessageCode kPassesWithPortsOnly{kRecordGroup, 10814, 5065};
// The solution (or minimum) frequency is not positive.
inline constexpr MessageCode kSolutionFrequencyNotPositive{kRecordGroup, 10005, 4005};
// The maximum delta S is outside (0, 2).
inline constexpr MessageCode kMaxDeltaSOutOfRange{kRecordGroup, 10006, 4006};
// A ports-only solve takes no delta criterion.
inline constexpr MessageCode kDeltaWithPortsOnly{kRecordGroup, 10328, 4135};
// The maximum delta energy is not positive.
inline constexpr MessageCode kMaxDeltaENotPositive{kRecordGroup, 10007, 4007};
// The port accuracy is outside (0, 100].
inline constexpr MessageCode kPortAccuracyOutOfRange{kRecordGroup, 10008, 4008};
// The port triangle limits are out of range.
inline constexpr MessageCode kPortTrianglesOutOfRange{kRecordGroup, 10077, 4077};
// The link names no source project.
inline constexpr MessageCode kLinkNoSourceProject{kRecordGroup, 10578, 4665};
// The link names no source design.
inline constexpr MessageCode kLinkNoSourceDesign{kRecordGroup, 10579, 4666};
// The link of a linked setup names no source design.
inline constexpr MessageCode kLinkNoSourceDesignThroughManager{kRecordGroup, 10849, 5110};
// The link origin depends on an intrinsic variable (args: setup, variable).
inline constexpr MessageCode kLinkOriginDependsOnVariable{kRecordGroup, 10851, 5112};
// Warning: the link origin is not a length.
inline constexpr MessageCode kLinkOriginUnits{kRecordGroup, 10852, 5113};
// A fast sweep with domains (arg: sweep).
inline constexpr MessageCode kFastSweepWithDomains{kRecordGroup, 10746, 4994};
// Far-field sources need a discrete sweep.
inline constexpr MessageCode kFarFieldNeedsDiscreteSweep{kRecordGroup, 10923, 5175};
// A linked setup takes no fast sweep.
inline constexpr MessageCode kFastSweepWithLink{kRecordGroup, 10843, 5104};
// Solver domains take no fast sweep.
inline constexpr MessageCode kFastSweepWithSolverDomains{kRecordGroup, 10880, 5138};
// An adaptive integral-equation region takes no fast sweep. (the same numbers as kTimeProfileSweepRange)
inline constexpr MessageCode kFastSweepWithAdaptiveIE{kRecordGroup, 10913, 5165};
// A linked setup has no sweep.
inline constexpr MessageCode kLinkedSetupWithoutSweep{kRecordGroup, 10845, 5106};
// The minimum frequency is far above the model's lowest resonance.
inline constexpr MessageCode kEigenMinimumAboveEstimate{kRecordGroup, 10295, 4100};
// The number of modes is outside 1 to 20.
inline constexpr MessageCode kEigenModeCountOutOfRange{kRecordGroup, 10080, 4080};
// The maximum delta frequency is outside (0, 100].
inline constexpr MessageCode kEigenMaxDeltaFreqOutOfRange{kRecordGroup, 10081, 4081};
// A matrix convergence limit is not greater than zero.
inline constexpr MessageCode kMatrixConvLimitNotPositive{kRecordGroup, 10046, 4046};
// The matrix convergence names no entries (arg: setup).
inline constexpr MessageCode kMatrixConvNoEntries{kRecordGroup, 10047, 4047};
// The convergence output variable does not exist.
inline constexpr MessageCode kConvergenceVariableUnknown{kRecordGroup, 10545, 4811};
// The iterative residual is outside (0, 0.1].
inline constexpr MessageCode kIterativeResidualOutOfRange{kRecordGroup, 10815, 5066};
// The lambda target is outside 0.01 to 10.
inline constexpr MessageCode kLambdaTargetOutOfRange{kRecordGroup, 10078, 4078};
// A mesh link and a dependent setup exclude each other.
inline constexpr MessageCode kMeshLinkWithDependentSetup{kRecordGroup, 10577, 4664};
// The setup it depends on is no product setup.
inline constexpr MessageCode kDependentSetupNotFound{kRecordGroup, 10553, 4213};
// The setup depends on itself.
inline constexpr MessageCode kDependentSetupIsItself{kRecordGroup, 10554, 4214};
// The maximum tetrahedra increase is 9 or less.
inline constexpr MessageCode kMaxTetIncreaseTooSmall{kRecordGroup, 10559, 4820};
// Warning: the model is very large in wavelengths.
inline constexpr MessageCode kModelLargeForFrequency{kRecordGroup, 10294, 4099};
// Warning: the frequency is below 1 kHz.
inline constexpr MessageCode kFrequencyBelowOneKilohertz{kRecordGroup, 10333, 4139};
// Warning: the frequency is not in frequency units.
inline constexpr MessageCode kFrequencyUnits{kRecordGroup, 10380, 4682};
// An antenna array takes no fast sweep (arg: setup).
inline constexpr MessageCode kArrayFastSweep{kRecordGroup, 10734, 0};
// An antenna array takes no solver domains (arg: setup).
inline constexpr MessageCode kArraySolverDomains{kRecordGroup, 10727, 0};
// A linked setup needs a radiation boundary.
inline constexpr MessageCode kLinkNeedsRadiation{kRecordGroup, 10846, 5107};
// A linked setup takes no incident wave.
inline constexpr MessageCode kLinkExcludesIncidentWave{kRecordGroup, 10847, 5108};
// A linked setup takes no boundary data links.
inline constexpr MessageCode kLinkExcludesBoundaryLinks{kRecordGroup, 10855, 5109};
// An excitation starts after the maximum time (arg: boundary).
inline constexpr MessageCode kExcitationDelayBeyondMaxTime{kRecordGroup, 10966, 5224};
// A discrete sweep saves no fields at any point.
inline constexpr MessageCode kDiscreteSweepSavesNoFields{kRecordGroup, 10766, 5020};
// Passivity enforcement needs more than a ports-only solve.
inline constexpr MessageCode kPassivityWithPortsOnly{kRecordGroup, 11011, 5267};
// Derivatives take no interpolating sweep.
inline constexpr MessageCode kInterpolationWithDerivatives{kRecordGroup, 10876, 5134};
// An interpolating sweep needs ports or incident waves.
inline constexpr MessageCode kInterpolationNeedsPortsOrWaves{kRecordGroup, 10092, 4092};
// A ports-only solve takes no fast sweep.
inline constexpr MessageCode kFastSweepPortsOnly{kRecordGroup, 10582, 4838};
// A fast sweep takes no incident wave.
inline constexpr MessageCode kFastSweepIncidentWave{kRecordGroup, 10086, 4086};
// A fast sweep takes no slave boundary with phase delay.
inline constexpr MessageCode kFastSweepSlave{kRecordGroup, 10087, 4087};
// A fast sweep takes no magnetic bias.
inline constexpr MessageCode kFastSweepMagneticBias{kRecordGroup, 10088, 4088};
// A fast sweep takes no rough or thick conductor.
inline constexpr MessageCode kFastSweepRoughness{kRecordGroup, 10715, 4976};
// A fast sweep takes no screening impedance.
inline constexpr MessageCode kFastSweepScreening{kRecordGroup, 10802, 5056};
// Interpolation selects none of S, port impedance and propagation constant.
inline constexpr MessageCode kInterpolationNothingSelected{kRecordGroup, 10830, 5089};
// Interpolation of this sweep takes S only.
inline constexpr MessageCode kInterpolationSOnly{kRecordGroup, 10828, 5087};
// Interpolation convergence names no matrix entries.
inline constexpr MessageCode kInterpolationNoConvergence{kRecordGroup, 10581, 4837};
// A ports-only solve does not interpolate S.
inline constexpr MessageCode kPortsOnlyInterpolatesS{kRecordGroup, 10831, 5090};
// Port impedance and propagation constant need ports.
inline constexpr MessageCode kInterpolationNeedsPorts{kRecordGroup, 10829, 5088};
// The passivity error tolerance is negative.
inline constexpr MessageCode kPassivityToleranceNegative{kRecordGroup, 11005, 5261};
// Warning: a ports-only discrete sweep saves no fields.
inline constexpr MessageCode kPortsOnlySavesFields{kRecordGroup, 10736, 4984};
// Warning: boundaries depend on frequency under a fast sweep.
inline constexpr MessageCode kFrequencyDependentBoundaries{kRecordGroup, 10226, 4117};
// Warning: field lists of other kinds are ignored.
inline constexpr MessageCode kTransientFieldListKinds{kRecordGroup, 10965, 5222};
// The kind takes no part in a transient solve (args: kind, name).
inline constexpr MessageCode kTransientUnsupportedBoundary{kRecordGroup, 10598, 4862};
// The maximum time is not positive.
inline constexpr MessageCode kTransientMaxTimeNotPositive{kRecordGroup, 10833, 5094};
// The maximum number of periods is not positive.
inline constexpr MessageCode kTransientMaxPeriodsNotPositive{kRecordGroup, 10834, 5093};
// The minimum duration is not positive.
inline constexpr MessageCode kTransientMinDurationNotPositive{kRecordGroup, 10915, 5167};
// The minimum number of periods is not positive.
inline constexpr MessageCode kTransientMinPeriodsNotPositive{kRecordGroup, 10916, 5168};
// The minimum duration exceeds the maximum time.
inline constexpr MessageCode kTransientMinDurationBeyondMax{kRecordGroup, 10917, 5169};
// The minimum periods exceed the maximum periods.
inline constexpr MessageCode kTransientMinPeriodsBeyondMax{kRecordGroup, 10918, 5170};
// The steady-state criterion is outside -100 to -0.1 dB (args: bounds).
inline constexpr MessageCode kTransientSteadyStateOutOfRange{kRecordGroup, 10949, 5206};
// Neither automatic termination nor a maximum.
inline constexpr MessageCode kTransientNoTermination{kRecordGroup, 10910, 5162};
// Boundaries depend on frequency in a transient solve.
inline constexpr MessageCode kTransientFrequencyDependent{kRecordGroup, 10603, 4872};
// No excitation with a time profile.
inline constexpr MessageCode kTransientNoExcitation{kRecordGroup, 10909, 5161};
// The profile's defining value is not positive.
inline constexpr MessageCode kTimeProfileNotPositive{kRecordGroup, 10912, 5164};
// The profile's sweep maximum is not above its minimum (arg: bound). (the same numbers as
// kFastSweepWithAdaptiveIE)
inline constexpr MessageCode kTimeProfileSweepRange{kRecordGroup, 10913, 5165};
// The profile's delay is negative.
inline constexpr MessageCode kTimeProfileDelayNegative{kRecordGroup, 10914, 5166};
// The model has no conductors for terminals.
inline constexpr MessageCode kTerminalNoConductors{kRecordGroup, 10787, 5041};
// The port touches no conductor (arg: port).
inline constexpr MessageCode kTerminalPortContacts{kRecordGroup, 10788, 5042};
// The port keeps unassigned terminals (arg: port).
inline constexpr MessageCode kTerminalUnassigned{kRecordGroup, 10789, 5043};
// The port's terminals could not be identified.
inline constexpr MessageCode kTerminalIdentificationFailed{kRecordGroup, 10877, 5135};
// A terminal belongs to no port.
inline constexpr MessageCode kTerminalWithoutPort{kRecordGroup, 10774, 5029};
// A lumped port has more than one terminal (arg: port).
inline constexpr MessageCode kLumpedPortTerminals{kRecordGroup, 10775, 5030};
// Two terminals touch (args: names).
inline constexpr MessageCode kTerminalsTouch{kRecordGroup, 10777, 5032};

// --- group 0: general
// Another sweep of the setup has the name (ignoring case).
inline constexpr MessageCode kSweepNameTaken{kGeneralGroup, 24690, 56};

// --- group 30000: sweep and output-variable checks
// A scripted assignment does not read; the previous one stays.
inline constexpr MessageCode kScriptedAssignmentUnreadable{kSweepGroup, 102, 30002};
// The maximum passes are below the minimum passes.
inline constexpr MessageCode kPassesBelowMinimum{kSweepGroup, 177, 30028};
// An expression cache item is not valid.
inline constexpr MessageCode kOutputVariableInvalid{kSweepGroup, 181, 30031};
// A convergence item's maximum delta is not positive.
inline constexpr MessageCode kConvergenceDeltaNotPositive{kSweepGroup, 182, 30032};
// Single points need a discrete sweep.
inline constexpr MessageCode kSinglePointsNotDiscrete{kSweepGroup, 118, 30014};
// The sweep must start at 0.
inline constexpr MessageCode kSweepStartNotZero{kSweepGroup, 112, 30008};
// The sweep starts below the minimum (arg: minimum).
inline constexpr MessageCode kSweepStartBelowMinimum{kSweepGroup, 113, 30009};
// An interpolating sweep saves no fields.
inline constexpr MessageCode kInterpolatingSavesFields{kSweepGroup, 114, 30010};
// The discrete sweep lies below the minimum solved frequency.
inline constexpr MessageCode kDiscreteSweepTooLow{kSweepGroup, 115, 30011};
// The sweep stops at its minimum solved frequency.
inline constexpr MessageCode kSweepStopAtMinimum{kSweepGroup, 116, 30012};
// The interpolation tolerance is not positive.
inline constexpr MessageCode kInterpToleranceNotPositive{kSweepGroup, 109, 30005};
// The interpolation takes 3 solutions or fewer.
inline constexpr MessageCode kInterpMaxSolutionsTooFew{kSweepGroup, 110, 30006};
// The interpolation subranges do not fit the solutions.
inline constexpr MessageCode kInterpSubrangesOutOfRange{kSweepGroup, 151, 30021};
// The interpolation solves as many points as the sweep has.
inline constexpr MessageCode kInterpSolutionsBeyondPoints{kSweepGroup, 111, 30007};
// The sweep starts where it stops.
inline constexpr MessageCode kSweepStartEqualsStop{kSweepGroup, 184, 30034};
// The sweep starts above its stop.
inline constexpr MessageCode kSweepStartAboveStop{kSweepGroup, 126, 30012};
// The sweep has no points.
inline constexpr MessageCode kSweepNoPoints{kSweepGroup, 119, 30015};
// The sweep step is not positive.
inline constexpr MessageCode kSweepStepNotPositive{kSweepGroup, 120, 30016};
// The sweep has more points than allowed (arg: maximum).
inline constexpr MessageCode kSweepTooManyPoints{kSweepGroup, 121, 30017};
// The point count is outside 2 to the maximum (arg: maximum).
inline constexpr MessageCode kSweepCountOutOfRange{kSweepGroup, 123, 30019};
// The value list is empty.
inline constexpr MessageCode kSweepListEmpty{kSweepGroup, 124, 30010};
// The value list repeats a value.
inline constexpr MessageCode kSweepListRepeats{kSweepGroup, 125, 30011};
// The samples per decade are negative.
inline constexpr MessageCode kSweepSamplesNegative{kSweepGroup, 129, 30015};
// Warning: sweep values below the minimum.
inline constexpr MessageCode kSweepValuesBelowMinimum{kSweepGroup, 127, 30013};
// Warning: sweep values in other units.
inline constexpr MessageCode kSweepValuesForeignUnits{kSweepGroup, 128, 30014};

// --- values a design file holds that could not be read (the record keeps its previous value)
// A sweep value (args: setup, sweep, key, the text).
inline constexpr MessageCode kSweepValueUnreadable{kSweepGroup, 190, 30040};
// A boundary value (args: boundary, key, the text).
inline constexpr MessageCode kBoundaryValueUnreadable{kRecordGroup, 19001, 5901};

} // namespace ddmsg
