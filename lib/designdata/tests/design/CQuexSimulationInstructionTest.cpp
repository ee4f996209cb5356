#include "designdata/design/CQuexSimulationInstruction.h"

#include "basekit/io/CBlock.h"

#include <gtest/gtest.h>

namespace
{

CQuexSimulationInstruction Instruction(int index, id::ID domain)
{
    CQuexSimulationInstruction instr(index);
    instr.m_DomainID = domain;
    return instr;
}

io::CBlock Written(const CQuexSimulationInstruction& instr)
{
    io::CBlock block;
    instr.WriteBlockItem(block);
    const io::CBlock* sub = block.FindBlock(instr.GetItemName().c_str());
    EXPECT_NE(sub, nullptr);
    return sub ? *sub : io::CBlock();
}

} // namespace

TEST(CQuexSimulationInstruction, NamesItsBlockByIndexAndItsMachineByDomainOrProcessor)
{
    CQuexSimulationInstruction instr = Instruction(2, 4);
    EXPECT_EQ(instr.GetItemName(), "Processor3");
    EXPECT_EQ(instr.GetMachineKey(), "Dom5");
    instr.m_EngineAssignmentsFile = "assign.txt";
    EXPECT_EQ(instr.GetMachineKey(), "Processor3");
    EXPECT_EQ(instr.GetInstructionKey(), "Processor3");
}

TEST(CQuexSimulationInstruction, IndexFromMachineKey)
{
    const struct
    {
        const char* key;
        id::ID index;
    } cases[] = {
        {"Dom5", 4},   {"Dom1", 0},  {"Domain", id::invalidID}, {"Processor12", 11}, {"Processorx", -1},
        {"Node1", -1}, {"dom5", -1}, {"Dom", id::invalidID},    {"Processor", -1},   {"Dom5x", id::invalidID},
    };
    for (const auto& c : cases)
    {
        EXPECT_EQ(IndexFromMachineKey(c.key), c.index) << c.key;
    }
}

TEST(CQuexSimulationInstruction, RoundTripsEveryFieldWithListsOnlyWhenTheirStepIsSet)
{
    CQuexSimulationInstruction instr = Instruction(0, 7);
    instr.m_IsIEDomain = true;
    instr.m_FieldDir = "fields/dom8";
    instr.m_NumSources = 3;
    instr.m_LambdaRefineFile = "lambda.ref";
    instr.m_Frequency = 2.5e9;
    instr.m_DoPass = true;
    instr.m_PassNumber = 4;
    instr.m_MatrixInputFiles = {"a.mat", "b.mat"};
    instr.m_ReconstructFiles = {"p1.rec"};
    instr.SetMachineCounts({{"Dom2", 4}, {"Dom10", 2}});

    io::CBlock block = Written(instr);
    // No assembly or solve, no reconstruct: the lists stay out of the block.
    EXPECT_EQ(block.FindFunc("MatrixInputFiles"), nullptr);
    EXPECT_EQ(block.FindFunc("ReconstructFiles"), nullptr);
    const io::CBlock_func* counts = block.FindFunc("MachineCounts");
    ASSERT_NE(counts, nullptr);
    ASSERT_EQ(counts->Size(), 4u);
    EXPECT_EQ(static_cast<const io::CBlock_value&>(counts->GetArg(0)).ToText(), "Dom10");
    EXPECT_EQ(static_cast<const io::CBlock_value&>(counts->GetArg(2)).ToText(), "Dom2");

    instr.m_DoMatrixSolve = true;
    instr.m_ReconstructPass = true;
    block = Written(instr);
    CQuexSimulationInstruction back;
    EXPECT_EQ(back.Read(block), io::kNoError);
    EXPECT_EQ(back.m_InstrIndex, 0);
    EXPECT_EQ(back.m_DomainID, 7);
    EXPECT_TRUE(back.m_IsIEDomain);
    EXPECT_EQ(back.m_FieldDir, "fields/dom8");
    EXPECT_EQ(back.m_NumSources, 3);
    EXPECT_EQ(back.m_LambdaRefineFile, "lambda.ref");
    EXPECT_EQ(back.m_Frequency, 2.5e9);
    EXPECT_EQ(back.m_PassNumber, 4);
    EXPECT_EQ(back.m_MatrixInputFiles, (std::vector<AString>{"a.mat", "b.mat"}));
    EXPECT_EQ(back.m_ReconstructFiles, (std::vector<AString>{"p1.rec"}));
    EXPECT_EQ(back.GetMachineCount("Dom10"), 2);
    EXPECT_EQ(back.GetMachineCount("Dom2"), 4);
    EXPECT_EQ(Written(back).ToText(), block.ToText());

    // Reading the same block again gives the same lists, not doubled ones.
    EXPECT_EQ(back.Read(block), io::kNoError);
    EXPECT_EQ(back.m_MatrixInputFiles.size(), 2u);
    EXPECT_EQ(back.m_ReconstructFiles.size(), 1u);
}

