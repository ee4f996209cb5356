// ctest-label: sanitize
// Records: one DoDataExchange for both directions, Read/Write on a block, the sub-block form,
// the read status, packing, and item records stored as one function item.

#include "basekit/io/Streamio.h"
#include "basekit/io/DataExchange.h"

#include <gtest/gtest.h>

#include <vector>

using namespace io;

namespace
{

class CSweep : public CStreamio_block_object
{
public:
    int m_ID = 0;
    double m_Start = 0;
    AString m_Name;
    int m_Type = 0;
    std::vector<int> m_Faces;
    bool m_RequireID = false;

    AString GetItemName() const override { return "Sweep"; }
    ReadError DoDataExchange(CBlock& block, bool reading) override
    {
        CReadError result;
        result += io::DoDataExchange(block, reading, "ID", m_ID, m_RequireID ? kExcRequired : kExcOptional);
        result += io::DoDataExchange(block, reading, "Start", m_Start);
        if (!IsInScripting())
            result += io::DoDataExchange(block, reading, "Name", m_Name);
        result += DoDataExchangeEnum(block, reading, "Type", m_Type, {"Discrete", "Fast", "Interpolating"});
        result += io::DoDataExchange(block, reading, "Faces", m_Faces);
        return result;
    }
};

// A record stored as one function item: Entry(id, 'name', weight=w).
class CEntry : public CStreamio_item_object
{
public:
    int m_ID = 0;
    AString m_Name;
    double m_Weight = 1;

    AString GetItemName() const override { return "Entry"; }
    CBlock_ptr<CBlock_item> BlockItem() const override
    {
        auto f = std::make_shared<CBlock_func>(GetItemName());
        *f << m_ID << m_Name;
        f->Add("weight", m_Weight);
        return f;
    }
    bool BlockItem(const CBlock_item& item) override
    {
        const CBlock_func* f = item.AsFunc();
        if (!f)
            return false;
        f->Rewind();
        f->ResetFound();
        *f >> m_ID >> m_Name;
        const bool ok = f->Found();
        f->Query("weight", m_Weight); // optional
        return ok;
    }
};

} // namespace

TEST(StreamioTest, WriteThenReadRestoresTheRecord)
{
    CSweep s;
    s.m_ID = 3;
    s.m_Start = 1e9;
    s.m_Name = "Sweep 'one'";
    s.m_Type = 2;
    s.m_Faces = {12, 14};
    CBlock parent("Setup");
    s.WriteBlockItem(parent);
    EXPECT_EQ(parent.ToText(), "$begin 'Setup'\n"
                               "\t$begin 'Sweep'\n"
                               "\t\tID=3\n"
                               "\t\tStart=1000000000\n"
                               "\t\tName='Sweep \\'one\\''\n"
                               "\t\tType='Interpolating'\n"
                               "\t\tFaces[2: 12, 14]\n"
                               "\t$end 'Sweep'\n"
                               "$end 'Setup'\n");

    CBlock text;
    ASSERT_TRUE(CBlock::FromText(parent.ToText(), text));
    CSweep r;
    EXPECT_EQ(r.ReadBlockItem(text), kNoError);
    EXPECT_EQ(r.GetReadStatus(), kNoError);
    EXPECT_EQ(r.m_ID, 3);
    EXPECT_EQ(r.m_Start, 1e9);
    EXPECT_EQ(r.m_Name, s.m_Name);
    EXPECT_EQ(r.m_Type, 2);
    EXPECT_EQ(r.m_Faces, s.m_Faces);

    // Write/Read on a block's own items.
    CBlock flat("Flat");
    s.Write(flat);
    EXPECT_EQ(flat.Size(), 5u);
    CSweep f;
    EXPECT_EQ(f.Read(flat), kNoError);
    EXPECT_EQ(f.m_Faces, s.m_Faces);
}

