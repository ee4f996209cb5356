#include "Runtime.h"

#include "rpcbridge/OrvaneCOM.h"

namespace rpcbridge
{

void ServeFileOpen(Runtime& runtime, const std::shared_ptr<Connection>& c, Frame& frame)
{
    (void)runtime;
    c->RemoveTransfer(frame.header.callID);
    FrameHeader h;
    h.type = FrameType::kReply;
    h.callID = frame.header.callID;
    h.status = OrvaneCOM::ZUL_NOTSUPPORTED;
    (void)c->Send(h, {});
}

} // namespace rpcbridge

namespace OrvaneCOM
{
int GetFile(IOrvaneCOMUnknown*, const AString&, const AString&)
{
    return ZUL_NOTSUPPORTED;
}
int PutFile(IOrvaneCOMUnknown*, const AString&, const AString&)
{
    return ZUL_NOTSUPPORTED;
}
} // namespace OrvaneCOM
