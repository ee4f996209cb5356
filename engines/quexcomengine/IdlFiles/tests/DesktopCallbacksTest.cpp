// The desktop's progress and file-transfer callbacks and the guard of the engine's file
// operations on the desktop.
#include "IdlFiles/CQuexDesktopCallbacks.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <unistd.h>

namespace fs = std::filesystem;

namespace
{

class FakeRun : public IQuexDesktopRun
{
public:
    void ShowProgress(double p) override { progress = p; }
    void ShowMajorMessage(const AString& t) override { major = t; }
    void ShowMinorMessage(const AString& t) override { minor = t; }
    void PostMessage(const AString& m) override { posted.push_back(m); }
    AString MessageText(const AString& m) override { return "text of " + m; }
    int ReportRunEnd(int status) override
    {
        ends.push_back(status);
        return 0;
    }
    void Abort() override { ++aborts; }
    void StopCleanly() override { ++stops; }
    int SendControlCode(int code) override
    {
        codes.push_back(code);
        return 0;
    }
    bool ValidateLink(const AString& link) override { return link == AString("good"); }

    double progress = 0;
    AString major, minor;
    std::vector<AString> posted;
    std::vector<int> ends, codes;
    int aborts = 0, stops = 0;
};

class TempTree
{
public:
    TempTree()
    {
        root = fs::temp_directory_path() / ("qx_idl_" + std::to_string(::getpid()));
        fs::remove_all(root);
        fs::create_directories(root / "run" / "sub");
        fs::create_directories(root / "outside");
        std::ofstream(root / "run" / "a.txt") << "a";
        std::ofstream(root / "run" / "sub" / "b.txt") << "b";
        std::ofstream(root / "outside" / "secret.txt") << "s";
        fs::create_symlink(root / "outside", root / "run" / "escape");
        fs::create_symlink(root / "outside" / "secret.txt", root / "run" / "secret-link");
        fs::create_directories(root / "run" / "empty");
    }
    ~TempTree() { fs::remove_all(root); }
    AString Path(const char* rel) const { return AString((root / rel).string()); }
    fs::path root;
};

} // namespace

TEST(DesktopCallbacksTest, ProgressCompletionAndControlCodes)
{
    FakeRun run;
    CQuexDesktopProgressCB progress(run);
    EXPECT_EQ(progress.SimulationDone(1), 0);
    EXPECT_EQ(run.ends, std::vector<int>{0});
    EXPECT_FALSE(progress.EndedWithOtherStatus());
    EXPECT_EQ(progress.SimulationDone(3), 0);
    EXPECT_EQ(run.ends.back(), 3);
    EXPECT_TRUE(progress.EndedWithOtherStatus());

    EXPECT_EQ(progress.RequestControlCode(10, ""), 0);
    EXPECT_TRUE(run.posted.empty());
    EXPECT_EQ(run.aborts, 1);
    EXPECT_EQ(progress.RequestControlCode(12, "msg"), 0);
    EXPECT_EQ(run.stops, 1);
    EXPECT_EQ(run.posted, std::vector<AString>{"msg"});
    EXPECT_EQ(progress.RequestControlCode(8, ""), 0);
    EXPECT_EQ(run.codes, std::vector<int>{8});

    EXPECT_EQ(progress.SetProgress(40.0), 0);
    EXPECT_EQ(progress.SaveProgress(), 0);
    EXPECT_EQ(progress.SetProgress(70.0), 0);
    EXPECT_EQ(progress.RestoreProgress(), 0);
    EXPECT_EQ(run.progress, 40.0);
    EXPECT_EQ(progress.ShowOrvaneMessage("m", true), 0);
    EXPECT_EQ(run.major, AString("text of m"));
    EXPECT_TRUE(run.minor.empty());
    bool valid = false;
    EXPECT_EQ(progress.ValidateLink("good", valid), 0);
    EXPECT_TRUE(valid);
}

TEST(DesktopCallbacksTest, GuardConfinesPathsToTheRunDirectories)
{
    TempTree tree;
    CQuexDesktopPathGuard guard;
    ASSERT_TRUE(guard.AddRunDirectory(tree.Path("run")));
    struct Case
    {
        AString path;
        bool allowed;
    };
    const Case cases[] = {
        {tree.Path("run/a.txt"), true},
        {tree.Path("run/sub/../a.txt"), true},
        {tree.Path("run/new.txt"), true}, // not there yet
        {tree.Path("run/../outside/secret.txt"), false},
        {tree.Path("run/escape/secret.txt"), false}, // through a link
        {tree.Path("run/secret-link"), false},
        {tree.Path("runaway"), false}, // a sibling sharing the prefix
        {"run/a.txt", false},          // relative
        {"", false},
    };
    for (const Case& c : cases)
    {
        AString canonical;
        EXPECT_EQ(guard.Resolve(c.path, canonical), c.allowed) << c.path;
        bool exists = false;
        EXPECT_EQ(guard.FileExists(c.path, exists) == CQuexDesktopPathGuard::kOK, c.allowed) << c.path;
    }
    EXPECT_EQ(guard.DeleteFile(tree.Path("run/secret-link")), CQuexDesktopPathGuard::kRefused);
    EXPECT_TRUE(fs::exists(tree.root / "outside" / "secret.txt"));
    EXPECT_EQ(guard.DeleteDirectory(tree.Path("run")), CQuexDesktopPathGuard::kRefused); // the root itself
    EXPECT_EQ(guard.DeleteDirectory(tree.Path("run/escape")), CQuexDesktopPathGuard::kRefused);
    EXPECT_EQ(guard.DeleteFile(tree.Path("run/a.txt")), CQuexDesktopPathGuard::kOK);
    EXPECT_FALSE(fs::exists(tree.root / "run" / "a.txt"));
    EXPECT_EQ(guard.DeleteDirectory(tree.Path("run/sub")), CQuexDesktopPathGuard::kOK);
    EXPECT_TRUE(fs::exists(tree.root / "outside" / "secret.txt"));
}

TEST(DesktopCallbacksTest, ListingsStayInsideAndAreCapped)
{
    TempTree tree;
    CQuexDesktopPathGuard guard;
    ASSERT_TRUE(guard.AddRunDirectory(tree.Path("run")));
    CQuexDesktopFileXferCB fileXfer(guard, tree.Path("run"));

    io::CBlock block("Old");
    block.Add("stale", 1);
    EXPECT_EQ(fileXfer.ListDirectoryFiles(tree.Path("run/empty"), block), 0);
    ASSERT_NE(block.FindVec(""), nullptr);
    EXPECT_EQ(block.FindVec("")->Size(), 0u);
    EXPECT_EQ(block.Size(), 1u);

    EXPECT_EQ(fileXfer.ListDirectoryFiles(tree.Path("run"), block), 0);
    std::vector<AString> files;
    block.FindVec("")->QueryAll(files);
    EXPECT_EQ(files, (std::vector<AString>{tree.Path("run/a.txt"), tree.Path("run/sub/b.txt")}));

    EXPECT_EQ(fileXfer.ListDirectoryFiles(tree.Path("outside"), block), 1);
    EXPECT_EQ(fileXfer.ListDirectoryFiles(tree.Path("run/escape"), block), 1);
    EXPECT_EQ(guard.ListFiles(tree.Path("run"), files, 1), CQuexDesktopPathGuard::kFailed);
    EXPECT_EQ(files.size(), 1u);
}