TEST(StreamioTest, ReadStatusCombinesAndIsNeverResetByItself)
{
    CSweep r;
    CBlock parent("P");
    EXPECT_EQ(r.ReadBlockItem(parent), kMissing); // no sub-block
    EXPECT_EQ(r.GetReadStatus(), kMissing);

    CBlock partial("Sweep");
    partial.Add("ID", 5);
    partial.Add("Type", "Unknown");
    EXPECT_EQ(r.Read(partial), kBadEnum); // keys missing (2) and a bad name (-2): -2 wins
    EXPECT_EQ(r.m_ID, 5);
    EXPECT_EQ(r.GetReadStatus(), kBadEnum);

    CBlock good("Sweep");
    CSweep().Write(good);
    EXPECT_EQ(r.Read(good), kNoError);
    EXPECT_EQ(r.GetReadStatus(), kBadEnum); // a later good read does not clear it
    r.RecordError(kBadValue);
    EXPECT_EQ(r.GetReadStatus(), kBadValue);
    r.ClearReadStatus();
    EXPECT_EQ(r.GetReadStatus(), kNoError);

    // A required key that is missing throws inside DoDataExchange; Read catches and records it.
    CSweep required;
    required.m_RequireID = true;
    EXPECT_EQ(required.Read(CBlock("Sweep")), kMissing);
    EXPECT_EQ(required.GetReadStatus(), kMissing);
}

TEST(StreamioTest, PacksAsBlockTextAndStreams)
{
    CSweep s;
    s.m_ID = 9;
    s.m_Start = 0.1;
    s.SetIsInScripting(true);
    EXPECT_TRUE(s.IsInScripting());
    const AString packed = s.Pack(kScientificFlag, 16);
    EXPECT_EQ(packed,
              "$begin 'Sweep'\n\tID=9\n\tStart=1.0000000000000001e-01\n\tType='Discrete'\n\tFaces[0:]\n"
              "$end 'Sweep'\n");
    CSweep u;
    u.m_Name = "kept";
    EXPECT_TRUE(u.Unpack(packed));
    EXPECT_EQ(u.m_Start, 0.1);
    EXPECT_EQ(u.m_Name, "kept");
    EXPECT_EQ(u.GetReadStatus(), kMissing); // written in scripting mode, without "Name"
    EXPECT_FALSE(u.Unpack("$begin 'Sweep' ID=1"));
    EXPECT_EQ(u.GetReadStatus(), kBadValue);
    EXPECT_EQ(s.BinarySize(), s.Pack().size());

    CToken_ostring out;
    out << s << s;
    CToken_istring in(out.str());
    CSweep a, b;
    in >> a >> b;
    EXPECT_TRUE(in.good());
    EXPECT_EQ(b.m_ID, 9);

    CSweep copy = s;
    EXPECT_TRUE(copy.IsInScripting());
    CBlock args("Args");
    args.Add("a", 1);
    s.SetScriptArgBlock(args);
    EXPECT_EQ(s.GetScriptArgBlock().Size(), 1u);
    EXPECT_TRUE(CSweep().GetScriptArgBlock().Empty());
}

TEST(StreamioTest, ItemRecordsLiveAsOneFunctionItem)
{
    CEntry e;
    e.m_ID = 4;
    e.m_Name = "port 1";
    e.m_Weight = 0.5;
    CBlock b("Entries");
    b << e << e;
    EXPECT_EQ(b.ToText(),
              "$begin 'Entries'\n\tEntry(4, 'port 1', weight=0.5)\n\tEntry(4, 'port 1', weight=0.5)\n"
              "$end 'Entries'\n");
    CEntry r;
    b >> r;
    EXPECT_TRUE(b.Found());
    EXPECT_EQ(r.m_ID, 4);
    EXPECT_EQ(r.m_Name, "port 1");
    EXPECT_EQ(r.m_Weight, 0.5);

    EXPECT_EQ(e.Pack(), "Entry(4, 'port 1', weight=0.5)\n");
    CEntry u;
    EXPECT_TRUE(u.Unpack("Entry(7, 'x')"));
    EXPECT_EQ(u.m_ID, 7);
    EXPECT_FALSE(u.Unpack("Entry(7"));
    EXPECT_FALSE(u.Unpack("Entry('not a number', 'x')"));

    CBlock empty("E");
    CEntry missing;
    empty >> missing;
    EXPECT_FALSE(empty.Found());
}
