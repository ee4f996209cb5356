#pragma once
// Enters the engine's interfaces into the two proxy/stub factories of the engine program:
//   "QuexProxyStubFactory":          proxies 1 solution, 2 progress, 3 file transfer (the
//                                    desktop serves these objects; the engine has no stubs);
//   "QuexComEngineProxyStubFactory": proxies 1 engine, 2 primary-engine callback; stubs 1 the
//                                    engine object, 2 the primary-engine callback object.
// Also done by a static initialiser of the same file; calling it keeps that file linked.

namespace QuexCom
{
void RegisterQuexComInterfaces();
} // namespace QuexCom
