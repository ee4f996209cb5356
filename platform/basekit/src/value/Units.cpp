#include "basekit/value/Units.h"

#include "basekit/diag/Assert.h"
#include "basekit/io/DoubleFormat.h"

#include <array>
#include <atomic>
#include <cctype>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <mutex>
#include <unordered_map>

namespace
{

constexpr double kPi = 3.14159265358979323846;

using U = Units;

struct Row
{
    int code;
    U::UnitType kind;
    const char* name;
    double factor;
    double offset;
    bool scalable;
    std::vector<const char*> aliases;
};

// The unit table; order matters for folded-name lookups, for GetTypeChoices and for the metric
// family (scalable rows must be in increasing factor order within a kind).
const std::vector<Row>& TableRows()
{
    static const std::vector<Row> rows = {
        {0, U::kFrequency, "Hz", 1.0, 0.0, true, {}},
        {1, U::kFrequency, "kHz", 1e3, 0.0, true, {}},
        {2, U::kFrequency, "MHz", 1e6, 0.0, true, {}},
        {3, U::kFrequency, "GHz", 1e9, 0.0, true, {}},
        {4, U::kFrequency, "THz", 1e12, 0.0, true, {}},

        {12, U::kResistance, "mOhm", 1e-3, 0.0, true, {}},
        {8, U::kResistance, "ohm", 1.0, 0.0, true, {}},
        {9, U::kResistance, "kOhm", 1e3, 0.0, true, {}},
        {10, U::kResistance, "MOhm", 1e6, 0.0, true, {"megohm"}},
        {11, U::kResistance, "GOhm", 1e9, 0.0, true, {}},

        {16, U::kConductance, "uS", 1e-6, 0.0, true, {}},
        {15, U::kConductance, "mS", 1e-3, 0.0, true, {}},
        {14, U::kConductance, "S", 1.0, 0.0, true, {"siemens", "mho"}},

        {22, U::kInductance, "fH", 1e-15, 0.0, true, {}},
        {21, U::kInductance, "pH", 1e-12, 0.0, true, {}},
        {20, U::kInductance, "nH", 1e-9, 0.0, true, {}},
        {19, U::kInductance, "uH", 1e-6, 0.0, true, {}},
        {18, U::kInductance, "mH", 1e-3, 0.0, true, {}},
        {17, U::kInductance, "H", 1.0, 0.0, true, {"henry"}},

        {28, U::kCapacitance, "fF", 1e-15, 0.0, true, {}},
        {27, U::kCapacitance, "pF", 1e-12, 0.0, true, {}},
        {26, U::kCapacitance, "nF", 1e-9, 0.0, true, {}},
        {25, U::kCapacitance, "uF", 1e-6, 0.0, true, {}},
        {24, U::kCapacitance, "mF", 1e-3, 0.0, true, {}},
        {23, U::kCapacitance, "F", 1.0, 0.0, true, {"farad"}},

        {34, U::kLength, "nm", 1e-9, 0.0, true, {}},
        {35, U::kLength, "um", 1e-6, 0.0, true, {"microns", "micron"}},
        {36, U::kLength, "mm", 1e-3, 0.0, true, {}},
        {38, U::kLength, "cm", 1e-2, 0.0, false, {}},
        {419, U::kLength, "dm", 1e-1, 0.0, false, {}},
        {37, U::kLength, "meter", 1.0, 0.0, true, {"m", "meters", "metre"}},
        {162, U::kLength, "km", 1e3, 0.0, true, {}},
        {39, U::kLength, "ft", 0.3048, 0.0, false, {"feet", "foot"}},
        {40, U::kLength, "in", 0.0254, 0.0, false, {"inches", "inch"}},
        {41, U::kLength, "mil", 2.54e-5, 0.0, false, {"mils"}},
        {42, U::kLength, "uin", 2.54e-8, 0.0, false, {"microinches"}},

        {43, U::kTime, "fs", 1e-15, 0.0, true, {}},
        {44, U::kTime, "ps", 1e-12, 0.0, true, {}},
        {45, U::kTime, "ns", 1e-9, 0.0, true, {}},
        {46, U::kTime, "us", 1e-6, 0.0, true, {}},
        {47, U::kTime, "ms", 1e-3, 0.0, true, {}},
        {49, U::kTime, "s", 1.0, 0.0, true, {"sec"}},
        {48, U::kTime, "min", 60.0, 0.0, false, {}},
        {50, U::kTime, "hour", 3600.0, 0.0, false, {"hr"}},

        {51, U::kAngle, "deg", kPi / 180.0, 0.0, false, {"degree", "degrees"}},
        {52, U::kAngle, "rad", 1.0, 0.0, false, {"radian", "radians"}},
        {53, U::kAngle, "degmin", kPi / 10800.0, 0.0, false, {"arcmin"}},
        {54, U::kAngle, "degsec", kPi / 648000.0, 0.0, false, {"arcsec"}},

        {56, U::kPower, "nW", 1e-9, 0.0, true, {}},
        {57, U::kPower, "uW", 1e-6, 0.0, true, {}},
        {58, U::kPower, "mW", 1e-3, 0.0, true, {}},
        {59, U::kPower, "W", 1.0, 0.0, true, {"watt", "watts"}},
        {60, U::kPower, "kW", 1e3, 0.0, true, {}},
        {61, U::kPower, "MW", 1e6, 0.0, true, {"megawatt"}},

        {65, U::kVoltage, "nV", 1e-9, 0.0, true, {}},
        {66, U::kVoltage, "uV", 1e-6, 0.0, true, {}},
        {67, U::kVoltage, "mV", 1e-3, 0.0, true, {}},
        {68, U::kVoltage, "V", 1.0, 0.0, true, {"volt", "volts"}},
        {69, U::kVoltage, "kV", 1e3, 0.0, true, {}},
        {70, U::kVoltage, "MV", 1e6, 0.0, true, {"megavolt"}},

        {73, U::kCurrent, "pA", 1e-12, 0.0, true, {}},
        {74, U::kCurrent, "nA", 1e-9, 0.0, true, {}},
        {75, U::kCurrent, "uA", 1e-6, 0.0, true, {}},
        {76, U::kCurrent, "mA", 1e-3, 0.0, true, {}},
        {77, U::kCurrent, "A", 1.0, 0.0, true, {"amp", "ampere"}},
        {78, U::kCurrent, "kA", 1e3, 0.0, true, {}},

        {79, U::kTemperature, "kel", 1.0, 0.0, false, {"K", "kelvin"}},
        {80, U::kTemperature, "cel", 1.0, 273.15, false, {"C", "celsius"}},
        {81, U::kTemperature, "fah", 5.0 / 9.0, 459.67 * 5.0 / 9.0, false, {"fahrenheit"}},

        {84, U::kMass, "mg", 1e-6, 0.0, true, {}},
        {83, U::kMass, "g", 1e-3, 0.0, true, {"gram"}},
        {82, U::kMass, "kg", 1.0, 0.0, true, {}},
        {85, U::kMass, "lb", 0.45359237, 0.0, false, {"lbs", "pound"}},
        {86, U::kMass, "oz", 0.028349523125, 0.0, false, {"ounce"}},

        {90, U::kNoUnitType, "", 1.0, 0.0, false, {"None", "unitless"}},

        {89, U::kForce, "mN", 1e-3, 0.0, true, {}},
        {87, U::kForce, "N", 1.0, 0.0, true, {"newton"}},
        {88, U::kForce, "kN", 1e3, 0.0, true, {}},

        {102, U::kMagneticInduction, "mgauss", 1e-7, 0.0, false, {}},
        {101, U::kMagneticInduction, "gauss", 1e-4, 0.0, false, {"G"}},
        {100, U::kMagneticInduction, "utesla", 1e-6, 0.0, true, {"uT"}},
        {99, U::kMagneticInduction, "mtesla", 1e-3, 0.0, true, {"mT"}},
        {98, U::kMagneticInduction, "tesla", 1.0, 0.0, true, {"T"}},

        {107, U::kMagneticFieldStrength, "A_per_meter", 1.0, 0.0, true, {"A_per_m"}},
        {104, U::kMagneticFieldStrength, "kA_per_meter", 1e3, 0.0, true, {"kA_per_m"}},
        {106, U::kMagneticFieldStrength, "oersted", 1000.0 / (4.0 * kPi), 0.0, false, {"Oe"}},

        {92, U::kTorque, "mNewtonMeter", 1e-3, 0.0, true, {"mNm"}},
        {91, U::kTorque, "NewtonMeter", 1.0, 0.0, true, {"Nm"}},

        {93, U::kSpeed, "m_per_sec", 1.0, 0.0, false, {"m_per_s"}},
        {94, U::kSpeed, "km_per_hr", 1.0 / 3.6, 0.0, false, {"km_per_h"}},
        {95, U::kSpeed, "mph", 0.44704, 0.0, false, {"miles_per_hour"}},

        {96, U::kAngularSpeed, "rad_per_sec", 1.0, 0.0, false, {"rad_per_s"}},
        {97, U::kAngularSpeed, "deg_per_sec", kPi / 180.0, 0.0, false, {"deg_per_s"}},
        {103, U::kAngularSpeed, "rpm", 2.0 * kPi / 60.0, 0.0, false, {}},

        {115, U::kEnergy, "mJ", 1e-3, 0.0, true, {}},
        {114, U::kEnergy, "J", 1.0, 0.0, true, {"joule"}},
        {116, U::kEnergy, "kJ", 1e3, 0.0, true, {}},
        {117, U::kEnergy, "eV", 1.602176634e-19, 0.0, false, {}},

        {156, U::kElectricFieldStrength, "mV_per_meter", 1e-3, 0.0, true, {"mV_per_m"}},
        {154, U::kElectricFieldStrength, "V_per_meter", 1.0, 0.0, true, {"V_per_m"}},
        {155, U::kElectricFieldStrength, "kV_per_meter", 1e3, 0.0, true, {"kV_per_m"}},

        {108, U::kPressure, "Pa", 1.0, 0.0, true, {"pascal"}},
        {109, U::kPressure, "kPa", 1e3, 0.0, true, {}},
        {110, U::kPressure, "MPa", 1e6, 0.0, true, {}},
        {111, U::kPressure, "bar", 1e5, 0.0, false, {}},
        {112, U::kPressure, "psi", 6894.757293168, 0.0, false, {}},
        {113, U::kPressure, "atm", 101325.0, 0.0, false, {}},

        {313, U::kCurrentDensity, "A_per_m2", 1.0, 0.0, false, {"A_per_meter2"}},
        {314, U::kCurrentDensity, "A_per_mm2", 1e6, 0.0, false, {}},

        {329, U::kSurfaceCurrentDensity, "A_per_meter", 1.0, 0.0, true, {"A_per_m"}},
        {330, U::kSurfaceCurrentDensity, "kA_per_meter", 1e3, 0.0, true, {"kA_per_m"}},
    };
    return rows;
}

struct DefaultCodeRow
{
    int code;
    U::UnitType kind;
    int factoryDefault;
};

const std::array<DefaultCodeRow, 24>& DefaultCodes()
{
    static const std::array<DefaultCodeRow, 24> rows = {{
        {822, U::kAngle, 51},
        {823, U::kAngularSpeed, 96},
        {824, U::kCapacitance, 27},
        {825, U::kCurrent, 77},
        {826, U::kCurrentDensity, 313},
        {827, U::kConductance, 14},
        {828, U::kElectricFieldStrength, 154},
        {829, U::kEnergy, 114},
        {830, U::kFrequency, 3},
        {831, U::kInductance, 20},
        {832, U::kLength, 36},
        {833, U::kMagneticFieldStrength, 107},
        {834, U::kMagneticInduction, 98},
        {835, U::kMass, 82},
        {836, U::kPower, 59},
        {837, U::kPressure, 108},
        {838, U::kResistance, 8},
        {839, U::kSpeed, 93},
        {840, U::kTemperature, 80},
        {841, U::kTime, 45},
        {842, U::kTorque, 91},
        {843, U::kVoltage, 68},
        {844, U::kForce, 87},
        {845, U::kSurfaceCurrentDensity, 329},
    }};
    return rows;
}

const char* KindName(U::UnitType kind)
{
    switch (kind)
    {
    case U::kFrequency:
        return "Frequency";
    case U::kResistance:
        return "Resistance";
    case U::kConductance:
        return "Conductance";
    case U::kInductance:
        return "Inductance";
    case U::kCapacitance:
        return "Capacitance";
    case U::kLength:
        return "Length";
    case U::kTime:
        return "Time";
    case U::kAngle:
        return "Angle";
    case U::kPower:
        return "Power";
    case U::kVoltage:
        return "Voltage";
    case U::kCurrent:
        return "Current";
    case U::kTemperature:
        return "Temperature";
    case U::kMass:
        return "Mass";
    case U::kNoUnitType:
        return "None";
    case U::kMagneticInduction:
        return "MagneticInduction";
    case U::kMagneticFieldStrength:
        return "MagneticFieldStrength";
    case U::kForce:
        return "Force";
    case U::kTorque:
        return "Torque";
    case U::kSpeed:
        return "Speed";
    case U::kAngularSpeed:
        return "AngularSpeed";
    case U::kEnergy:
        return "Energy";
    case U::kElectricFieldStrength:
        return "ElectricFieldStrength";
    case U::kPressure:
        return "Pressure";
    case U::kCurrentDensity:
        return "CurrentDensity";
    case U::kSurfaceCurrentDensity:
        return "SurfaceCurrentDensity";
    default:
        return "";
    }
}

std::string Fold(const std::string& s)
{
    std::string r(s);
    for (char& c : r)
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return r;
}

class Table
{
public:
    Table()
    {
        const auto& rows = TableRows();
        m_Defs.reserve(rows.size());
        for (const Row& r : rows)
            m_Defs.emplace_back(static_cast<U::FullUnitType>(r.code), r.kind, r.name, r.factor, r.offset,
                                r.scalable, r.aliases);
        for (size_t i = 0; i < m_Defs.size(); ++i)
        {
            const UnitDefinition& d = m_Defs[i];
            m_ByCode[d.GetFullUnitType()] = i;
            AddName(d.GetUnitString(), i);
            for (const char* a : d.GetAliases())
                AddName(a, i);
        }
        for (const DefaultCodeRow& r : DefaultCodes())
        {
            m_DefaultCodeKind[r.code] = r.kind;
            m_KindDefaultCode[r.kind] = r.code;
        }
        ResetDefaults();
    }

