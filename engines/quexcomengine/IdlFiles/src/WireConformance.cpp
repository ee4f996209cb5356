#include "IdlFiles/WireConformance.h"

#include <sstream>

namespace QuexWire
{

int SampleInt(int wire, int key)
{
    return -(wire * 1000 + key * 7 + 3);
}

double SampleDouble(int wire, int key)
{
    // Dyadic fractions: exact through the text form of any precision.
    return wire + key / 16.0 + 0.5;
}

bool SampleBool(int, int)
{
    return true;
}

AString SampleString(int wire, int key)
{
    std::ostringstream s;
    s << "w" << wire << " k" << key << " \"quoted\" {braces} $end";
    return AString(s.str());
}

io::CBlock SampleBlock(int wire, int key)
{
    std::ostringstream name;
    name << "W" << wire << "K" << key;
    io::CBlock block(AString(name.str()));
    block.Add("Number", SampleInt(wire, key));
    block.Add("Text", SampleString(wire, key));
    io::CBlock sub("Sub");
    sub.Add("Real", SampleDouble(wire, key));
    block.AddBlock(sub);
    return block;
}

void WireCheck::Seen(const WireInterface& face, int wire)
{
    std::lock_guard lock(m_Mutex);
    m_Seen[face.name].insert(wire);
}

void WireCheck::Fail(const std::string& text)
{
    std::lock_guard lock(m_Mutex);
    m_Failures.push_back(text);
}

std::vector<std::string> WireCheck::Failures() const
{
    std::lock_guard lock(m_Mutex);
    return m_Failures;
}

std::set<int> WireCheck::SeenWires(const WireInterface& face) const
{
    std::lock_guard lock(m_Mutex);
    auto it = m_Seen.find(face.name);
    return it == m_Seen.end() ? std::set<int>{} : it->second;
}

void WireCheck::SetExpectInterfaces(bool expect)
{
    std::lock_guard lock(m_Mutex);
    m_ExpectInterfaces = expect;
}

bool WireCheck::ExpectInterfaces() const
{
    std::lock_guard lock(m_Mutex);
    return m_ExpectInterfaces;
}

namespace
{
std::string Where(const WireInterface& face, int wire, int key)
{
    std::ostringstream s;
    s << face.name << " wire " << wire;
    if (const WireMethod* m = face.FindWire(wire))
        s << " (" << m->name << ")";
    if (key >= 0)
        s << " key " << key;
    return s.str();
}
template <class T> std::string Text(const T& value)
{
    std::ostringstream s;
    s << value;
    return s.str();
}
} // namespace

WireCall::WireCall(WireCheck& check, const WireInterface& face, int wire)
    : m_Check(check), m_Face(face), m_Wire(wire)
{
    m_Check.Seen(face, wire);
}

void WireCall::Mismatch(int key, const std::string& got) const
{
    m_Check.Fail(Where(m_Face, m_Wire, key) + " received " + got);
}

void WireCall::In(int key, int value)
{
    if (value != SampleInt(m_Wire, key))
        Mismatch(key, Text(value));
}
void WireCall::In(int key, bool value)
{
    if (value != SampleBool(m_Wire, key))
        Mismatch(key, Text(value));
}
void WireCall::In(int key, double value)
{
    if (value != SampleDouble(m_Wire, key))
        Mismatch(key, Text(value));
}
void WireCall::In(int key, const AString& value)
{
    if (value != SampleString(m_Wire, key))
        Mismatch(key, "'" + std::string(value) + "'");
}
void WireCall::In(int key, const io::CBlock& value)
{
    if (!value.IsEqual(SampleBlock(m_Wire, key)))
        Mismatch(key, "block '" + std::string(value.Pack()) + "'");
}
void WireCall::Interface(int key, IOrvaneCOMUnknown* value)
{
    if ((value != nullptr) != m_Check.ExpectInterfaces())
        Mismatch(key, value ? "an interface" : "no interface");
}

WireAnswer::WireAnswer(WireCheck& check, const WireInterface& face, int wire, int result, int expected)
    : m_Check(check), m_Face(face), m_Wire(wire)
{
    if (result != expected)
        m_Check.Fail(Where(face, wire, -1) + " answered " + Text(result));
}

void WireAnswer::Mismatch(int key, const std::string& got) const
{
    m_Check.Fail(Where(m_Face, m_Wire, key) + " returned " + got);
}

void WireAnswer::Expect(int sampleKey, int value, int key)
{
    if (value != SampleInt(m_Wire, sampleKey))
        Mismatch(key < 0 ? sampleKey : key, Text(value));
}
void WireAnswer::Expect(int sampleKey, bool value, int key)
{
    if (value != SampleBool(m_Wire, sampleKey))
        Mismatch(key < 0 ? sampleKey : key, Text(value));
}
void WireAnswer::Expect(int sampleKey, double value, int key)
{
    if (value != SampleDouble(m_Wire, sampleKey))
        Mismatch(key < 0 ? sampleKey : key, Text(value));
}
void WireAnswer::Expect(int sampleKey, const AString& value, int key)
{
    if (value != SampleString(m_Wire, sampleKey))
        Mismatch(key < 0 ? sampleKey : key, "'" + std::string(value) + "'");
}
void WireAnswer::Expect(int sampleKey, const io::CBlock& value, int key)
{
    if (!value.IsEqual(SampleBlock(m_Wire, sampleKey)))
        Mismatch(key < 0 ? sampleKey : key, "block '" + std::string(value.Pack()) + "'");
}

} // namespace QuexWire
