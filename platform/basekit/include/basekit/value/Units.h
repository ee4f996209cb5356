#pragma once
// Units: the unit catalogue of values.
//
// A unit kind (`Units::UnitType`) is a physical quantity (frequency, length, angle, ...); a full unit
// (`Units::FullUnitType`) is one concrete unit of a kind (GHz, mm, deg, ...). Every number held by a
// value is in SI; the full unit only chooses how the number is shown and in which unit a bare number
// is read. Conversions are affine: SI = number * factor + offset (the offset is non-zero only for
// the temperature units cel and fah, whose SI unit is the kelvin).
//
// Unit names and aliases are looked up ignoring case; an exact spelling wins over a folded one, so
// "MHz" and "mHz"-like pairs stay apart ("Nm" is a torque, "nm" a length).
//
// The default-unit codes (kDefaultLength and its siblings) stand for "the current default unit of
// the kind": they convert and print like the unit that `GetDefaultUnits` gives for the kind at that
// moment.
//
// The whole table (codes, names, aliases, kinds, SI factors) is documented once, here:
//
//  kind (UnitType)               code  name          aliases                     SI factor
//  kFrequency (0)                0     Hz            hz                          1
//                                1     kHz                                       1e3
//                                2     MHz                                       1e6
//                                3     GHz                                       1e9
//                                4     THz                                       1e12
//  kResistance (1)               8     ohm           Ohm                         1
//                                9     kOhm                                      1e3
//                                10    MOhm          megohm                      1e6
//                                11    GOhm                                      1e9
//                                12    mOhm                                      1e-3
//  kConductance (2)              14    S             siemens, mho                1
//                                15    mS                                        1e-3
//                                16    uS                                        1e-6
//  kInductance (3)               17    H             henry                       1
//                                18    mH                                        1e-3
//                                19    uH                                        1e-6
//                                20    nH                                        1e-9
//                                21    pH                                        1e-12
//                                22    fH                                        1e-15
//  kCapacitance (4)              23    F             farad                       1
//                                24    mF                                        1e-3
//                                25    uF                                        1e-6
//                                26    nF                                        1e-9
//                                27    pF                                        1e-12
//                                28    fF                                        1e-15
//  kLength (5)                   34    nm                                        1e-9
//                                35    um            microns, micron             1e-6
//                                36    mm                                        1e-3
//                                37    meter         m, meters, metre            1
//                                38    cm                                        1e-2
//                                39    ft            feet, foot                  0.3048
//                                40    in            inches, inch                0.0254
//                                41    mil           mils                        2.54e-5
//                                42    uin           microinches                 2.54e-8
//                                162   km                                        1e3
//                                419   dm                                        1e-1
//  kTime (6)                     43    fs                                        1e-15
//                                44    ps                                        1e-12
//                                45    ns                                        1e-9
//                                46    us                                        1e-6
//                                47    ms                                        1e-3
//                                48    min                                       60
//                                49    s             sec                         1
//                                50    hour          hr                          3600
//  kAngle (7)                    51    deg           degree, degrees             pi/180
//                                52    rad           radian, radians             1
//                                53    degmin        arcmin                      pi/10800
//                                54    degsec        arcsec                      pi/648000
//  kPower (8)                    56    nW                                        1e-9
//                                57    uW                                        1e-6
//                                58    mW                                        1e-3
//                                59    W             watt, watts                 1
//                                60    kW                                        1e3
//                                61    MW            megawatt                    1e6
//  kVoltage (9)                  65    nV                                        1e-9
//                                66    uV                                        1e-6
//                                67    mV                                        1e-3
//                                68    V             volt, volts                 1
//                                69    kV                                        1e3
//                                70    MV            megavolt                    1e6
//  kCurrent (10)                 73    pA                                        1e-12
//                                74    nA                                        1e-9
//                                75    uA                                        1e-6
//                                76    mA                                        1e-3
//                                77    A             amp, ampere                 1
//                                78    kA                                        1e3
//  kTemperature (11)             79    kel           K, kelvin                   1
//                                80    cel           C, celsius                  1, offset 273.15
//                                81    fah           fahrenheit                  5/9, offset 459.67*5/9
//  kMass (13)                    82    kg                                        1
//                                83    g             gram                        1e-3
//                                84    mg                                        1e-6
//                                85    lb            lbs, pound                  0.45359237
//                                86    oz            ounce                       0.028349523125
//  kNoUnit (15)                  90    (none)        None, unitless              1
//  kForce (18)                   87    N             newton                      1
//                                88    kN                                        1e3
//                                89    mN                                        1e-3
//  kMagneticInduction (16)       98    tesla         T                           1
//                                99    mtesla        mT                          1e-3
//                                100   utesla        uT                          1e-6
//                                101   gauss         G                           1e-4
//                                102   mgauss                                    1e-7
//  kMagneticFieldStrength (17)   104   kA_per_meter                              1e3
//                                106   oersted       Oe                          1000/(4 pi)
//                                107   A_per_meter   A_per_m                     1
//  kTorque (19)                  91    NewtonMeter   Nm                          1
//                                92    mNewtonMeter  mNm                         1e-3
//  kSpeed (20)                   93    m_per_sec     m_per_s                     1
//                                94    km_per_hr     km_per_h                    1/3.6
//                                95    mph           miles_per_hour              0.44704
//  kAngularSpeed (21)            96    rad_per_sec   rad_per_s                   1
//                                97    deg_per_sec   deg_per_s                   pi/180
//                                103   rpm                                       2 pi/60
//  kEnergy (22)                  114   J             joule                       1
//                                115   mJ                                        1e-3
//                                116   kJ                                        1e3
//                                117   eV                                        1.602176634e-19
//  kElectricFieldStrength (23)   154   V_per_meter   V_per_m                     1
//                                155   kV_per_meter  kV_per_m                    1e3
//                                156   mV_per_meter  mV_per_m                    1e-3
//  kPressure (24)                108   Pa            pascal                      1
//                                109   kPa                                       1e3
//                                110   MPa                                       1e6
//                                111   bar                                       1e5
//                                112   psi                                       6894.757293168
//                                113   atm                                       101325
//  kCurrentDensity (25)          313   A_per_m2      A_per_meter2                1
//                                314   A_per_mm2                                 1e6
//  kSurfaceCurrentDensity (26)   329   A_per_meter   A_per_m                     1   (surface current)
//                                330   kA_per_meter  kA_per_m                    1e3
//
//  Default-unit codes (each follows the current default unit of its kind):
//  822 angle, 823 angular speed, 824 capacitance, 825 current, 826 current density,
//  827 conductance, 828 electric field strength, 829 energy, 830 frequency, 831 inductance,
//  832 length, 833 magnetic field strength, 834 magnetic induction, 835 mass, 836 power,
//  837 pressure, 838 resistance, 839 speed, 840 temperature, 841 time, 842 torque, 843 voltage,
//  844 force, 845 surface current density.
//
// Factory default units: GHz, ohm, S, nH, pF, mm, ns, deg, W, V, A, cel, kg, N, tesla, A_per_meter,
// NewtonMeter, m_per_sec, rad_per_sec, J, V_per_meter, Pa, A_per_m2 and A_per_meter (surface).