    void ResetDefaults()
    {
        for (auto& d : m_Defaults)
            d.store(static_cast<int>(U::kNoUnits), std::memory_order_relaxed);
        for (const DefaultCodeRow& r : DefaultCodes())
            m_Defaults[r.kind].store(r.factoryDefault, std::memory_order_relaxed);
    }

    const UnitDefinition* ByCode(int code) const
    {
        auto it = m_ByCode.find(code);
        return it == m_ByCode.end() ? nullptr : &m_Defs[it->second];
    }

    const UnitDefinition* ByName(const std::string& name, U::UnitType kind) const
    {
        const UnitDefinition* best = nullptr;
        size_t bestIndex = m_Defs.size();
        auto exact = m_Exact.equal_range(name);
        for (auto it = exact.first; it != exact.second; ++it)
            if (Accepts(m_Defs[it->second], kind) && it->second < bestIndex)
            {
                best = &m_Defs[it->second];
                bestIndex = it->second;
            }
        if (best)
            return best;
        auto folded = m_Folded.equal_range(Fold(name));
        for (auto it = folded.first; it != folded.second; ++it)
            if (Accepts(m_Defs[it->second], kind) && it->second < bestIndex)
            {
                best = &m_Defs[it->second];
                bestIndex = it->second;
            }
        return best;
    }

