// ctest-label: sanitize
// Random command sequences on the bundled examples: setups, sweeps and boundaries are added,
// deleted and edited through commands (objects registered for undo and list delta states),
// then every command is undone and every command redone. Undo all gives back the text the
// managers wrote before the sequence, redo all the text after it (identifier counters aside);
// nothing is freed twice or lost (run under the sanitizers).

#include "designdata/boundaries/BoundaryKinds.h"
#include "designdata/design/CSimDataSession.h"
#include "designdata/setups/CDrivenSetup.h"
#include "designdata/setups/CTransientSetup.h"
#include "designdata/sweeps/CFrequencySweep.h"
#include "designdata/sweeps/CTransientSweep.h"

#include "basekit/cmd/OrvaneCommand.h"
#include "basekit/msg/RecordingMessageManager.h"

#include <gtest/gtest.h>

#include <fstream>
#include <memory>
#include <random>
#include <sstream>
#include <vector>

namespace
{
std::string Example(const char* name)
{
    std::ifstream in(std::string(QX_DATA_DIR) + "/../examples/" + name, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

// The design's text without the identifier counters: an identifier handed out once is never
// handed out again, so undo leaves the counters where they are (a redo brings back objects with
// their identifiers, which a reused one would clash with).
AString WithoutCounters(const AString& text)
{
    std::istringstream in(text);
    std::string out;
    for (std::string line; std::getline(in, line);)
    {
        if (line.find("NextUniqueID=") == std::string::npos)
            out += line + "\n";
    }
    return AString(out);
}

// The first line where the texts differ, with its neighbours, for a readable failure.
std::string FirstDifference(const AString& expected, const AString& actual)
{
    std::istringstream a(expected), b(actual);
    std::string la, lb, before;
    for (int line = 1;; ++line)
    {
        const bool moreA = static_cast<bool>(std::getline(a, la));
        const bool moreB = static_cast<bool>(std::getline(b, lb));
        if (!moreA && !moreB)
            return "no difference";
        if (!moreA || !moreB || la != lb)
            return "line " + std::to_string(line) + " after '" + before + "': expected '" +
                   (moreA ? la : "<end>") + "', got '" + (moreB ? lb : "<end>") + "'";
        before = la;
    }
}

class Sequence
{
public:
    Sequence(CSimDataSession& session, unsigned seed) : m_Session(session), m_Random(seed) {}

    // One random command, done; null when the chosen edit found nothing to work on.
    std::unique_ptr<OrvaneCommand> RandomCommand()
    {
        auto command = std::make_unique<OrvaneCommand>("Edit");
        bool done = false;
        switch (Pick(9))
        {
        case 0:
            done = AddSweep(*command);
            break;
        case 1:
            done = DeleteSweep(*command);
            break;
        case 2:
            done = EditSetup(*command);
            break;
        case 3:
            done = EditSweep(*command);
            break;
        case 4:
            done = TogglePortsOnly(*command);
            break;
        case 5:
            done = AddBoundary(*command);
            break;
        case 6:
            done = DeleteBoundary(*command);
            break;
        case 7:
            done = AddSetup(*command);
            break;
        default:
            done = DeleteSetup(*command);
            break;
        }
        return done ? std::move(command) : nullptr;
    }

private:
    size_t Pick(size_t n) { return n == 0 ? 0 : std::uniform_int_distribution<size_t>(0, n - 1)(m_Random); }

    CDrivenSetup* AnySetup()
    {
        const auto& setups = m_Session.GetSetupMgr().GetSetups();
        if (setups.empty())
            return nullptr;
        auto it = setups.begin();
        std::advance(it, static_cast<std::ptrdiff_t>(Pick(setups.size())));
        return dynamic_cast<CDrivenSetup*>(*it);
    }

    CSolutionSweep* AnySweep(CDrivenSetup& setup)
    {
        const auto& sweeps = setup.GetSweepsContainer().GetSweeps();
        if (sweeps.empty())
            return nullptr;
        auto it = sweeps.begin();
        std::advance(it, static_cast<std::ptrdiff_t>(Pick(sweeps.size())));
        return *it;
    }

    bool AddSweep(OrvaneCommand& command)
    {
        CDrivenSetup* setup = AnySetup();
        if (!setup)
            return false;
        CSweepsContainer& sweeps = setup->GetSweepsContainer();
        auto delta =
            std::unique_ptr<CSweepsContainer::SweepListDeltaState>(sweeps.CreateListDeltaState(true));
        CSolutionSweep* sweep = setup->CreateSweep("Added");
        sweep->SetSetup(setup);
        sweeps.AddSweep(sweep, delta.get());
        command.AddDeltaState(delta.release());
        return true;
    }

    bool DeleteSweep(OrvaneCommand& command)
    {
        CDrivenSetup* setup = AnySetup();
        CSolutionSweep* sweep = setup ? AnySweep(*setup) : nullptr;
        if (!sweep)
            return false;
        CSweepsContainer& sweeps = setup->GetSweepsContainer();
        auto delta =
            std::unique_ptr<CSweepsContainer::SweepListDeltaState>(sweeps.CreateListDeltaState(true));
        sweeps.RemoveSweep(sweep, delta.get());
        command.AddDeltaState(delta.release());
        return true;
    }

    bool EditSetup(OrvaneCommand& command)
    {
        CDrivenSetup* setup = AnySetup();
        if (!setup || !command.AddObjectToUndo(setup))
            return false;
        setup->SetFrequency(FloatValue(1e9 * static_cast<double>(1 + Pick(20)), Units::kGHz));
        setup->SetMaximumPasses(static_cast<int>(1 + Pick(30)));
        return true;
    }

    bool EditSweep(OrvaneCommand& command)
    {
        CDrivenSetup* setup = AnySetup();
        CSolutionSweep* sweep = setup ? AnySweep(*setup) : nullptr;
        if (!sweep || !command.AddObjectToUndo(sweep))
            return false;
        sweep->SetIsEnabled(!sweep->GetIsEnabled());
        if (auto* frequency = dynamic_cast<CFrequencySweep*>(sweep))
        {
            frequency->SetLinearCount(FloatValue(1e9, Units::kGHz),
                                      FloatValue(2e9 + 1e9 * Pick(5), Units::kGHz),
                                      static_cast<std::int32_t>(2 + Pick(50)));
        }
        if (auto* transient = dynamic_cast<CTransientSweep*>(sweep))
        {
            transient->GetTerminationSettings().TerminateOnMaximum =
                !transient->GetTerminationSettings().TerminateOnMaximum;
        }
        return true;
    }

    bool TogglePortsOnly(OrvaneCommand& command)
    {
        CDrivenSetup* setup = AnySetup();
        if (!setup || !command.AddObjectToUndo(setup))
            return false;
        setup->SetPortsOnly(!setup->GetPortsOnly(), true, &command);
        return true;
    }

    bool AddBoundary(OrvaneCommand& command)
    {
        CQuexBoundaryMgr& boundaries = m_Session.GetBoundaryMgr();
        auto entities = std::make_unique<CEntityIDList>();
        entities->AddFace(static_cast<id::ID>(100 + Pick(50)));
        std::unique_ptr<CBoundary> boundary =
            boundaries.CreateBoundary(boundarykind::kFiniteConductivity, std::move(entities), "Cond");
        if (!boundary)
            return false;
        std::unique_ptr<CBoundaryMgr::BoundaryDeltaState> delta = boundaries.CreateListDeltaState(true, true);
        boundaries.AddBoundary(std::move(boundary), delta.get());
        command.AddDeltaState(delta.release());
        return true;
    }

    bool DeleteBoundary(OrvaneCommand& command)
    {
        CQuexBoundaryMgr& boundaries = m_Session.GetBoundaryMgr();
        const auto& list = boundaries.GetBoundaryList();
        if (list.empty())
            return false;
        auto it = list.begin();
        std::advance(it, static_cast<std::ptrdiff_t>(Pick(list.size())));
        std::unique_ptr<CBoundaryMgr::BoundaryDeltaState> delta = boundaries.CreateListDeltaState(true, true);
        boundaries.RemoveBoundary(*it, delta.get());
        command.AddDeltaState(delta.release());
        return true;
    }

    bool AddSetup(OrvaneCommand& command)
    {
        CQuexSolveSetupMgr& setups = m_Session.GetSetupMgr();
        std::unique_ptr<CSolveSetupMgr::SetupListDeltaState> delta(setups.CreateListDeltaState(true));
        if (!setups.CreateSetup(setups.GetSetupTypeForSolution(), "Setup", delta.get()))
            return false;
        command.AddDeltaState(delta.release());
        return true;
    }

    bool DeleteSetup(OrvaneCommand& command)
    {
        CQuexSolveSetupMgr& setups = m_Session.GetSetupMgr();
        CDrivenSetup* setup = AnySetup();
        if (!setup)
            return false;
        std::unique_ptr<CSolveSetupMgr::SetupListDeltaState> delta(setups.CreateListDeltaState(true));
        if (!setups.DeleteSetup(setup, delta.get()))
            return false;
        command.AddDeltaState(delta.release());
        return true;
    }

    CSimDataSession& m_Session;
    std::mt19937 m_Random;
};
} // namespace

TEST(SimDataSessionUndo, UndoAllAndRedoAllGiveBackTheTexts)
{
    constexpr unsigned kSequences = 200;
    constexpr int kCommands = 12;
    for (const char* name : {"waveguide_driven.txt", "pulse_transient.txt"})
    {
        io::CBlock design;
        ASSERT_TRUE(io::CBlock::FromText(Example(name), design)) << name;
        for (unsigned seed = 1; seed <= kSequences / 2; ++seed)
        {
            SCOPED_TRACE(::testing::Message() << name << " seed " << seed);
            RecordingMessageManager messages;
            MessageManagerScope scope(messages);
            CSimDataSession session;
            ASSERT_GE(session.Read(design), 0);
            const AString original = WithoutCounters(session.Write().ToText());

            Sequence sequence(session, seed);
            std::vector<std::unique_ptr<OrvaneCommand>> commands;
            for (int i = 0; i < kCommands; ++i)
            {
                if (std::unique_ptr<OrvaneCommand> command = sequence.RandomCommand())
                    commands.push_back(std::move(command));
            }
            const AString after = WithoutCounters(session.Write().ToText());

            for (auto it = commands.rbegin(); it != commands.rend(); ++it)
                ASSERT_TRUE((*it)->Undo());
            const AString undone = WithoutCounters(session.Write().ToText());
            ASSERT_TRUE(undone == original) << FirstDifference(original, undone);
            for (const auto& command : commands)
                ASSERT_TRUE(command->Redo());
            const AString redone = WithoutCounters(session.Write().ToText());
            ASSERT_TRUE(redone == after) << FirstDifference(after, redone);
            // Dropping the commands in either state frees every object once.
            if (seed % 2 == 0)
            {
                for (auto it = commands.rbegin(); it != commands.rend(); ++it)
                    ASSERT_TRUE((*it)->Undo());
                const AString again = WithoutCounters(session.Write().ToText());
                ASSERT_TRUE(again == original) << FirstDifference(original, again);
            }
            commands.clear();
        }
    }
}