#include "basekit/AString.h"

#include <vector>

class UnitDefinition;

class Units
{
public:
    // Quantity kinds. 15 is "no unit"; as a lookup argument it also means "any kind".
    enum UnitType : int
    {
        kFrequency = 0,
        kResistance = 1,
        kConductance = 2,
        kInductance = 3,
        kCapacitance = 4,
        kLength = 5,
        kTime = 6,
        kAngle = 7,
        kPower = 8,
        kVoltage = 9,
        kCurrent = 10,
        kTemperature = 11,
        kMass = 13,
        kNoUnitType = 15,
        kAnyUnitType = 15,
        kMagneticInduction = 16,
        kMagneticFieldStrength = 17,
        kForce = 18,
        kTorque = 19,
        kSpeed = 20,
        kAngularSpeed = 21,
        kEnergy = 22,
        kElectricFieldStrength = 23,
        kPressure = 24,
        kCurrentDensity = 25,
        kSurfaceCurrentDensity = 26,
        kUnitTypeCount = 27
    };

    // Concrete units; the table above lists all of them. Only the codes used by name in code are
    // spelled out here; any code of the table is a valid FullUnitType.
    enum FullUnitType : int
    {
        kUndefinedUnits = -1,
        kHz = 0,
        kKHz = 1,
        kMHz = 2,
        kGHz = 3,
        kTHz = 4,
        kOhm = 8,
        kNm = 34,
        kUm = 35,
        kMm = 36,
        kMeter = 37,
        kCm = 38,
        kFt = 39,
        kIn = 40,
        kMil = 41,
        kUin = 42,
        kNs = 45,
        kSec = 49,
        kDeg = 51,
        kRad = 52,
        kWatt = 59,
        kVolt = 68,
        kAmp = 77,
        kKel = 79,
        kCel = 80,
        kFah = 81,
        kNoUnits = 90,
        kOersted = 106,
        kAPerMeter = 107,
        kVPerMeter = 154,
        kKm = 162,
        kAPerM2 = 313,
        kAPerMeterSurface = 329,
        kDm = 419,
        kDefaultAngle = 822,
        kDefaultAngularSpeed = 823,
        kDefaultCapacitance = 824,
        kDefaultCurrent = 825,
        kDefaultCurrentDensity = 826,
        kDefaultConductance = 827,
        kDefaultElectricFieldStrength = 828,
        kDefaultEnergy = 829,
        kDefaultFrequency = 830,
        kDefaultInductance = 831,
        kDefaultLength = 832,
        kDefaultMagneticFieldStrength = 833,
        kDefaultMagneticInduction = 834,
        kDefaultMass = 835,
        kDefaultPower = 836,
        kDefaultPressure = 837,
        kDefaultResistance = 838,
        kDefaultSpeed = 839,
        kDefaultTemperature = 840,
        kDefaultTime = 841,
        kDefaultTorque = 842,
        kDefaultVoltage = 843,
        kDefaultForce = 844,
        kDefaultSurfaceCurrentDensity = 845
    };