    const std::vector<UnitDefinition>& Defs() const { return m_Defs; }

    int DefaultCodeKind(int code) const
    {
        auto it = m_DefaultCodeKind.find(code);
        return it == m_DefaultCodeKind.end() ? -1 : it->second;
    }

    int KindDefaultCode(int kind) const
    {
        auto it = m_KindDefaultCode.find(kind);
        return it == m_KindDefaultCode.end() ? static_cast<int>(U::kNoUnits) : it->second;
    }

    int DefaultOf(int kind) const
    {
        if (kind < 0 || kind >= U::kUnitTypeCount)
            return U::kNoUnits;
        return m_Defaults[kind].load(std::memory_order_relaxed);
    }

    void SetDefault(int kind, int code) { m_Defaults[kind].store(code, std::memory_order_relaxed); }

private:
    static bool Accepts(const UnitDefinition& d, U::UnitType kind)
    {
        return kind == U::kAnyUnitType || d.GetUnitType() == kind || d.GetFullUnitType() == U::kNoUnits;
    }

    void AddName(const std::string& name, size_t index)
    {
        if (name.empty())
            return;
        m_Exact.emplace(name, index);
        m_Folded.emplace(Fold(name), index);
    }

    std::vector<UnitDefinition> m_Defs;
    std::unordered_map<int, size_t> m_ByCode;
    std::unordered_multimap<std::string, size_t> m_Exact;
    std::unordered_multimap<std::string, size_t> m_Folded;
    std::unordered_map<int, int> m_DefaultCodeKind;
    std::unordered_map<int, int> m_KindDefaultCode;
    std::array<std::atomic<int>, U::kUnitTypeCount> m_Defaults;
};

const Table& GetTable()
{
    static const Table table;
    return table;
}

Table& GetMutableTable()
{
    return const_cast<Table&>(GetTable());
}

std::mutex& FormatMutex()
{
    static std::mutex m;
    return m;
}

std::atomic<bool> g_MustWriteUnits{true};
std::atomic<bool> g_DontAllowUnitsForExpressions{false};

// Reads a printf conversion of one double ("%.15g", "%-.15g", "%.3e", "%f"). Flags and width are
// accepted and ignored (texts are never padded); 'l' is accepted.
bool ParseDoubleFormat(const std::string& f, io::DoubleFormat& out)
{
    size_t i = 0;
    if (f.size() < 2 || f[i++] != '%')
        return false;
    while (i < f.size() && (f[i] == '-' || f[i] == '+' || f[i] == ' ' || f[i] == '#' || f[i] == '0'))
        ++i;
    size_t digits = 0;
    while (i < f.size() && std::isdigit(static_cast<unsigned char>(f[i])))
    {
        ++i;
        if (++digits > 2)
            return false;
    }
    int precision = 6;
    if (i < f.size() && f[i] == '.')
    {
        ++i;
        precision = 0;
        digits = 0;
        while (i < f.size() && std::isdigit(static_cast<unsigned char>(f[i])))
        {
            precision = precision * 10 + (f[i] - '0');
            ++i;
            if (++digits > 2)
                return false;
        }
    }
    if (i < f.size() && f[i] == 'l')
        ++i;
    if (i + 1 != f.size())
        return false;
    switch (f[i])
    {
    case 'g':
    case 'G':
        out = io::DoubleFormat{0, precision};
        return true;
    case 'e':
    case 'E':
        out = io::DoubleFormat{io::kScientificFlag, precision};
        return true;
    case 'f':
        out = io::DoubleFormat{io::kFixedFlag, precision};
        return true;
    default:
        return false;
    }
}

AString FormatText(const io::DoubleFormat& format)
{
    const char conv =
        (format.flags & io::kScientificFlag) ? 'e' : ((format.flags & io::kFixedFlag) ? 'f' : 'g');
    return AString("%.") + AString(std::to_string(format.precision)) + AString(std::string(1, conv));
}

} // namespace

