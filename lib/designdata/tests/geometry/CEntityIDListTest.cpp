// ctest-label: sanitize
// Entity lists in a block: the vector form and the function form both read, a list that cannot
// be read is a read error (never an empty success), and a list is written back in its form.

#include "designdata/geometry/CEntityIDList.h"

#include <gtest/gtest.h>

namespace
{
struct ReadCase
{
    const char* text;
    io::ReadError result;
    std::vector<id::ID> faces;
    const char* written; // the item written back ("" for nothing)
};
} // namespace

TEST(CEntityIDList, BothFormsReadAndWriteBackAsRead)
{
    const ReadCase cases[] = {
        {"Faces[2: 7, 9]", io::kNoError, {7, 9}, "Faces[2: 7, 9]"},
        {"Faces(7, 9)", io::kNoError, {7, 9}, "Faces(7, 9)"},
        {"Faces(7)", io::kNoError, {7}, "Faces(7)"},
        {"Faces('x', 9)", io::kBadValue, {9}, "Faces(9)"},
        {"Faces(7, id=9)", io::kBadValue, {7}, "Faces(7)"},
        {"Faces[2: 7, 'y']", io::kBadValue, {7}, "Faces[1: 7]"},
        {"Other(1)", io::kNoError, {}, ""},
    };
    for (const ReadCase& c : cases)
    {
        SCOPED_TRACE(c.text);
        io::CBlock block;
        ASSERT_TRUE(io::CBlock::FromText(AString("$begin 'B'\n") + c.text + "\n$end 'B'\n", block));
        CEntityIDList list;
        EXPECT_EQ(list.Read(block), c.result);
        std::vector<id::ID> faces;
        for (const auto& e : list.GetEntities())
        {
            EXPECT_EQ(e->GetEntityType(), CEntityID::kFace);
            faces.push_back(e->GetID());
        }
        EXPECT_EQ(faces, c.faces);
        io::CBlock written("B");
        list.Write(written);
        const AString text = written.ToText();
        if (*c.written)
            EXPECT_NE(text.find(c.written), std::string::npos) << text;
        else
            EXPECT_EQ(written.Size(), 0u);
        // A copy writes the same.
        CEntityIDList copy(list);
        io::CBlock copied("B");
        copy.Write(copied);
        EXPECT_EQ(copied.ToText(), text);
    }
}
