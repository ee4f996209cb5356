#pragma once
// Support of the generated conformance code: the sample value of every (wire, key), the
// recorder's per-call checks (WireCall) and the driver's checks of what comes back
// (WireAnswer), collected in a WireCheck.

#include "IdlFiles/WireTable.h"

#include "OrvaneCOM/OrvaneCOMPacket.h" // io::CBlock
#include "basekit/AString.h"

#include <functional>
#include <map>
#include <mutex>
#include <set>
#include <string>
#include <vector>

class IOrvaneCOMUnknown;

namespace QuexWire
{

// Sample values: none equals the value a missing key leaves (0, false, empty).
int SampleInt(int wire, int key);
double SampleDouble(int wire, int key);
bool SampleBool(int wire, int key);
AString SampleString(int wire, int key);
io::CBlock SampleBlock(int wire, int key);
// The key offset of the value answered in an argument that travels both ways.
inline constexpr int kInOutAnswerOffset = 500;

using InterfaceProvider = std::function<IOrvaneCOMUnknown*(int wire, int key, const char* name)>;

// What the recorders and drivers found; safe to use from several threads.
class WireCheck
{
public:
    void Seen(const WireInterface& face, int wire);
    void Fail(const std::string& text);
    std::vector<std::string> Failures() const;
    std::set<int> SeenWires(const WireInterface& face) const;
    // Interface arguments must arrive non-null (false: null expected).
    void SetExpectInterfaces(bool expect);
    bool ExpectInterfaces() const;

private:
    mutable std::mutex m_Mutex;
    std::vector<std::string> m_Failures;
    std::map<std::string, std::set<int>> m_Seen;
    bool m_ExpectInterfaces = true;
};

// One received call of a recorder.
class WireCall
{
public:
    WireCall(WireCheck& check, const WireInterface& face, int wire);

    void In(int key, int value);
    void In(int key, bool value);
    void In(int key, double value);
    void In(int key, const AString& value);
    void In(int key, const io::CBlock& value);
    void Interface(int key, IOrvaneCOMUnknown* value);
    template <class T> void Out(int key, T& value) { Sample(key, value); }
    template <class T> void InOut(int key, T& value)
    {
        In(key, static_cast<const T&>(value));
        Sample(key + kInOutAnswerOffset, value);
    }

private:
    void Sample(int key, int& value) const { value = SampleInt(m_Wire, key); }
    void Sample(int key, bool& value) const { value = SampleBool(m_Wire, key); }
    void Sample(int key, double& value) const { value = SampleDouble(m_Wire, key); }
    void Sample(int key, AString& value) const { value = SampleString(m_Wire, key); }
    void Sample(int key, io::CBlock& value) const { value = SampleBlock(m_Wire, key); }
    void Mismatch(int key, const std::string& got) const;

    WireCheck& m_Check;
    const WireInterface& m_Face;
    int m_Wire;
};

// The answer of one driven call.
class WireAnswer
{
public:
    WireAnswer(WireCheck& check, const WireInterface& face, int wire, int result, int expected);

    void Out(int key, int value) { Expect(key, value); }
    void Out(int key, bool value) { Expect(key, value); }
    void Out(int key, double value) { Expect(key, value); }
    void Out(int key, const AString& value) { Expect(key, value); }
    void Out(int key, const io::CBlock& value) { Expect(key, value); }
    template <class T> void InOut(int key, const T& value) { Expect(key + kInOutAnswerOffset, value, key); }

private:
    void Expect(int sampleKey, int value, int key = -1);
    void Expect(int sampleKey, bool value, int key = -1);
    void Expect(int sampleKey, double value, int key = -1);
    void Expect(int sampleKey, const AString& value, int key = -1);
    void Expect(int sampleKey, const io::CBlock& value, int key = -1);
    void Mismatch(int key, const std::string& got) const;

    WireCheck& m_Check;
    const WireInterface& m_Face;
    int m_Wire;
};

} // namespace QuexWire