void Units::InitializeUnits(void*)
{
    (void)GetTable();
}

double Units::ConvertToSI(double value, FullUnitType units)
{
    const UnitDefinition* def = GetUnitDef(units);
    if (!def)
    {
        BK_ASSERT_MSG(units == kNoUnits, "unknown unit code in ConvertToSI");
        return value;
    }
    return def->ToSI(value);
}

double Units::ConvertFromSI(double siValue, FullUnitType units)
{
    const UnitDefinition* def = GetUnitDef(units);
    if (!def)
    {
        BK_ASSERT_MSG(units == kNoUnits, "unknown unit code in ConvertFromSI");
        return siValue;
    }
    return def->FromSI(siValue);
}

Units::FullUnitType Units::GetFullUnitType(const AString& name, UnitType kind)
{
    const UnitDefinition* def = GetUnitDef(name, kind);
    return def ? def->GetFullUnitType() : kUndefinedUnits;
}

const UnitDefinition* Units::GetUnitDef(const AString& name, UnitType kind)
{
    std::string trimmed(name);
    while (!trimmed.empty() && std::isspace(static_cast<unsigned char>(trimmed.back())))
        trimmed.pop_back();
    size_t start = 0;
    while (start < trimmed.size() && std::isspace(static_cast<unsigned char>(trimmed[start])))
        ++start;
    trimmed.erase(0, start);
    if (trimmed.empty())
        return GetTable().ByCode(kNoUnits);
    return GetTable().ByName(trimmed, kind);
}

