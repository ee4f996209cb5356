// Speed of the RPC layer over the local transport: a two-way call with a small block (time per
// call and calls per second) to a child process and within one process, and a 100 MB file
// moved to and from a child process (bytes per second).
#include "RpcTestService.h"

#include "rpcbridge/OrvaneCOM.h"

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <unistd.h>

namespace fs = std::filesystem;

namespace
{

const fs::path& BenchDir()
{
    static const fs::path dir = []
    {
        fs::path d = fs::temp_directory_path() / ("qxrpcbench-" + std::to_string(::getpid()));
        fs::create_directories(d / "served");
        return d;
    }();
    return dir;
}

RpcTestServiceProxy* ChildService()
{
    static RpcTestServiceProxy* proxy = []
    {
        RegisterRpcTestFactory();
        ::setenv("QX_RPC_TEST_FILE_ROOT", (BenchDir() / "served").c_str(), 1);
        rpcbridge::EngineTable table;
        table.Add({"RPCTESTSERVER", "1.0", QX_RPC_TEST_SERVER});
        OrvaneCOM::SetEngineTable(table);
        IOrvaneCOMUnknown* out = nullptr;
        if (OrvaneCOM::CoCreateInstance("RPCTESTSERVER", "1.0", kRpcTestFactoryName, 100, &out) != 0)
            return static_cast<RpcTestServiceProxy*>(nullptr);
        return dynamic_cast<RpcTestServiceProxy*>(out);
    }();
    return proxy;
}

RpcTestServiceProxy* LocalService()
{
    static RpcTestServiceProxy* proxy = []
    {
        RegisterRpcTestFactory();
        if (OrvaneCOM::ConnectLoopback() != 0)
            return static_cast<RpcTestServiceProxy*>(nullptr);
        auto* service = new CRpcTestService();
        OrvaneCOM::CreateObject(service, 1, kRpcTestFactoryName, 100);
        io::CBlock block("0");
        OrvaneCOM::MarshallInterfaceToBlock(service, block);
        IOrvaneCOMUnknown* out = nullptr;
        OrvaneCOM::UnMarshallBlockToInterface(block, &out);
        return dynamic_cast<RpcTestServiceProxy*>(out);
    }();
    return proxy;
}

io::CBlock SmallBlock()
{
    io::CBlock b("Data");
    b.Add("Frequency", 1.5e9);
    b.Add("Pass", 3);
    b.Add("Name", "Setup1");
    return b;
}

void EchoLoop(benchmark::State& state, RpcTestServiceProxy* proxy)
{
    if (!proxy)
    {
        state.SkipWithError("no service");
        return;
    }
    const io::CBlock data = SmallBlock();
    AString text;
    io::CBlock back;
    for (auto _ : state)
    {
        if (proxy->Echo("ping", data, text, back) != 0)
        {
            state.SkipWithError("call failed");
            break;
        }
    }
    state.SetItemsProcessed(state.iterations());
}

void BM_TwoWayCallChildProcess(benchmark::State& state)
{
    EchoLoop(state, ChildService());
}
BENCHMARK(BM_TwoWayCallChildProcess)->UseRealTime();

void BM_TwoWayCallLoopback(benchmark::State& state)
{
    EchoLoop(state, LocalService());
}
BENCHMARK(BM_TwoWayCallLoopback)->UseRealTime();

const fs::path& BigFile()
{
    static const fs::path file = []
    {
        fs::path p = BenchDir() / "big.bin";
        std::ofstream out(p, std::ios::binary);
        std::string chunk(1 << 20, '\0');
        for (size_t i = 0; i < chunk.size(); ++i)
            chunk[i] = static_cast<char>((i * 2654435761u) >> 13);
        for (int i = 0; i < 100; ++i)
            out.write(chunk.data(), static_cast<std::streamsize>(chunk.size()));
        return p;
    }();
    return file;
}

void BM_PutFile100MB(benchmark::State& state)
{
    RpcTestServiceProxy* proxy = ChildService();
    const fs::path& file = BigFile();
    for (auto _ : state)
    {
        if (!proxy || OrvaneCOM::PutFile(proxy, AString(file.string()), "big.bin") != 0)
        {
            state.SkipWithError("transfer failed");
            break;
        }
    }
    state.SetBytesProcessed(state.iterations() * static_cast<int64_t>(fs::file_size(file)));
}
BENCHMARK(BM_PutFile100MB)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);

void BM_GetFile100MB(benchmark::State& state)
{
    RpcTestServiceProxy* proxy = ChildService();
    const fs::path& file = BigFile();
    fs::copy_file(file, BenchDir() / "served" / "big.bin", fs::copy_options::overwrite_existing);
    for (auto _ : state)
    {
        if (!proxy || OrvaneCOM::GetFile(proxy, "big.bin", AString((BenchDir() / "back.bin").string())) != 0)
        {
            state.SkipWithError("transfer failed");
            break;
        }
    }
    state.SetBytesProcessed(state.iterations() * static_cast<int64_t>(fs::file_size(file)));
    if (proxy)
        OrvaneCOM::ReleaseInstance(proxy);
    fs::remove_all(BenchDir());
}
BENCHMARK(BM_GetFile100MB)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);

} // namespace