    // Tables are static data; these exist for callers that initialise libraries explicitly.
    static void InitializeUnits(void* application = nullptr);

    // SI = value * factor + offset of the unit. A default-unit code converts with the current
    // default of its kind; kNoUnits and unknown codes convert with factor 1 (unknown codes assert).
    static double ConvertToSI(double value, FullUnitType units);
    static double ConvertFromSI(double siValue, FullUnitType units);

    // Unit by name (case-insensitive, exact spelling preferred) restricted to a kind; kind 15
    // accepts every kind. Empty text, "None" and "unitless" give kNoUnits. Unknown names give
    // kUndefinedUnits.
    static FullUnitType GetFullUnitType(const AString& name, UnitType kind = kAnyUnitType);
    // Definition of a unit by name (as GetFullUnitType) or by code; null when unknown. A default-unit
    // code gives the definition of the current default unit of its kind.
    static const UnitDefinition* GetUnitDef(const AString& name, UnitType kind = kAnyUnitType);
    static const UnitDefinition* GetUnitDef(FullUnitType units);
    // Kind of a unit (default-unit codes included); kNoUnitType for kNoUnits and unknown codes.
    static UnitType ConvertToUnitType(FullUnitType units);
    // A default-unit code resolved to the concrete unit it stands for now; kNoUnits or an unknown
    // code give `fallback`; any other unit is returned as it is.
    static FullUnitType CalcFullUnitType(FullUnitType units, FullUnitType fallback = kNoUnits);
    static bool IsDefaultUnitCode(FullUnitType units);
    // The default-unit code of a kind (kDefaultLength for kLength); kNoUnits for kinds without one.
    static FullUnitType GetDefaultUnitCode(UnitType kind);

    // Current default (display) unit of a kind; kNoUnits for kind 15 and unknown kinds.
    static FullUnitType GetDefaultUnits(UnitType kind);
    static const UnitDefinition* GetDefaultUnitDef(UnitType kind);
    // Makes a unit the default of its kind; false (nothing changes) for kNoUnits, default-unit
    // codes and unknown codes.
    static bool SetDefaultUnits(FullUnitType units);
    static bool SetDefaultUnitDef(const UnitDefinition* def);
    // Restores the factory defaults (tests).
    static void ResetDefaultUnits();
    // Comma-separated names of the units of a kind in table order ("nm,um,mm,..."); with
    // `withAliases` the aliases follow each name.
    static AString GetTypeChoices(UnitType kind, bool withAliases = false);
    // All units of a kind in table order.
    static std::vector<FullUnitType> GetUnitsOfType(UnitType kind);
    // Display name of a kind ("Length").
    static AString GetUnitTypeName(UnitType kind);