const UnitDefinition* Units::GetUnitDef(FullUnitType units)
{
    const Table& t = GetTable();
    int kind = t.DefaultCodeKind(units);
    if (kind >= 0)
        return t.ByCode(t.DefaultOf(kind));
    return t.ByCode(units);
}

Units::UnitType Units::ConvertToUnitType(FullUnitType units)
{
    const Table& t = GetTable();
    int kind = t.DefaultCodeKind(units);
    if (kind >= 0)
        return static_cast<UnitType>(kind);
    const UnitDefinition* def = t.ByCode(units);
    return def ? def->GetUnitType() : kNoUnitType;
}

Units::FullUnitType Units::CalcFullUnitType(FullUnitType units, FullUnitType fallback)
{
    const Table& t = GetTable();
    int kind = t.DefaultCodeKind(units);
    if (kind >= 0)
        return static_cast<FullUnitType>(t.DefaultOf(kind));
    if (units == kNoUnits || !t.ByCode(units))
        return fallback;
    return units;
}

bool Units::IsDefaultUnitCode(FullUnitType units)
{
    return GetTable().DefaultCodeKind(units) >= 0;
}

Units::FullUnitType Units::GetDefaultUnitCode(UnitType kind)
{
    return static_cast<FullUnitType>(GetTable().KindDefaultCode(kind));
}

