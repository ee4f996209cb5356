// ctest-label: sanitize
// The design road on damaged copies of the bundled examples: each damage gives its message (with
// the setup, sweep, key and offending text) or its read code, nothing is dropped, and the design
// written back through the managers differs from the damaged file only where the damage was.

#include "designdata/design/CSimDataSession.h"
#include "designdata/design/DesignDataMessages.h"
#include "designdata/setups/CDrivenSetup.h"

#include "basekit/msg/RecordingMessageManager.h"

#include <gtest/gtest.h>

#include <fstream>
#include <functional>
#include <sstream>

namespace
{
std::string Example(const char* name)
{
    std::ifstream in(std::string(QX_DATA_DIR) + "/../examples/" + name, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

// text with every occurrence of from replaced by to (the examples keep each manager block twice).
// "anchor|from" replaces the first from after each anchor.
std::string Damage(std::string text, std::string from, const std::string& to)
{
    std::string anchor;
    if (const size_t bar = from.find('|'); bar != std::string::npos)
    {
        anchor = from.substr(0, bar);
        from = from.substr(bar + 1);
    }
    size_t found = 0;
    size_t at = 0;
    while (true)
    {
        if (!anchor.empty())
        {
            at = text.find(anchor, at);
            if (at == std::string::npos)
                break;
        }
        at = text.find(from, at);
        if (at == std::string::npos)
            break;
        text.replace(at, from.size(), to);
        at += to.size();
        ++found;
    }
    EXPECT_GT(found, 0u) << from;
    return text;
}

// a and b with every block named name taken out (the block a damage may change as a whole).
std::string Without(const std::string& text, const AString& name)
{
    io::CBlock block;
    EXPECT_TRUE(io::CBlock::FromText(text, block));
    std::function<void(io::CBlock&)> strip = [&](io::CBlock& b)
    {
        while (b.FindBlock(name))
            b.Remove(name);
        for (io::CBlock_item& item : b)
            if (io::CBlock* sub = item.AsBlock())
                strip(*sub);
    };
    strip(block);
    return block.ToText();
}

std::vector<std::string> Lines(const std::string& text)
{
    std::vector<std::string> lines;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);)
        lines.push_back(line);
    return lines;
}

// Lines of b that are not the line of a at the same place (texts of equal line counts), or -1.
int DifferingLines(const std::string& a, const std::string& b)
{
    const std::vector<std::string> la = Lines(a), lb = Lines(b);
    if (la.size() != lb.size())
        return -1;
    int differing = 0;
    for (size_t i = 0; i < la.size(); ++i)
        differing += la[i] != lb[i] ? 1 : 0;
    return differing;
}

struct DamageCase
{
    const char* what;
    const char* example;
    const char* from;
    const char* to;
    io::ReadError managersRead; // the managers' read result
    MessageCode message;        // posted by validation (text id 0: none expected)
    std::vector<AString> args;  // its arguments
    int changedLines;           // lines the write-back may differ in (each damage is there twice)
    const char* changedBlock;   // else: the one block that may differ as a whole
};
} // namespace

TEST(SimDataSessionDamage, EachDamageIsReportedAndNothingElseChanges)
{
    const MessageCode unread = ddmsg::kSweepValueUnreadable;
    const DamageCase cases[] = {
        {"unknown unit",
         "waveguide_driven.txt",
         "StopValue='12GHz'",
         "StopValue='12GHzz'",
         io::kBadValue,
         unread,
         {"Setup1", "Sweep1", "StopValue", "12GHzz"},
         2,
         nullptr},
        {"division by zero",
         "waveguide_driven.txt",
         "StartValue='8GHz'",
         "StartValue='1/0'",
         io::kBadValue,
         unread,
         {"Setup1", "Sweep1", "StartValue", "1/0"},
         2,
         nullptr},
        {"point count in words",
         "waveguide_driven.txt",
         "Count=41",
         "Count='forty'",
         io::kBadValue,
         unread,
         {"Setup1", "Sweep1", "Count", "forty"},
         2,
         nullptr},
        {"misspelt sweep type",
         "waveguide_driven.txt",
         "Type='Discrete'",
         "Type='Discrate'",
         io::kBadEnum,
         unread,
         {"Setup1", "Sweep2", "Type", "Discrate"},
         -1,
         "Sweep2"},
        {"value list entry",
         "waveguide_driven.txt",
         "ValueList('9GHz', '10GHz', '11GHz')",
         "ValueList('9GHz', 'ten', '11GHz')",
         io::kBadValue,
         unread,
         {"Setup1", "Sweep2", "ValueList", "9GHz, ten, 11GHz"},
         -1,
         "Sweep2"},
        {"sweep ID beyond 32 bits",
         "pulse_transient.txt",
         "$begin 'Transient'|ID=1",
         "ID=4294967297",
         io::kBadValue,
         {},
         {},
         2,
         nullptr},
        {"boundary kind without a record",
         "waveguide_driven.txt",
         "BoundType='Wave Port'",
         "BoundType='Warp'",
         io::kNotMade,
         {},
         {},
         0,
         nullptr},
    };
    for (const DamageCase& c : cases)
    {
        SCOPED_TRACE(c.what);
        const std::string damaged = Damage(Example(c.example), c.from, c.to);
        io::CBlock design;
        ASSERT_TRUE(io::CBlock::FromText(damaged, design));
        RecordingMessageManager messages;
        MessageManagerScope scope(messages);
        CSimDataSession session;
        EXPECT_EQ(session.Read(design), c.managersRead);
        EXPECT_EQ(session.GetSetupMgr().GetNumSetups(), 1); // nothing dropped
        const auto* setup = dynamic_cast<const CDrivenSetup*>(session.GetSetupMgr().GetSetups().front());
        ASSERT_TRUE(setup);
        EXPECT_EQ(setup->GetNumSweeps(), std::string(c.example) == "waveguide_driven.txt" ? 2 : 1);
        EXPECT_EQ(session.GetBoundaryMgr().GetNumKeptBoundaryBlocks() +
                      session.GetBoundaryMgr().GetBoundaryCount(),
                  3u);
        const bool valid = session.Validate();
        if (c.message.textId != 0)
        {
            EXPECT_FALSE(valid);
            const auto found = messages.Find(c.message);
            ASSERT_TRUE(found);
            EXPECT_EQ(found->severity, kErrorMessage);
            EXPECT_EQ(found->args, c.args);
        }
        const std::string written = session.Write().ToText();
        if (c.changedBlock)
        {
            EXPECT_EQ(Without(written, c.changedBlock), Without(damaged, c.changedBlock));
            continue;
        }
        const int differing = DifferingLines(damaged, written);
        EXPECT_GE(differing, 0);
        EXPECT_LE(differing, c.changedLines);
    }
}

TEST(SimDataSessionDamage, AnIntactExampleReadsWithoutFailures)
{
    for (const char* name : {"waveguide_driven.txt", "pulse_transient.txt"})
    {
        io::CBlock design;
        ASSERT_TRUE(io::CBlock::FromText(Example(name), design));
        RecordingMessageManager messages;
        MessageManagerScope scope(messages);
        CSimDataSession session;
        EXPECT_GE(session.Read(design), 0) << name;
        // Whether the design is ready depends on the port records, not on reading: only the
        // read findings are checked here.
        const bool valid = session.Validate();
        EXPECT_FALSE(messages.HasMessage(ddmsg::kSweepValueUnreadable))
            << name << (valid ? "" : ", not valid");
    }
}