TEST(CQuexSimulationInstruction, MissingScalarReportsOneWhileTheRestIsRead)
{
    io::CBlock block;
    ASSERT_TRUE(io::CBlock::FromText("$begin 'Processor1'\nInstrIndex=5\nDoPass=true\n"
                                     "MachineCounts('Dom1', 3, 'Dom2')\n$end 'Processor1'\n",
                                     block));
    CQuexSimulationInstruction instr;
    instr.m_FieldDir = "kept";
    EXPECT_EQ(instr.Read(block), io::kNotMade);
    EXPECT_EQ(instr.m_InstrIndex, 5);
    EXPECT_TRUE(instr.m_DoPass);
    EXPECT_EQ(instr.m_FieldDir, "kept");
    EXPECT_EQ(instr.GetMachineCounts().size(), 1u) << "a key without its count is ignored";
    EXPECT_EQ(instr.GetMachineCount("Dom7"), 1) << "an incomplete map counts one machine";
}

TEST(CQuexSimulationInstruction, ResetStepsLeavesNoWorkAndKeepsTheAssignment)
{
    CQuexSimulationInstruction instr = Instruction(1, 2);
    EXPECT_FALSE(instr.HasWork());
    instr.m_InitialMeshOnly = true;
    instr.m_SaveFields = true;
    instr.m_PortRefineAdpFile = "port.adp";
    EXPECT_FALSE(instr.HasWork()) << "these alone are no work";

    const std::vector<void (*)(CQuexSimulationInstruction&)> steps = {
        [](CQuexSimulationInstruction& i) { i.m_MakeInitialMesh = true; },
        [](CQuexSimulationInstruction& i) { i.m_MeshSeedFile = "seed"; },
        [](CQuexSimulationInstruction& i) { i.m_IeRegionRefineFile = "ie"; },
        [](CQuexSimulationInstruction& i) { i.m_DoPortRefine = true; },
        [](CQuexSimulationInstruction& i) { i.m_DoMatrixAssembly = true; },
        [](CQuexSimulationInstruction& i) { i.m_ReconstructPass = true; },
    };
    instr.m_FieldDir = "f";
    instr.m_CfgFile = "solver.cfg";
    instr.m_WriteCurrents = true;
    instr.SetMachineCounts({{"Dom3", 2}});
    for (auto step : steps)
    {
        step(instr);
        instr.m_MatrixInputFiles = {"m"};
        EXPECT_TRUE(instr.HasWork());
        instr.ResetSteps();
        EXPECT_FALSE(instr.HasWork());
        EXPECT_TRUE(instr.m_MatrixInputFiles.empty());
    }
    EXPECT_EQ(instr.m_DomainID, 2);
    EXPECT_EQ(instr.m_FieldDir, "f");
    EXPECT_EQ(instr.m_CfgFile, "solver.cfg");
    EXPECT_TRUE(instr.m_WriteCurrents);
    EXPECT_EQ(instr.GetMachineCount("Dom3"), 2);
    EXPECT_EQ(instr.m_Frequency, CQuexSimulationInstruction::kDefaultFrequency);
}