Units::FullUnitType Units::GetDefaultUnits(UnitType kind)
{
    return static_cast<FullUnitType>(GetTable().DefaultOf(kind));
}

const UnitDefinition* Units::GetDefaultUnitDef(UnitType kind)
{
    FullUnitType u = GetDefaultUnits(kind);
    if (u == kNoUnits)
        return nullptr;
    return GetTable().ByCode(u);
}

bool Units::SetDefaultUnits(FullUnitType units)
{
    const Table& t = GetTable();
    if (units == kNoUnits || t.DefaultCodeKind(units) >= 0)
        return false;
    const UnitDefinition* def = t.ByCode(units);
    if (!def)
        return false;
    GetMutableTable().SetDefault(def->GetUnitType(), units);
    return true;
}

bool Units::SetDefaultUnitDef(const UnitDefinition* def)
{
    return def && SetDefaultUnits(def->GetFullUnitType());
}

void Units::ResetDefaultUnits()
{
    GetMutableTable().ResetDefaults();
}

AString Units::GetTypeChoices(UnitType kind, bool withAliases)
{
    AString out;
    for (const UnitDefinition& d : GetTable().Defs())
    {
        if (d.GetUnitType() != kind || d.GetFullUnitType() == kNoUnits)
            continue;
        if (!out.empty())
            out += ",";
        out += d.GetUnitString();
        if (withAliases)
            for (const char* a : d.GetAliases())
            {
                out += ",";
                out += a;
            }
    }
    return out;
}

