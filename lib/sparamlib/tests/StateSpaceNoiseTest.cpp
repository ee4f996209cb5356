#include "sparamlib/CNoiseDataSolution.h"
#include "sparamlib/CStateSpaceModel.h"
#include "sparamlib/ComplexItems.h"

#include <gtest/gtest.h>

using sparam::Complex;

namespace
{
io::CBlock ThroughText(const io::CBlock& b)
{
    io::CBlock back;
    AString err;
    EXPECT_TRUE(io::CBlock::FromText(b.ToText(io::DoubleFormat{0, 17}), back, &err)) << err;
    return back;
}
} // namespace

TEST(StateSpaceModel, SinglePoleMatchesClosedFormAndRoundTrips)
{
    CStateSpaceModel model;
    model.Resize(2);
    const Complex a(-2e9, 1e8), b(3.0, 0.0), c(1e9, -2e8), d(0.1, 0.0);
    model.SetEntry(1, 0, 1, {a}, {b}, {c}, d);
    model.SetEntry(0, 1, 0, {}, {}, {}, Complex(0.0));
    const double pi = 3.141592653589793;
    for (double f : {0.0, 1e8, 2.5e9})
    {
        const Complex expect = c * b / (Complex(0.0, 2 * pi * f) - a) + d;
        EXPECT_LT((model.Evaluate(1, 0, f) - expect).Abs(), 1e-12 * expect.Abs());
        EXPECT_EQ(model.Evaluate(0, 1, f), Complex(0.0)); // no states
        EXPECT_EQ(model.Evaluate(0, 0, f), Complex(0.0)); // unset
    }

    io::CBlock parent("Solution");
    parent.Append(model.Write("StateSpaceModel"));
    const io::CBlock back = ThroughText(parent);
    const io::CBlock* ssm = back.FindBlock("StateSpaceModel");
    ASSERT_TRUE(ssm);
    EXPECT_TRUE(ssm->FindBlock("SSM,1"));  // row 1, column 0
    EXPECT_TRUE(ssm->FindBlock("SSM,2"));  // row 0, column 1
    EXPECT_FALSE(ssm->FindBlock("SSM,0")); // unset entries are skipped
    EXPECT_FALSE(ssm->FindBlock("SSM,2")->FindBlock("A"));
    CStateSpaceModel read;
    EXPECT_EQ(read.Read(ssm, 2), 0);
    EXPECT_EQ(read.GetNumberOfPorts(), 2);
    ASSERT_TRUE(read.GetEntry(1, 0));
    EXPECT_EQ(*read.GetEntry(1, 0), *model.GetEntry(1, 0));
    EXPECT_EQ(read.GetEntry(0, 0), nullptr);
    CStateSpaceModel copy(read);
    EXPECT_EQ(*copy.GetEntry(1, 0), *model.GetEntry(1, 0));
    CStateSpaceModel shape(read, CStateSpaceModel::ShapeOnly{});
    EXPECT_EQ(shape.GetNumberOfPorts(), 2);
    EXPECT_EQ(shape.GetEntry(1, 0), nullptr);
}

TEST(StateSpaceModel, BadBlocksFail)
{
    // B with three rows while two states are declared; a port count above the owner's size;
    // a hostile state count. All fail with 1 and allocate nothing large.
    sparam::ComplexMatrix b3(3, 1);
    io::CBlock m("StateSpaceModel");
    m.Add("NumberOfPorts", 1);
    io::CBlock& e = m.AddBlock("SSM,0");
    e.Add("NumberOfStates", 2);
    e.Append(WriteComplexMatrixItem(b3, "B"));
    CStateSpaceModel model;
    EXPECT_EQ(model.Read(&m), 1);

    io::CBlock big("StateSpaceModel");
    big.Add("NumberOfPorts", 1000000);
    EXPECT_EQ(model.Read(&big), 1);
    io::CBlock owner("StateSpaceModel");
    owner.Add("NumberOfPorts", 5);
    EXPECT_EQ(model.Read(&owner, 4), 1);
    io::CBlock states("StateSpaceModel");
    states.Add("NumberOfPorts", 1);
    io::CBlock& s = states.AddBlock("SSM,0");
    s.Add("NumberOfStates", 2000000000);
    io::CBlock& a = s.AddBlock("A");
    a.Add("m", 2000000000);
    a.Add("n", 2000000000);
    EXPECT_EQ(model.Read(&states), 1);
    EXPECT_EQ(model.Read(nullptr), 0);
}

