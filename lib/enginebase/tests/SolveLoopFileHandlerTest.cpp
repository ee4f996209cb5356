// The solve loop's file handler: copies and moves through the file system with progress in
// steps of 10 %, optional and failing files with their messages, the stop of the solve, and the
// chunk transport through overridden callbacks.
#include "enginebase/SolveLoopFileHandler.h"
#include "enginebase/EngineMessages.h"
#include "enginebase/SolveLoopBase.h"

#include "basekit/diag/Assert.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <unistd.h>

namespace
{

namespace fs = std::filesystem;

class Loop : public SolveLoopBase
{
public:
    Loop() : SolveLoopBase("QuexDesign1", "", "Setup1") {}
    bool Solve() override { return true; }
    bool ReturnStatusToClient(int) override { return true; }
    void SendProgressToClient(int percent) override { progress.push_back(percent); }
    void SendStepTextToClient(const AString& text) override { steps.push_back(text); }
    std::vector<int> progress;
    std::vector<AString> steps;
};

// A handler whose chunk callbacks reach an in-memory client.
class ChunkHandler : public SolveLoopFileHandler
{
public:
    using SolveLoopFileHandler::SolveLoopFileHandler;

    int OpenRemoteFile(FileXferDirection direction, const AString& path, int& handle) override
    {
        m_Direction = direction;
        m_Path = path;
        m_Offset = 0;
        handle = 1;
        if (direction == kFileXferSend)
            files[path].clear();
        else if (!files.count(path))
            return kFileXferOpenFailed;
        return kFileXferOpenOK;
    }
    bool SendChunk(int, const FileXferChunk& chunk, int length) override
    {
        if (chunk.size() != static_cast<size_t>(length))
            return false;
        files[m_Path].insert(files[m_Path].end(), chunk.begin(), chunk.end());
        return true;
    }
    bool ReceiveChunk(int, FileXferChunk& chunk, int& length) override
    {
        const auto& data = files[m_Path];
        const size_t n = std::min<size_t>(8192, data.size() - m_Offset);
        chunk.assign(data.begin() + static_cast<std::ptrdiff_t>(m_Offset),
                     data.begin() + static_cast<std::ptrdiff_t>(m_Offset + n));
        m_Offset += n;
        length = static_cast<int>(n);
        return true;
    }
    bool CloseRemoteFile(int) override { return true; }
    bool GetRemoteState(int, int& state) override
    {
        state = m_Offset >= files[m_Path].size() ? kFileXferFinished : kFileXferRunning;
        return true;
    }
    bool GetRemoteSizeOrProgress(int, std::int64_t& value) override
    {
        value = static_cast<std::int64_t>(m_Direction == kFileXferSend ? files[m_Path].size()
                                                                       : files[m_Path].size());
        return true;
    }