    // The unit of the metric family of `units` (or of the kind) that shows |siValue| with the fewest
    // digits: the largest unit in which the magnitude is at least 1 (the smallest unit when none
    // is). Units outside the family (feet, mil, ...) and affine units are returned unchanged.
    static FullUnitType GetNiceScaleUnits(double siValue, FullUnitType units);
    static FullUnitType GetNiceScaleUnits(double siValue, UnitType kind);

    // Process-wide default format of doubles in value texts, as a printf conversion; it is the
    // io library's default DoubleFormat (basekit/io/DoubleFormat.h), initially "%.15g". A single
    // conversion %g %e %f (or %G %E) with an optional precision is accepted; flags, width and 'l'
    // are accepted and ignored (texts are never padded); anything else is refused (assertion) and
    // leaves the format unchanged. Returns the previous format ("%.15g" form).
    static AString SetDefaultDoubleFormat(const AString& format);
    static AString GetDefaultDoubleFormat();
    // A number formatted with the default format (or with `format` when it is a valid one);
    // independent of the C locale.
    static AString FloatToText(double value);
    static AString FloatToText(double value, const AString& format);

    // Whether texts generated from numbers carry their unit ("1GHz" or "1"). Returns the previous.
    static bool SetMustWriteUnits(bool mustWrite);
    static bool GetMustWriteUnits();
    // When set, a unit written on a number is accepted only when the whole text is that number with
    // its unit ("2mm"), not inside an expression ("2mm+1"). Returns the previous setting.
    static bool SetDontAllowUnitsForExpressions(bool dontAllow);
    static bool GetDontAllowUnitsForExpressions();
};

// Sets the default double format for a scope and restores the previous one at its end.
class DefaultDoubleFormatScope
{
public:
    explicit DefaultDoubleFormatScope(const AString& format)
        : m_Previous(Units::SetDefaultDoubleFormat(format))
    {
    }
    ~DefaultDoubleFormatScope() { Units::SetDefaultDoubleFormat(m_Previous); }
    DefaultDoubleFormatScope(const DefaultDoubleFormatScope&) = delete;
    DefaultDoubleFormatScope& operator=(const DefaultDoubleFormatScope&) = delete;

private:
    AString m_Previous;
};

// Sets the must-write-units flag for a scope and restores it at its end.
class MustWriteUnitsScope
{
public:
    explicit MustWriteUnitsScope(bool mustWrite) : m_Previous(Units::SetMustWriteUnits(mustWrite)) {}
    ~MustWriteUnitsScope() { Units::SetMustWriteUnits(m_Previous); }
    MustWriteUnitsScope(const MustWriteUnitsScope&) = delete;
    MustWriteUnitsScope& operator=(const MustWriteUnitsScope&) = delete;

private:
    bool m_Previous;
};

// One row of the unit table.
class UnitDefinition
{
public:
    Units::FullUnitType GetFullUnitType() const { return m_Code; }
    Units::UnitType GetUnitType() const { return m_Kind; }
    // The unit's name as written after numbers ("GHz"); empty for kNoUnits.
    AString GetUnitString() const { return AString(m_Name); }
    const std::vector<const char*>& GetAliases() const { return m_Aliases; }
    double GetFactor() const { return m_Factor; }
    double GetOffset() const { return m_Offset; }
    // Part of the metric family that GetNiceScaleUnits chooses from.
    bool IsScalable() const { return m_Scalable; }
    double ToSI(double value) const { return value * m_Factor + m_Offset; }
    double FromSI(double siValue) const { return (siValue - m_Offset) / m_Factor; }

    UnitDefinition(Units::FullUnitType code, Units::UnitType kind, const char* name, double factor,
                   double offset, bool scalable, std::vector<const char*> aliases)
        : m_Code(code), m_Kind(kind), m_Name(name), m_Factor(factor), m_Offset(offset), m_Scalable(scalable),
          m_Aliases(std::move(aliases))
    {
    }

private:
    Units::FullUnitType m_Code;
    Units::UnitType m_Kind;
    const char* m_Name;
    double m_Factor;
    double m_Offset;
    bool m_Scalable;
    std::vector<const char*> m_Aliases;
};
