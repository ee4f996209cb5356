// The test server: started by the RPC layer from an engine table, it serves the test
// interface to its creator.
#include "RpcTestService.h"

#include "rpcbridge/OrvaneCOM.h"

int main(int argc, char** argv)
{
    RegisterRpcTestFactory();
    return OrvaneCOM::ServerMain(argc, argv);
}
