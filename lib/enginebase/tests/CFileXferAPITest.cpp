// Chunked file transfer against an in-memory remote side: sizes around the chunk size both ways,
// a busy remote, zero-length and mismatched chunks, aborts, failing callbacks, size checks and
// the overall time limit.
#include "enginebase/CFileXferAPI.h"

#include "basekit/diag/Assert.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>

namespace
{

namespace fs = std::filesystem;

class FakeRemote : public FileXferAPICB
{
public:
    int OpenRemoteFile(FileXferDirection direction, const AString& remotePath, int& handle) override
    {
        ++opens;
        lastDirection = direction;
        lastPath = remotePath;
        if (busyAnswers > 0)
        {
            --busyAnswers;
            return kFileXferOpenBusy;
        }
        if (openResult != kFileXferOpenOK)
            return openResult;
        handle = 42;
        offset = 0;
        if (direction == kFileXferSend)
            content.clear();
        return kFileXferOpenOK;
    }
    bool SendChunk(int handle, const FileXferChunk& chunk, int length) override
    {
        ++chunks;
        CountAbort();
        if (handle != 42 || chunk.size() != static_cast<size_t>(length) || length > CFileXferAPI::kChunkSize)
            return false;
        content.insert(content.end(), chunk.begin(), chunk.end());
        return true;
    }
    bool ReceiveChunk(int handle, FileXferChunk& chunk, int& length) override
    {
        CountAbort();
        if (handle != 42)
            return false;
        if (zeroChunks > 0)
        {
            --zeroChunks;
            chunk.clear();
            length = 0;
            return true;
        }
        ++chunks;
        const size_t n = std::min<size_t>(CFileXferAPI::kChunkSize, content.size() - offset);
        chunk.assign(content.begin() + static_cast<std::ptrdiff_t>(offset),
                     content.begin() + static_cast<std::ptrdiff_t>(offset + n));
        offset += n;
        length = static_cast<int>(n) + lengthError;
        return true;
    }
    bool CloseRemoteFile(int) override
    {
        ++closes;
        return true;
    }
    bool GetRemoteState(int, int& state) override
    {
        if (stateFails)
            return false;
        state = offset >= content.size() ? kFileXferFinished : kFileXferRunning;
        return true;
    }
    bool GetRemoteSizeOrProgress(int, std::int64_t& value) override
    {
        value = lastDirection == kFileXferSend ? static_cast<std::int64_t>(content.size())
                                               : static_cast<std::int64_t>(content.size()) + sizeError;
        return true;
    }
    bool IsTransferAborted() override { return aborted; }

    void CountAbort()
    {
        if (abortAfter > 0 && --abortAfter == 0)
            aborted = true;
    }

    std::vector<unsigned char> content;
    size_t offset = 0;
    int busyAnswers = 0;
    int openResult = kFileXferOpenOK;
    int zeroChunks = 0;
    int lengthError = 0;
    std::int64_t sizeError = 0;
    int abortAfter = 0;
    bool stateFails = false;
    bool aborted = false;
    int opens = 0, closes = 0, chunks = 0;
    FileXferDirection lastDirection = kFileXferReceive;
    AString lastPath;
};

std::vector<unsigned char> Pattern(size_t n)
{
    std::vector<unsigned char> bytes(n);
    for (size_t i = 0; i < n; ++i)
        bytes[i] = static_cast<unsigned char>((i * 131 + i / 256) & 0xff);
    return bytes;
}

class FileXferTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        dir = fs::temp_directory_path() /
              ("qx_filexfer_" + std::to_string(::testing::UnitTest::GetInstance()->random_seed()) + "_" +
               ::testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::remove_all(dir);
        fs::create_directories(dir);
        local = (dir / "d\xc3\xa9sign.bin").string(); // a UTF-8 path
    }
    void TearDown() override { fs::remove_all(dir); }

    void WriteLocal(const std::vector<unsigned char>& bytes)
    {
        std::ofstream out(fs::path(local), std::ios::binary);
        out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    }
    std::vector<unsigned char> ReadLocal()
    {
        std::ifstream in(fs::path(local), std::ios::binary);
        return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    }
    bool Receive(FakeRemote& remote)
    {
        CFileXferAPI xfer(false, local, "/client/run/fields.bin", remote);
        xfer.SetBusyRetryInterval(std::chrono::milliseconds(5));
        return xfer.Transfer({});
    }

    fs::path dir;
    std::string local;
};

} // namespace

TEST_F(FileXferTest, SizesAroundTheChunkBothWays)
{
    struct Case
    {
        size_t size;
        int chunks;
    };
    for (const Case c : {Case{0, 0}, Case{8192, 1}, Case{8193, 2}, Case{20000, 3}})
    {
        const auto bytes = Pattern(c.size);
        {
            SCOPED_TRACE("send " + std::to_string(c.size));
            WriteLocal(bytes);
            FakeRemote remote;
            CFileXferAPI xfer(true, local, "/client/run/out.bin", remote);
            std::vector<double> progress;
            ASSERT_TRUE(xfer.Transfer([&](double p) { progress.push_back(p); }));
            EXPECT_EQ(remote.content, bytes);
            EXPECT_EQ(remote.chunks, c.chunks);
            EXPECT_EQ(remote.lastDirection, kFileXferSend);
            EXPECT_EQ(remote.lastPath, AString("/client/run/out.bin"));
            EXPECT_EQ(remote.closes, 1);
            EXPECT_EQ(xfer.GetTotalSize(), static_cast<std::int64_t>(c.size));
            if (c.size > 0)
            {
                EXPECT_DOUBLE_EQ(progress.back(), 100.0);
            }
            else
            {
                EXPECT_TRUE(progress.empty());
            }
        }
        {
            SCOPED_TRACE("receive " + std::to_string(c.size));
            fs::remove(fs::path(local));
            FakeRemote remote;
            remote.content = bytes;
            ASSERT_TRUE(Receive(remote));
            EXPECT_EQ(ReadLocal(), bytes);
            EXPECT_EQ(remote.chunks, c.chunks);
            EXPECT_FALSE(fs::exists(fs::path(local + ".part")));
        }
    }
}