std::vector<Units::FullUnitType> Units::GetUnitsOfType(UnitType kind)
{
    std::vector<FullUnitType> out;
    for (const UnitDefinition& d : GetTable().Defs())
        if (d.GetUnitType() == kind && d.GetFullUnitType() != kNoUnits)
            out.push_back(d.GetFullUnitType());
    return out;
}

AString Units::GetUnitTypeName(UnitType kind)
{
    return AString(KindName(kind));
}

Units::FullUnitType Units::GetNiceScaleUnits(double siValue, FullUnitType units)
{
    const UnitDefinition* def = GetUnitDef(units);
    if (!def)
        return units;
    if (!def->IsScalable() || def->GetOffset() != 0.0)
        return units;
    const UnitDefinition* best = nullptr;
    const UnitDefinition* smallest = nullptr;
    double mag = std::fabs(siValue);
    for (const UnitDefinition& d : GetTable().Defs())
    {
        if (d.GetUnitType() != def->GetUnitType() || !d.IsScalable())
            continue;
        if (!smallest || d.GetFactor() < smallest->GetFactor())
            smallest = &d;
        if (mag / d.GetFactor() >= 1.0 - 1e-12 && (!best || d.GetFactor() > best->GetFactor()))
            best = &d;
    }
    if (!std::isfinite(mag) || mag == 0.0)
        return Units::IsDefaultUnitCode(units) ? def->GetFullUnitType() : units;
    if (!best)
        best = smallest;
    return best ? best->GetFullUnitType() : units;
}

Units::FullUnitType Units::GetNiceScaleUnits(double siValue, UnitType kind)
{
    FullUnitType def = GetDefaultUnits(kind);
    if (def == kNoUnits)
        return kNoUnits;
    // Start from the SI unit of the family when the default is outside it (feet, mil).
    const UnitDefinition* d = GetTable().ByCode(def);
    if (d && !d->IsScalable())
        for (const UnitDefinition& c : GetTable().Defs())
            if (c.GetUnitType() == kind && c.IsScalable() && c.GetFactor() == 1.0)
                return GetNiceScaleUnits(siValue, c.GetFullUnitType());
    return GetNiceScaleUnits(siValue, def);
}

AString Units::SetDefaultDoubleFormat(const AString& format)
{
    std::lock_guard<std::mutex> lock(FormatMutex());
    AString previous = FormatText(io::DefaultDoubleFormat());
    io::DoubleFormat parsed;
    if (ParseDoubleFormat(format, parsed))
        io::SetDefaultDoubleFormat(parsed);
    else
        BK_ASSERT_MSG(false, "invalid default double format");
    return previous;
}

AString Units::GetDefaultDoubleFormat()
{
    return FormatText(io::DefaultDoubleFormat());
}

AString Units::FloatToText(double value)
{
    return io::FormatDouble(value);
}

AString Units::FloatToText(double value, const AString& format)
{
    io::DoubleFormat parsed;
    if (!ParseDoubleFormat(format, parsed))
        return FloatToText(value);
    return io::FormatDouble(value, parsed);
}

bool Units::SetMustWriteUnits(bool mustWrite)
{
    return g_MustWriteUnits.exchange(mustWrite);
}

bool Units::GetMustWriteUnits()
{
    return g_MustWriteUnits.load();
}

bool Units::SetDontAllowUnitsForExpressions(bool dontAllow)
{
    return g_DontAllowUnitsForExpressions.exchange(dontAllow);
}

bool Units::GetDontAllowUnitsForExpressions()
{
    return g_DontAllowUnitsForExpressions.load();
}
