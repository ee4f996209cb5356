// File transfer with the process serving an object, through the in-process loopback pair.
#include "RpcTestService.h"

#include "rpcbridge/OrvaneCOM.h"
#include "rpcbridge/OrvaneCOMConfigurationManager.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <random>
#include <sstream>
#include <unistd.h>

namespace fs = std::filesystem;

namespace
{

std::string ReadFile(const fs::path& p)
{
    std::ifstream in(p, std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

void WriteFile(const fs::path& p, const std::string& data)
{
    std::ofstream out(p, std::ios::binary);
    out << data;
}

std::string RandomBytes(size_t n)
{
    std::mt19937_64 rng(42);
    std::string s(n, '\0');
    for (auto& c : s)
        c = static_cast<char>(rng());
    return s;
}

class FileTransferTest : public ::testing::Test
{
protected:
    static void SetUpTestSuite()
    {
        RegisterRpcTestFactory();
        auto* config = OrvaneCOM::GetOrvaneCOMGlobalsInitializer()->GetCOMConfigurationManager();
        auto s = config->Get();
        s.callTimeoutMs = 10000;
        s.fileIdleTimeoutMs = 10000;
        s.fileChunkBytes = 64 * 1024; // many chunks in a small file
        s.fileWindow = 4;
        config->Set(s);
        ASSERT_EQ(OrvaneCOM::ConnectLoopback(), 0);
    }

    void SetUp() override
    {
        dir = fs::temp_directory_path() / ("qxrpcfile-" + std::to_string(::getpid()));
        fs::remove_all(dir);
        fs::create_directories(dir / "served");
        fs::create_directories(dir / "local");
        service = new CRpcTestService();
        service->SetFileAccessRoot(AString((dir / "served").string()));
        ASSERT_EQ(OrvaneCOM::CreateObject(service, 1, kRpcTestFactoryName, 100), 0);
        io::CBlock block("0");
        ASSERT_EQ(OrvaneCOM::MarshallInterfaceToBlock(service, block), 0);
        ASSERT_EQ(OrvaneCOM::UnMarshallBlockToInterface(block, &proxy), 0);
    }

    void TearDown() override
    {
        OrvaneCOM::ReleaseInstance(proxy);
        for (int i = 0; i < 1000 && service->GetRefCount() != 1; ++i)
            usleep(2000);
        OrvaneCOM::ReleaseStubInstance(service);
        fs::remove_all(dir);
    }

    AString Served(const char* name) const { return AString((dir / "served" / name).string()); }
    AString Local(const char* name) const { return AString((dir / "local" / name).string()); }

    fs::path dir;
    CRpcTestService* service = nullptr;
    IOrvaneCOMUnknown* proxy = nullptr;
};

} // namespace

TEST_F(FileTransferTest, PutAndGetRoundTripInChunks)
{
    for (size_t size : {size_t(0), size_t(1), size_t(64 * 1024), size_t(3 * 1024 * 1024 + 17)})
    {
        const std::string data = RandomBytes(size);
        WriteFile(Local("src.bin").c_str(), data);
        ASSERT_EQ(OrvaneCOM::PutFile(proxy, Local("src.bin"), "sub.bin"), 0) << size;
        EXPECT_EQ(ReadFile(Served("sub.bin").c_str()), data) << size;
        ASSERT_EQ(OrvaneCOM::GetFile(proxy, Served("sub.bin"), Local("back.bin")), 0) << size;
        EXPECT_EQ(ReadFile(Local("back.bin").c_str()), data) << size;
    }
    // No temporary files stay behind.
    for (const auto& folder : {dir / "served", dir / "local"})
        for (const auto& e : fs::directory_iterator(folder))
            EXPECT_EQ(e.path().filename().string().find(".qxpart"), std::string::npos) << e.path();
}

TEST_F(FileTransferTest, RequestsOutsideTheObjectsFolderAreRefused)
{
    WriteFile((dir / "outside.txt"), "secret");
    fs::create_symlink(dir / "outside.txt", dir / "served" / "link.txt");
    WriteFile(Local("src.bin").c_str(), "data");
    struct Case
    {
        const char* path;
        bool put;
    };
    const std::string outside = (dir / "outside.txt").string();
    const Case cases[] = {
        {"../outside.txt", false}, {outside.c_str(), false}, {"link.txt", false},
        {"../evil.txt", true},     {"link.txt", true},       {"", false},
    };
    for (const Case& c : cases)
    {
        const int r = c.put ? OrvaneCOM::PutFile(proxy, Local("src.bin"), c.path)
                            : OrvaneCOM::GetFile(proxy, c.path, Local("got.bin"));
        EXPECT_EQ(r, OrvaneCOM::ZUL_CANNOT_OPEN_REMOTE_FILE) << c.path << (c.put ? " put" : " get");
    }
    EXPECT_EQ(ReadFile(dir / "outside.txt"), "secret");
    EXPECT_FALSE(fs::exists(dir / "evil.txt"));
    EXPECT_FALSE(fs::exists(Local("got.bin").c_str()));

    // An object without a folder serves no files at all.
    service->SetFileAccessRoot("");
    WriteFile(Served("plain.txt").c_str(), "x");
    EXPECT_EQ(OrvaneCOM::GetFile(proxy, "plain.txt", Local("got.bin")),
              OrvaneCOM::ZUL_CANNOT_OPEN_REMOTE_FILE);
}

TEST_F(FileTransferTest, MissingFilesTable)
{
    EXPECT_EQ(OrvaneCOM::GetFile(proxy, "absent.bin", Local("x.bin")),
              OrvaneCOM::ZUL_CANNOT_OPEN_REMOTE_FILE);
    EXPECT_EQ(OrvaneCOM::PutFile(proxy, Local("absent.bin"), "x.bin"), OrvaneCOM::ZUL_CANNOT_OPEN_LOCAL_FILE);
    WriteFile(Served("there.bin").c_str(), "abc");
    EXPECT_EQ(OrvaneCOM::GetFile(proxy, "there.bin", Local("no/such/dir/x.bin")),
              OrvaneCOM::ZUL_CANNOT_OPEN_LOCAL_FILE);
    EXPECT_EQ(OrvaneCOM::PutFile(proxy, Local(""), "x.bin"), OrvaneCOM::ZUL_CANNOT_OPEN_LOCAL_FILE)
        << "a folder";
    EXPECT_EQ(OrvaneCOM::GetFile(nullptr, "there.bin", Local("x.bin")), OrvaneCOM::ZUL_NOTSUPPORTED);
}