TEST(NoiseDataSolution, RoundTripDuplicatesAndCopies)
{
    CNoiseDataSolution sol;
    sol.SetType(CNoiseDataSolution::kNoiseFigure);
    for (double f : {3e9, 1e9, 2e9})
    {
        CNoiseData* p = sol.GetOrCreateNoiseData(f);
        EXPECT_TRUE(p->SetNoiseParameters(f * 1e-9, 0.25, -120.0, 10.0));
        EXPECT_EQ(p->GetFrequency(), f);
    }
    EXPECT_EQ(sol.GetOrCreateNoiseData(1e9), sol.FindNoiseData(1e9));
    EXPECT_NE(sol.GetOrCreateNoiseData(std::nextafter(1e9, 2e9)), sol.FindNoiseData(1e9));
    EXPECT_TRUE(sol.RemoveNoiseData(std::nextafter(1e9, 2e9)));
    EXPECT_FALSE(sol.RemoveNoiseData(7.0));

    io::CBlock b("NoiseSolution");
    ASSERT_TRUE(sol.Write(b));
    io::CBlock back = ThroughText(b);
    CNoiseDataSolution read;
    EXPECT_EQ(read.Read(back), 0);
    EXPECT_EQ(read.GetType(), CNoiseDataSolution::kNoiseFigure);
    ASSERT_EQ(read.Size(), 3u);
    EXPECT_EQ(read.FindNoiseData(2e9)->m_Fmin, 2.0);
    double fmin = 0, mag = 0, ang = 0, rn = 0;
    read.FindNoiseData(2e9)->GetNoiseParameters(fmin, mag, ang, rn);
    EXPECT_EQ(fmin, 2.0);
    EXPECT_EQ(mag, 0.25);
    EXPECT_EQ(ang, -120.0);
    EXPECT_EQ(rn, 10.0);
    EXPECT_EQ(read.FindNoiseData(2e9)->GetSolution(), &read);
    // The record's keys, in their order.
    const io::CBlock* point = b.FindBlock("Frequencies")->GetItem(0).AsBlock();
    ASSERT_TRUE(point);
    ASSERT_EQ(point->Size(), 5u);
    const char* keys[] = {"Frequency", "Fmin", "GoptMag", "GoptAng", "Rn"};
    for (size_t i = 0; i < 5; ++i)
        EXPECT_EQ(point->GetItem(i).GetName(), AString(keys[i])) << i;
    // A lookup does not create records.
    EXPECT_EQ(read.FindNoiseData(2.5e9), nullptr);
    EXPECT_EQ(read.Size(), 3u);

    // A duplicate frequency keeps the first point and gives status 1.
    io::CBlock* freqs = back.FindBlock("Frequencies");
    io::CBlock dup = freqs->GetItem(1).AsBlock() ? *freqs->GetItem(1).AsBlock() : io::CBlock();
    dup.Remove("Fmin");
    dup.Add("Fmin", 99.0);
    freqs->AddBlock(dup);
    EXPECT_EQ(read.Read(back), 1);
    EXPECT_EQ(read.Size(), 3u);
    EXPECT_EQ(read.FindNoiseData(2e9)->m_Fmin, 2.0);

    // A solution without points writes only its type.
    CNoiseDataSolution none;
    io::CBlock nb("NoiseSolution");
    ASSERT_TRUE(none.Write(nb));
    EXPECT_FALSE(nb.FindBlock("Frequencies"));

    CNoiseDataSolution copy(sol);
    ASSERT_EQ(copy.Size(), 3u);
    EXPECT_NE(copy.FindNoiseData(3e9), sol.FindNoiseData(3e9));
    EXPECT_EQ(copy.FindNoiseData(3e9)->GetSolution(), &copy);
    EXPECT_EQ(copy.AddCopy(sol.FindNoiseData(3e9)), copy.FindNoiseData(3e9));

    // Assignment keeps the target's owner; copy construction copies it.
    CNoiseData lone;
    lone = *sol.FindNoiseData(3e9);
    EXPECT_EQ(lone.GetSolution(), nullptr);
    EXPECT_EQ(lone.GetFrequency(), 3e9);
    EXPECT_EQ(CNoiseData(*sol.FindNoiseData(3e9)).GetSolution(), &sol);
}

TEST(NoiseDataSolution, ReadsTheComplexOptimumReflection)
{
    // A record stored with one complex "GammaOpt" item reads as modulus and angle in degrees;
    // the Part's keys win when both forms are present.
    struct
    {
        const char* what;
        bool polarKeys;
        double mag, ang;
    } cases[] = {{"complex item only", false, 0.5, -90.0}, {"polar keys present", true, 0.3, 45.0}};
    for (const auto& c : cases)
    {
        io::CBlock b("DataPoint");
        b.Add("Frequency", 1e9);
        b.Add("Fmin", 1.5);
        io::CBlock_func& g = b.AddFunc("GammaOpt");
        g.AddValue(0.0);
        g.AddValue(-0.5);
        if (c.polarKeys)
        {
            b.Add("GoptMag", 0.3);
            b.Add("GoptAng", 45.0);
        }
        b.Add("Rn", 7.0);
        CNoiseData d;
        EXPECT_EQ(d.Read(b), 0) << c.what;
        double fmin = 0, mag = 0, ang = 0, rn = 0;
        d.GetNoiseParameters(fmin, mag, ang, rn);
        EXPECT_EQ(fmin, 1.5) << c.what;
        EXPECT_NEAR(mag, c.mag, 1e-15) << c.what;
        EXPECT_NEAR(ang, c.ang, 1e-12) << c.what;
        EXPECT_EQ(rn, 7.0) << c.what;
    }
    // A point without keys: frequency 0, all values 0.
    CNoiseData empty;
    EXPECT_EQ(empty.Read(io::CBlock("DataPoint")), 0);
    double fmin = 1, mag = 1, ang = 1, rn = 1;
    empty.GetNoiseParameters(fmin, mag, ang, rn);
    EXPECT_EQ(fmin + mag + ang + rn + empty.GetFrequency(), 0.0);
}