TEST_F(FileXferTest, BusyTwiceThenOpens)
{
    FakeRemote remote;
    remote.content = Pattern(100);
    remote.busyAnswers = 2;
    CFileXferAPI xfer(false, local, "r", remote);
    xfer.SetBusyRetryInterval(std::chrono::milliseconds(20));
    const auto start = std::chrono::steady_clock::now();
    ASSERT_TRUE(xfer.Transfer({}));
    EXPECT_GE(std::chrono::steady_clock::now() - start, std::chrono::milliseconds(40));
    EXPECT_EQ(xfer.GetBusyAnswers(), 2);
    EXPECT_EQ(remote.opens, 3);
    EXPECT_EQ(ReadLocal(), remote.content);
}

TEST_F(FileXferTest, ZeroLengthChunkWritesNothingAndGoesOn)
{
    FakeRemote remote;
    remote.content = Pattern(9000);
    remote.zeroChunks = 1;
    ASSERT_TRUE(Receive(remote));
    EXPECT_EQ(ReadLocal(), remote.content);

    // The codec alone: a zero-length chunk is written as nothing.
    std::ostringstream out;
    EXPECT_TRUE(CFileXferAPI::WriteChunk(out, {}, 0));
    EXPECT_TRUE(out.str().empty());
}

TEST_F(FileXferTest, FailuresLeaveNoPartialFile)
{
    struct Case
    {
        const char* what;
        void (*arrange)(FakeRemote&);
        const char* assertion;
    };
    const Case cases[] = {
        {"length mismatch", [](FakeRemote& r) { r.lengthError = -1; }, "GetOneDimSize() != size"},
        {"abort after a chunk", [](FakeRemote& r) { r.abortAfter = 2; }, nullptr},
        {"failed state callback", [](FakeRemote& r) { r.stateFails = true; }, nullptr},
        {"remote larger than delivered", [](FakeRemote& r) { r.sizeError = 5; }, nullptr},
        {"remote smaller than delivered", [](FakeRemote& r) { r.sizeError = -5; }, nullptr},
        {"open refused", [](FakeRemote& r) { r.openResult = 3; }, nullptr},
        {"aborted while busy",
         [](FakeRemote& r) { r.busyAnswers = 1000, r.abortAfter = 0, r.aborted = true; }, nullptr},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        fs::remove(fs::path(local));
        FakeRemote remote;
        remote.content = Pattern(20000);
        c.arrange(remote);
        diag::AssertionCapture asserts;
        EXPECT_FALSE(Receive(remote));
        EXPECT_FALSE(fs::exists(fs::path(local)));
        EXPECT_FALSE(fs::exists(fs::path(local + ".part")));
        if (c.assertion)
        {
            EXPECT_TRUE(asserts.Contains(c.assertion));
        }
        if (remote.opens > 0 && remote.openResult == kFileXferOpenOK && remote.busyAnswers == 0)
        {
            EXPECT_EQ(remote.closes, 1);
        }
    }
}

TEST_F(FileXferTest, SendingFailures)
{
    FakeRemote remote;
    // No local file: the remote side is closed again and the open fails.
    CFileXferAPI missing(true, (dir / "missing.bin").string(), "r", remote);
    EXPECT_FALSE(missing.Open());
    EXPECT_EQ(remote.closes, 1);
    EXPECT_TRUE(missing.Close()); // not open: no remote call
    EXPECT_EQ(remote.closes, 1);

    WriteLocal(Pattern(30000));
    FakeRemote aborting;
    aborting.abortAfter = 2;
    CFileXferAPI xfer(true, local, "r", aborting);
    EXPECT_FALSE(xfer.Transfer({}));
    EXPECT_EQ(aborting.closes, 1);
    EXPECT_LT(aborting.content.size(), 30000u);
}

TEST_F(FileXferTest, OverallTimeLimitEndsABusyRemote)
{
    FakeRemote remote;
    remote.busyAnswers = 1000000;
    CFileXferAPI xfer(false, local, "r", remote);
    xfer.SetBusyRetryInterval(std::chrono::milliseconds(10));
    const auto start = std::chrono::steady_clock::now();
    EXPECT_FALSE(xfer.Transfer({}, std::chrono::milliseconds(100)));
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(5));
}

TEST_F(FileXferTest, CodecsAssertWhenTheRpcLayerMovesFiles)
{
    std::istringstream in(std::string(CFileXferAPI::kChunkSize, 'x'));
    FileXferChunk chunk;
    int length = 0;
    diag::AssertionCapture asserts;
    EXPECT_TRUE(CFileXferAPI::ReadChunk(in, chunk, length, true));
    EXPECT_EQ(length, CFileXferAPI::kChunkSize);
    EXPECT_TRUE(asserts.Contains("Orvane COM supported.  Should NOT call this function"));
    EXPECT_TRUE(CFileXferAPI::ReadChunk(in, chunk, length));
    EXPECT_EQ(length, 0);                                     // the read that finds the end
    EXPECT_FALSE(CFileXferAPI::ReadChunk(in, chunk, length)); // a stream past its end has failed
    std::istringstream failed;
    failed.setstate(std::ios::badbit);
    EXPECT_FALSE(CFileXferAPI::ReadChunk(failed, chunk, length));
}
