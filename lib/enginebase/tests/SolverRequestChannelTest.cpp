// The solver request channel: a program's requests answered by the handler, notifications,
// control lines, malformed and over-long lines; and a loop serving its program's requests.
#include "enginebase/SolverRequestChannel.h"
#include "enginebase/SolveLoopBase.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <unistd.h>

namespace
{

class Handler : public CSolverControllerCBHandler
{
public:
    AString HandleRequest(const AString& request) override
    {
        requests.push_back(request);
        if (request == "query enable derivatives")
            return "true";
        if (request.rfind("solver domains defined: ", 0) == 0)
            return "ok";
        return CSolverControllerCBHandler::HandleRequest(request);
    }
    void HandleNotification(const AString& text) override { notifications.push_back(text); }
    std::vector<AString> requests;
    std::vector<AString> notifications;
};

class Loop : public SolveLoopBase
{
public:
    Loop() : SolveLoopBase("QuexDesign1", "", "Setup1") {}
    bool Solve() override { return true; }
    bool ReturnStatusToClient(int) override { return true; }
};

} // namespace

TEST(SolverRequestChannelTest, LinesAreSplitCheckedAndBounded)
{
    SolverRequestChannel channel;
    std::vector<AString> lines;
    channel.Feed("?a\n!b", 5, lines);
    EXPECT_EQ(lines, std::vector<AString>{"?a"});
    channel.Feed("c\n", 2, lines);
    EXPECT_EQ(lines.back(), AString("!bc"));
    const std::string huge(SolverRequestChannel::kMaxLine + 10, 'x');
    lines.clear();
    channel.Feed(huge.data(), huge.size(), lines);
    channel.Feed("\n?next\n", 7, lines);
    EXPECT_EQ(lines, std::vector<AString>{"?next"});
    EXPECT_EQ(channel.GetDroppedLines(), 1);
}

TEST(SolverRequestChannelTest, AProgramAsksAndIsAnswered)
{
    const auto dir = std::filesystem::temp_directory_path() / ("qx_channel_" + std::to_string(::getpid()));
    std::filesystem::create_directories(dir);
    Loop loop;
    loop.SetTempDir(dir.string());
    ASSERT_TRUE(loop.CreateRequestChannel());
    ASSERT_TRUE(loop.CreateSimDir("QuexDesign1"));
    Handler handler;
    // The program: two requests, a notification, a malformed line, and checks the answers.
    const char* script = "test \"$1 $2\" = '-requestchannel 3,4' || exit 9\n"
                         "printf '?query enable derivatives\\n' >&3; read a <&4\n"
                         "printf '?solver domains defined: 2 3\\n' >&3; read b <&4\n"
                         "printf '?what\\n' >&3; read c <&4\n"
                         "printf '!field file ready: 3\\nbad line\\n\\001\\n' >&3\n"
                         "test \"$a|$b|$c\" = '=true|=ok|=unknown request' || exit 5\n";
    EXPECT_TRUE(loop.RunProgram(loop.GetSimDir(), "", {"/bin/sh", "-c", script, "qxsolver"}, "Solving",
                                std::chrono::seconds(20), &handler));
    EXPECT_EQ(handler.requests,
              (std::vector<AString>{"query enable derivatives", "solver domains defined: 2 3", "what"}));
    EXPECT_EQ(handler.notifications, std::vector<AString>{"field file ready: 3"});
    EXPECT_EQ(loop.GetStatus(), 0);

    // A control line reaches a running program.
    std::thread control(
        [&]
        {
            for (int i = 0; i < 500 && !loop.SendSolverControl(SolverRequestChannel::kEndProgram, "stop");
                 ++i)
                std::this_thread::sleep_for(std::chrono::milliseconds(10));
        });
    EXPECT_TRUE(loop.RunProgram(loop.GetSimDir(), "",
                                {"/bin/sh", "-c", "read c <&4; test \"$c\" = '#201 stop'", "qxsolver"},
                                "Solving", std::chrono::seconds(20), &handler));
    control.join();
    loop.Dispose();
    std::filesystem::remove_all(dir);
}
