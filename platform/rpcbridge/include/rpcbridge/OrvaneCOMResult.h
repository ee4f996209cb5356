#pragma once
// Result codes of the RPC layer. Every RPC operation answers a 32-bit signed code: 0 for
// success, 2 when the last reference of an object went away, negative codes for failures of
// the layer. Any other value is an interface method's own result and passes through unchanged.

namespace OrvaneCOM
{

enum ResultCode : int
{
    ZUL_OK = 0,
    ZUL_CLOSE = 2,
    ZUL_OUTOFMEMORY = -1,
    ZUL_FINALCONST_FAIL = -2,
    ZUL_NOTSUPPORTED = -3,
    ZUL_TRANSPORT_ERROR = -4,
    ZUL_TRANSPORT_THREAD_ERROR = -5,
    ZUL_CANT_GET_CLASSFACTORY = -6,
    ZUL_CANT_GET_PROCESSLAUNCHER = -7,
    ZUL_PROXY_INTERFACE_NOT_KNOWN = -8,
    ZUL_COFINALIZE_ERROR = -9,
    ZUL_CLASSFACTORY_NOTSUPPORTED = -10,
    ZUL_CONFIGURATIONMANAGER_ERROR = -11,
    ZUL_STUB_INTERFACE_NOT_KNOWN = -12,
    ZUL_STUB_CONNECT_TIMEOUT = -13,
    ZUL_THREADMODEL_COMM_ERROR = -14,
    ZUL_TRANSPORT_NOT_SUPPORTED = -15,
    ZUL_NO_CONFIG_INFORMATION = -16,
    ZUL_CREATE_PROCESS_FAILED = -17,
    ZUL_KILL_PROCESS_FAILED = -18,
    ZUL_ACCESSDENIED = -19,
    ZUL_CANNOT_OPEN_REMOTE_FILE = -21,
    ZUL_CANNOT_OPEN_LOCAL_FILE = -22,
    ZUL_CONNECT_TO_LISTENER_FAILED = -23,
    ZUL_CONNECT_TO_NAMED_PIPE = -24,
    ZUL_CREATE_PROCESS_ERROR_FILE_NOT_FOUND = -25,
    ZUL_CREATE_PROCESS_ERROR_PATH_NOT_FOUND = -26,
    ZUL_CREATE_PROCESS_AUTHENTICATION_ERROR = -27,
    ZUL_REMOTESOLVE_NOT_PERMITTED_BYUSER = -28,
    ZUL_CANNOT_CONNECTTO_ORVANELQSSERVICE = -29,
    ZUL_LOOP_BACK_START = -30,
};

// Results of the waits of the layer (the values the proxies' waits answer).
enum WaitResult : int
{
    kWaitSignalled = 0, // the event was signalled
    kWaitMessage = 1,   // a message was posted to the waiting thread
    kWaitTimeout = 258, // the time ran out
    kWaitFailed = -1,   // the wait could not be made
};

} // namespace OrvaneCOM
