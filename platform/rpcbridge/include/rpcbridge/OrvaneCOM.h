#pragma once
// Operations of the RPC layer.
//
// Processes serve objects (CreateObject), hand them to each other marshalled inside blocks,
// call them through proxies and release them. One stream connection joins a pair of
// processes: a Unix-domain socket in the user's runtime folder (mode 0600, peer credentials
// checked), or an in-process socket pair (ConnectLoopback) for tests.

#include "rpcbridge/EngineTable.h"
#include "rpcbridge/IOrvaneCOMProxyStubFactory.h"
#include "rpcbridge/OrvaneCOMEvent.h"
#include "rpcbridge/OrvaneCOMGlobalsInitializer.h"
#include "rpcbridge/OrvaneCOMResult.h"

#include <cstdint>
#include <functional>

namespace io
{
class CBlock;
}

namespace OrvaneCOM
{

// The process's factory object registered under name (made by its creator on first use);
// null when no creator is registered.
IOrvaneCOMProxyStubFactory* GetProxyStubFactory(const AString& name);

// Serves an existing local object through the named factory's CreateStub and holds one
// reference for the caller (given up by ReleaseStubInstance). 0 when it worked.
int CreateObject(IOrvaneCOMUnknown* object, int interfaceID, const AString& factoryName, int mode);
// Starts the program of className/version from the engine table with the mode, waits for it
// to connect back and returns a proxy of interface 1 of factoryName in out.
int CoCreateInstance(const AString& className, const AString& version, const AString& factoryName, int mode,
                     IOrvaneCOMUnknown** out);
// Lets go of a proxy (its factory deletes it with the last reference).
int ReleaseInstance(IOrvaneCOMUnknown* proxy);
// Lets go of the reference CreateObject took on a served object.
int ReleaseStubInstance(IOrvaneCOMUnknown* object);

// Writes the marshalled form of a served object (or of the object behind a proxy) into block.
int MarshallInterfaceToBlock(IOrvaneCOMUnknown* object, io::CBlock& block);
// Builds a proxy from a marshalled form.
int UnMarshallBlockToInterface(const io::CBlock& block, IOrvaneCOMUnknown** out);

// File transfer with the process serving the object behind proxy: GetFile copies remotePath
// there to localPath here, PutFile the other way. Chunks of at most 1 MiB with acks and an
// end-to-end SHA-256; the target file appears only when everything arrived intact.
int GetFile(IOrvaneCOMUnknown* proxy, const AString& remotePath, const AString& localPath);
int PutFile(IOrvaneCOMUnknown* proxy, const AString& localPath, const AString& remotePath);

// Serves the RPC calls queued for the calling thread (single-thread objects, nested calls);
// returns how many ran.
int PumpMessages();
// Registers for the calling thread a function that runs (on the posting thread) whenever an
// RPC call is queued to it, so that an idle user-interface loop wakes up and pumps; empty
// function: none.
void SetThreadMessageNotifier(std::function<void()> notifier);
// Waits for event or for a task posted to the calling thread: kWaitSignalled, kWaitMessage,
// kWaitTimeout (milliseconds -1: no limit).
int MsgWaitForEvent(OrvaneCOMEvent& event, int milliseconds);

// Joins this process to itself over an in-process socket pair, so that its own objects are
// reached through the transport. 0 when it worked (repeat calls keep the first pair).
int ConnectLoopback();

// The engine table used by CoCreateInstance.
void SetEngineTable(const rpcbridge::EngineTable& table);

// The entry of a program started by CoCreateInstance: connects back with the arguments the
// layer gave it, serves the objects its creator asks for and returns when its creator is gone
// or let go of everything. 0 on a normal end.
int ServerMain(int argc, char** argv);

// Closes every connection, fails pending calls and stops the layer's threads (also done at
// process exit).
void Shutdown();

// The causality ID of the calling thread's outgoing calls.
uint64_t GetCurrentCausality();

} // namespace OrvaneCOM
