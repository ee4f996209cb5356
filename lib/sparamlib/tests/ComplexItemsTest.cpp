// ctest-label: sanitize
#include "NetworkTestHelpers.h"

#include "sparamlib/ComplexItems.h"

#include <gtest/gtest.h>

using namespace testing_helpers;

namespace
{
io::CBlock Parse(const char* text)
{
    io::CBlock b;
    AString err;
    EXPECT_TRUE(io::CBlock::FromText(text, b, &err)) << err;
    return b;
}
} // namespace

TEST(ComplexItems, MatrixAndVectorRoundTripThroughText)
{
    const ComplexMatrix I = Identity(2);
    io::CBlock holder("x");
    holder.Append(WriteComplexMatrixItem(I, "SMatrix"));
    const io::CBlock* item = holder.FindBlock("SMatrix");
    ASSERT_TRUE(item);
    long long m = 0, n = 0;
    EXPECT_TRUE(item->Query("m", m) && item->Query("n", n));
    EXPECT_EQ(m, 2);
    EXPECT_EQ(n, 2);
    ASSERT_TRUE(item->FindBlock("r0") && item->FindBlock("r1"));
    EXPECT_EQ(item->FindBlock("r1")->Size(), 2u);
    EXPECT_EQ(item->FindBlock("r1")->GetItem(0).GetName(), "c");

    std::mt19937 rng(1);
    const ComplexMatrix R = RandomMatrix(3, 4, rng);
    const ComplexVector v = RandomZo(5, rng);
    io::CBlock b("Data");
    b.Append(WriteComplexMatrixItem(R));
    b.Append(WriteComplexVectorItem(v));
    b.Append(WriteComplexMatrixItem(ComplexMatrix(), "Empty"));
    io::CBlock back;
    ASSERT_TRUE(io::CBlock::FromText(b.ToText(io::DoubleFormat{0, 17}), back));
    ComplexMatrix R2(3, 4);
    ComplexVector v2(5);
    ComplexMatrix e;
    ASSERT_TRUE(ReadComplexMatrixItem(R2, back.FindItem("matrix")));
    ASSERT_TRUE(ReadComplexVectorItem(v2, back.FindItem("vector")));
    ASSERT_TRUE(ReadComplexMatrixItem(e, back.FindItem("Empty")));
    EXPECT_EQ(R2, R);
    EXPECT_EQ(v2, v);
}

TEST(ComplexItems, LenientAndFailingReads)
{
    // Fewer elements than n read as zero; without n the count of r0 is used.
    io::CBlock b =
        Parse("$begin 'x'\n$begin 'V'\nn=3\n$begin 'r0'\nc(1, 2)\n$end 'r0'\n$end 'V'\n"
              "$begin 'W'\n$begin 'r0'\nc(1, 2)\nc(3)\n$end 'r0'\n$end 'W'\n"
              "$begin 'M'\nn=2\n$begin 'r0'\nc(5, 6)\nc(7, 8)\n$end 'r0'\n$end 'M'\n"
              "$begin 'Bad'\nn=2\n$begin 'r0'\nc('x', 1)\nc(1)\n$end 'r0'\n$end 'Bad'\n$end 'x'\n");
    ComplexVector v(3, Complex(9.0, 9.0));
    ASSERT_TRUE(ReadComplexVectorItem(v, b.FindItem("V")));
    EXPECT_EQ(v[0], Complex(1.0, 2.0));
    EXPECT_EQ(v[2], Complex(0.0));
    ComplexVector w(2, Complex(0.0, 4.0));
    ASSERT_TRUE(ReadComplexVectorItem(w, b.FindItem("W")));
    EXPECT_EQ(w[1], Complex(3.0, 4.0)); // a single argument keeps the imaginary part
    ComplexVector wrongSize(4, Complex(1.0));
    EXPECT_FALSE(ReadComplexVectorItem(wrongSize, b.FindItem("W")));
    EXPECT_EQ(wrongSize, ComplexVector(4, Complex(1.0)));
    ComplexMatrix row(1, 2); // no "m": one row
    ASSERT_TRUE(ReadComplexMatrixItem(row, b.FindItem("M")));
    EXPECT_EQ(row[0][1], Complex(7.0, 8.0));
    ComplexMatrix two(2, 2);
    EXPECT_FALSE(ReadComplexMatrixItem(two, b.FindItem("M")));
    ComplexVector bad(2);
    EXPECT_FALSE(ReadComplexVectorItem(bad, b.FindItem("Bad")));
    EXPECT_FALSE(ReadComplexVectorItem(bad, nullptr));
    EXPECT_FALSE(ReadComplexMatrixItem(two, b.FindItem("Missing")));
    Complex z(1.0, 1.0);
    io::CBlock_value notFunc("c", 1.0);
    EXPECT_FALSE(ReadComplexElement(z, &notFunc));
}

TEST(ComplexItems, StoredSizeFallbackReducesToKeptEntries)
{
    // The solution keeps entries 0 and 2 of 3 stored ones.
    CNetworkModalSolution sol({CNetworkMatrixEntry("A", 0), CNetworkMatrixEntry("C", 1)});
    sol.SetStoredEntryMapping(3, {0, -1, 1});
    ComplexMatrix stored(3, 3);
    ComplexVector storedV(3);
    for (int i = 0; i < 3; ++i)
    {
        storedV[i] = Complex(i + 1.0);
        for (int j = 0; j < 3; ++j)
            stored[i][j] = Complex(10.0 * i + j);
    }
    io::CBlock b("x");
    b.Append(WriteComplexMatrixItem(stored, "S"));
    b.Append(WriteComplexVectorItem(storedV, "V"));

    ComplexMatrix m(2, 2);
    sparam::DeepCopyPtr<ComplexMatrix> extra;
    ASSERT_TRUE(ReadStoredMatrixItem(m, b.FindItem("S"), 2, &sol, &extra));
    EXPECT_EQ(m[0][1], Complex(2.0));
    EXPECT_EQ(m[1][0], Complex(20.0));
    EXPECT_EQ(m[1][1], Complex(22.0));
    ASSERT_TRUE(extra);
    EXPECT_EQ(extra->num_rows(), 3);
    EXPECT_EQ(extra->num_cols(), 2);
    EXPECT_EQ((*extra)[1][1], Complex(12.0));
    ComplexVector v(2);
    ASSERT_TRUE(ReadStoredVectorItem(v, b.FindItem("V"), 2, &sol));
    EXPECT_EQ(v[1], Complex(3.0));
    // Without an owning solution the same item fails.
    ComplexMatrix m2(2, 2);
    EXPECT_FALSE(ReadStoredMatrixItem(m2, b.FindItem("S"), 2, nullptr));
}