    std::map<AString, std::vector<unsigned char>> files;

private:
    FileXferDirection m_Direction = kFileXferReceive;
    AString m_Path;
    size_t m_Offset = 0;
};

std::string ReadFile(const fs::path& p)
{
    std::ifstream in(p, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

class FileHandlerTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        dir = fs::temp_directory_path() / ("qx_filehandler_" + std::to_string(::getpid()) + "_" +
                                           ::testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::remove_all(dir);
        fs::create_directories(dir / "sim");
        fs::create_directories(dir / "client");
    }
    void TearDown() override { fs::remove_all(dir); }

    AString Sim() const { return (dir / "sim").string(); }
    AString Client(const char* name) const { return (dir / "client" / name).string(); }

    fs::path dir;
    MessageManager messages;
    MessageManagerScope scope{messages};
    Loop loop;
};

} // namespace

TEST_F(FileHandlerTest, CopiesAndMovesWithProgress)
{
    const std::string data(3 << 20, 'q'); // three copy blocks
    std::ofstream(Client("design.data"), std::ios::binary) << data;
    SolveLoopFileHandler handler(loop);
    ASSERT_TRUE(
        handler.FetchFile(Sim(), "design.data", Client("design.data"), "Retrieving %s", false, true, true));
    EXPECT_EQ(ReadFile(dir / "sim" / "design.data"), data);
    EXPECT_EQ(loop.steps, std::vector<AString>{"Retrieving design.data"});
    EXPECT_EQ(loop.progress, (std::vector<int>{30, 60, 100}));

    ASSERT_TRUE(handler.StoreFile(Sim(), "design.data", Client("copy.data"), "", false, false));
    EXPECT_TRUE(fs::exists(dir / "sim" / "design.data"));
    std::ofstream(Client("moved.data")) << "old";
    ASSERT_TRUE(handler.StoreFile(Sim(), "design.data", Client("moved.data"), "", true, false));
    EXPECT_FALSE(fs::exists(dir / "sim" / "design.data"));
    EXPECT_EQ(ReadFile(Client("moved.data")), data);
    EXPECT_EQ(messages.GetNumMessages(), 0);
    EXPECT_TRUE(fs::is_empty(dir / "sim")); // no part files left
}

TEST_F(FileHandlerTest, MissingFilesAndTheirMessages)
{
    SolveLoopFileHandler handler(loop);
    EXPECT_TRUE(handler.FetchFile(Sim(), "opt.data", Client("none.data"), "", true, true, false));
    EXPECT_EQ(messages.GetNumMessages(), 0);
    EXPECT_FALSE(handler.FetchFile(Sim(), "req.data", Client("none.data"), "", false, false, false));
    EXPECT_EQ(messages.GetNumMessages(), 0);
    EXPECT_FALSE(handler.FetchFile(Sim(), "req.data", Client("none.data"), "", false, true, false));
    ASSERT_EQ(messages.GetNumMessages(), 1);
    auto m = messages.GetNextMessage();
    EXPECT_EQ(m->GetTextId(), enginemsg::kFileRetrieveFailed.textId);
    EXPECT_EQ(m->GetArg(0), AString("req.data"));
    EXPECT_FALSE(m->GetArg(2).empty()); // the system's text

    EXPECT_FALSE(handler.StoreFile(Sim(), "none.data", Client("x"), "", false, false));
    m = messages.GetNextMessage();
    ASSERT_TRUE(m);
    EXPECT_EQ(m->GetTextId(), enginemsg::kFileCopyFailed.textId);
    EXPECT_FALSE(fs::exists(Client("x")));
}

TEST_F(FileHandlerTest, StoppedSolveMovesNothing)
{
    std::ofstream(Client("a.data")) << "a";
    SolveLoopFileHandler handler(loop);
    loop.RequestAbort();
    EXPECT_TRUE(handler.IsAborted());
    EXPECT_FALSE(handler.FetchFile(Sim(), "a.data", Client("a.data"), "", true, true, false));
    EXPECT_NE(handler.OnTransferProgress(10, 5), 0);
    EXPECT_FALSE(fs::exists(dir / "sim" / "a.data"));
    EXPECT_EQ(messages.GetNumMessages(), 0);
}

TEST_F(FileHandlerTest, ChunkTransportBothWays)
{
    ChunkHandler handler(loop);
    handler.SetTransferMode(SolveLoopFileHandler::kChunkTransfer);
    std::vector<unsigned char> bytes(20000);
    for (size_t i = 0; i < bytes.size(); ++i)
        bytes[i] = static_cast<unsigned char>(i % 251);
    handler.files["C:/client/fields.bin"] = bytes;
    ASSERT_TRUE(handler.FetchFile(Sim(), "fields.bin", "C:/client/fields.bin", "", false, true, false));
    const std::string got = ReadFile(dir / "sim" / "fields.bin");
    EXPECT_EQ(std::vector<unsigned char>(got.begin(), got.end()), bytes);
    ASSERT_TRUE(handler.StoreFile(Sim(), "fields.bin", "C:/client/back.bin", "", true, false));
    EXPECT_EQ(handler.files["C:/client/back.bin"], bytes);
    EXPECT_FALSE(fs::exists(dir / "sim" / "fields.bin"));
    EXPECT_EQ(loop.progress.back(), 100);
    for (size_t i = 1; i < loop.progress.size(); ++i)
        EXPECT_TRUE(loop.progress[i] == 100 || loop.progress[i] % 10 == 0);

    // A remote file that is not there: the receive message names both paths.
    EXPECT_FALSE(handler.FetchFile(Sim(), "x.bin", "C:/client/none.bin", "", false, true, false));
    auto m = messages.GetNextMessage();
    ASSERT_TRUE(m);
    EXPECT_EQ(m->GetTextId(), enginemsg::kFileReceiveFailed.textId);
    EXPECT_EQ(m->GetArg(0), AString("C:/client/none.bin"));

    // The base handler's callbacks are stubs.
    SolveLoopFileHandler stubs(loop);
    stubs.SetTransferMode(SolveLoopFileHandler::kChunkTransfer);
    int handle = 0;
    EXPECT_EQ(stubs.OpenRemoteFile(kFileXferSend, "r", handle), kFileXferOpenFailed);
    stubs.SetTransferMode(SolveLoopFileHandler::kRpcTransfer);
    diag::AssertionCapture asserts;
    EXPECT_EQ(stubs.OpenRemoteFile(kFileXferSend, "r", handle), kFileXferOpenFailed);
    EXPECT_TRUE(asserts.Contains("0"));
}
