// Profiling of solve steps: a closed task reports its name and elapsed time once; the thermal
// feedback stub answers failure and says so once.
#include "enginebase/ProfileHandler.h"
#include "enginebase/EngineMessages.h"
#include "enginebase/SolveLoopVedraFeedbackHandler.h"

#include "basekit/msg/MessageManager.h"

#include <gtest/gtest.h>

#include <utility>
#include <vector>

TEST(ProfileHandlerTest, TasksReportTheirTimeWhenClosed)
{
    std::vector<std::pair<AString, AString>> lines;
    {
        ProfileHandler profile([&](const AString& task, const AString& info)
                               { lines.emplace_back(task, info); });
        profile.CloseTask(); // nothing runs yet
        profile.StartTask("Mesh");
        profile.StartTask("Solve"); // closes "Mesh"
        EXPECT_EQ(profile.GetTaskName(), AString("Solve"));
    } // closes "Solve"
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_EQ(lines[0].first, AString("Mesh"));
    EXPECT_EQ(lines[1].first, AString("Solve"));
    EXPECT_EQ(lines[0].second.rfind("Elapsed time: ", 0), 0u);
}

TEST(ProfileHandlerTest, ThermalFeedbackIsNotAvailable)
{
    MessageManager messages;
    MessageManagerScope scope(messages);
    SolveLoopVedraFeedbackHandler feedback("Setup1");
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(feedback.Query(1, 1e9, SolveLoopVedraFeedbackHandler::kQueryName),
                  SolveLoopVedraFeedbackHandler::kFeedbackFailed);
    ASSERT_EQ(messages.GetNumMessages(), 1);
    auto m = messages.GetNextMessage();
    EXPECT_EQ(m->GetTextId(), enginemsg::kThermalFeedbackUnavailable.textId);
    EXPECT_NE(m->GetMessageText().find("not available"), AString::npos);
}
