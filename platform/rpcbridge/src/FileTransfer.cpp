// File transfer between a process and the process serving an object: the file moves in
// chunks of at most 1 MiB, each acknowledged, with at most a window of chunks unacknowledged;
// the close carries the size and the SHA-256 of the whole file, and the receiving side writes
// into a temporary file that takes the target's name only when both match.
//
// Peers name files freely, so the serving side only touches files under the object's file
// access root (symbolic links resolved; nothing when the object has no root).

#include "Runtime.h"

#include "rpcbridge/IOrvaneCOMProxy.h"
#include "rpcbridge/OrvaneCOM.h"
#include "rpcbridge/OrvaneCOMProxyBase.h"
#include "rpcbridge/OrvaneCOMStubBase.h"

#include "basekit/diag/DebugLog.h"
#include "basekit/io/CBlock.h"

#include <openssl/evp.h>

#include <cerrno>
#include <fcntl.h>
#include <filesystem>
#include <sys/stat.h>
#include <unistd.h>

namespace rpcbridge
{

namespace
{

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

class Sha256
{
public:
    Sha256() : m_Ctx(EVP_MD_CTX_new()) { EVP_DigestInit_ex(m_Ctx, EVP_sha256(), nullptr); }
    ~Sha256() { EVP_MD_CTX_free(m_Ctx); }
    Sha256(const Sha256&) = delete;
    Sha256& operator=(const Sha256&) = delete;
    void Update(const void* data, size_t size) { EVP_DigestUpdate(m_Ctx, data, size); }
    AString HexDigest()
    {
        unsigned char digest[EVP_MAX_MD_SIZE];
        unsigned int length = 0;
        EVP_DigestFinal_ex(m_Ctx, digest, &length);
        static const char* hex = "0123456789abcdef";
        AString out;
        for (unsigned i = 0; i < length; ++i)
        {
            out.push_back(hex[digest[i] >> 4]);
            out.push_back(hex[digest[i] & 15]);
        }
        return out;
    }

private:
    EVP_MD_CTX* m_Ctx;
};

class Fd
{
public:
    explicit Fd(int fd = -1) : m_Fd(fd) {}
    ~Fd()
    {
        if (m_Fd >= 0)
            ::close(m_Fd);
    }
    Fd(const Fd&) = delete;
    Fd& operator=(const Fd&) = delete;
    int Get() const { return m_Fd; }
    bool Valid() const { return m_Fd >= 0; }
    int Release()
    {
        const int fd = m_Fd;
        m_Fd = -1;
        return fd;
    }

private:
    int m_Fd;
};

bool WriteAll(int fd, const char* data, size_t size)
{
    while (size > 0)
    {
        const ssize_t n = ::write(fd, data, size);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return false;
        data += n;
        size -= static_cast<size_t>(n);
    }
    return true;
}

ssize_t ReadSome(int fd, char* data, size_t size)
{
    size_t got = 0;
    while (got < size)
    {
        const ssize_t n = ::read(fd, data + got, size - got);
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0)
            return -1;
        if (n == 0)
            break;
        got += static_cast<size_t>(n);
    }
    return static_cast<ssize_t>(got);
}

// The next frame of a transfer; false on the idle limit or a lost connection.
bool NextFrame(TransferInbox& inbox, int idleMs, Frame& out)
{
    std::unique_lock lock(inbox.mutex);
    if (!inbox.cond.wait_for(lock, std::chrono::milliseconds(idleMs),
                             [&] { return !inbox.frames.empty() || inbox.broken; }))
        return false;
    if (inbox.frames.empty())
        return false;
    out = std::move(inbox.frames.front());
    inbox.frames.pop_front();
    return true;
}

FrameHeader TransferHeader(FrameType type, uint64_t id, uint64_t causality, int instance,
                           const CapabilityToken& token)
{
    FrameHeader h;
    h.type = type;
    h.callID = id;
    h.causality = causality;
    h.instance = instance;
    h.token = token;
    return h;
}

// Sends the chunks of fd with acks; the close frame carries size and digest. ZUL_OK or a code.
int SendChunks(Connection& c, TransferInbox& inbox, int fd, const FrameHeader& base, int window,
               uint32_t chunkBytes, int idleMs)
{
    Sha256 sha;
    std::string buffer(chunkBytes, '\0');
    uint32_t seq = 0;
    uint32_t acked = 0;
    long long total = 0;
    for (;;)
    {
        const ssize_t n = ReadSome(fd, buffer.data(), buffer.size());
        if (n < 0)
            return OrvaneCOM::ZUL_CANNOT_OPEN_LOCAL_FILE;
        if (n == 0)
            break;
        sha.Update(buffer.data(), static_cast<size_t>(n));
        total += n;
        FrameHeader h = base;
        h.type = FrameType::kFileChunk;
        h.wire = seq++;
        if (c.Send(h, std::string_view(buffer.data(), static_cast<size_t>(n))) != OrvaneCOM::ZUL_OK)
            return OrvaneCOM::ZUL_TRANSPORT_ERROR;
        while (seq - acked >= static_cast<uint32_t>(window))
        {
            Frame ack;
            if (!NextFrame(inbox, idleMs, ack) || ack.header.type != FrameType::kFileAck)
                return OrvaneCOM::ZUL_TRANSPORT_ERROR;
            if (ack.header.status != OrvaneCOM::ZUL_OK)
                return ack.header.status;
            ++acked;
        }
    }
    while (acked < seq)
    {
        Frame ack;
        if (!NextFrame(inbox, idleMs, ack) || ack.header.type != FrameType::kFileAck)
            return OrvaneCOM::ZUL_TRANSPORT_ERROR;
        if (ack.header.status != OrvaneCOM::ZUL_OK)
            return ack.header.status;
        ++acked;
    }
    io::CBlock close("FileClose");
    close.Add("Size", total);
    close.Add("Sha256", sha.HexDigest());
    FrameHeader h = base;
    h.type = FrameType::kFileClose;
    h.wire = seq;
    return c.Send(h, close.Pack(4096, 16));
}

// Receives chunks into fd, acking each, until the close frame; checks size and digest.
int ReceiveChunks(Connection& c, TransferInbox& inbox, int fd, const FrameHeader& base,
                  long long expectedSize, int idleMs, Frame* closeFrame)
{
    Sha256 sha;
    long long total = 0;
    uint32_t seq = 0;
    for (;;)
    {
        Frame f;
        if (!NextFrame(inbox, idleMs, f))
            return OrvaneCOM::ZUL_TRANSPORT_ERROR;
        if (f.header.type == FrameType::kFileClose)
        {
            io::CBlock close;
            long long size = -1;
            AString digest;
            if (!io::CBlock::FromText(f.payload, close) || !close.Query("Size", size) ||
                !close.Query("Sha256", digest))
                return OrvaneCOM::ZUL_TRANSPORT_ERROR;
            if (size != total || (expectedSize >= 0 && size != expectedSize) || digest != sha.HexDigest())
            {
                DEBUG_LOG("ZulDebug", 1, "*Warning: rpcbridge: file transfer damaged (size or checksum).\n");
                return OrvaneCOM::ZUL_TRANSPORT_ERROR;
            }
            if (closeFrame)
                *closeFrame = std::move(f);
            return OrvaneCOM::ZUL_OK;
        }
        if (f.header.type != FrameType::kFileChunk || f.header.wire != seq ||
            f.payload.size() > kMaxFileChunk ||
            (expectedSize >= 0 && total + static_cast<long long>(f.payload.size()) > expectedSize))
            return OrvaneCOM::ZUL_TRANSPORT_ERROR;
        int status = OrvaneCOM::ZUL_OK;
        if (!WriteAll(fd, f.payload.data(), f.payload.size()))
            status = OrvaneCOM::ZUL_CANNOT_OPEN_LOCAL_FILE;
        sha.Update(f.payload.data(), f.payload.size());
        total += static_cast<long long>(f.payload.size());
        FrameHeader ack = base;
        ack.type = FrameType::kFileAck;
        ack.wire = seq++;
        ack.status = status;
        if (c.Send(ack, {}) != OrvaneCOM::ZUL_OK)
            return OrvaneCOM::ZUL_TRANSPORT_ERROR;
        if (status != OrvaneCOM::ZUL_OK)
            return status;
    }
}

// A temporary file beside target, opened for writing (never following a link).
int OpenTemporary(const fs::path& target, uint64_t id, fs::path& temp)
{
    temp = target;
    temp += AString::Fmt(".qxpart-%llu", static_cast<unsigned long long>(id)).c_str();
    return ::open(temp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
}

// requested resolved under root; false when it leaves root.
bool ResolveUnderRoot(const AString& root, const AString& requested, fs::path& out)
{
    if (root.empty() || requested.empty())
        return false;
    std::error_code ec;
    const fs::path base = fs::canonical(root.c_str(), ec);
    if (ec)
        return false;
    fs::path p(requested.c_str());
    if (p.is_relative())
        p = base / p;
    p = fs::weakly_canonical(p, ec);
    if (ec)
        return false;
    const std::string b = base.string() + "/";
    const std::string s = p.string();
    if (s.compare(0, b.size(), b) != 0)
        return false;
    out = p;
    return true;
}

// Waits for the reply of a transfer's open or close (the thread serves its queue meanwhile).
int WaitReply(Connection& c, uint64_t id, const std::shared_ptr<PendingCall>& pending, int timeoutMs,
              std::string* payload)
{
    const bool done =
        WaitServing([&] { return pending->IsDone(); }, Clock::now() + std::chrono::milliseconds(timeoutMs));
    {
        std::lock_guard lock(pending->mutex);
        pending->notify = nullptr;
    }
    if (!done)
    {
        c.RemovePending(id);
        return OrvaneCOM::ZUL_TRANSPORT_ERROR;
    }
    std::lock_guard lock(pending->mutex);
    if (payload)
        *payload = pending->reply;
    return pending->status;
}

std::shared_ptr<PendingCall> AddPendingNotifying(Connection& c, uint64_t id)
{
    auto pending = c.AddPending(id);
    if (pending)
    {
        auto me = ThreadMailbox::Current();
        std::lock_guard lock(pending->mutex);
        pending->notify = [me] { me->Notify(); };
    }
    return pending;
}

} // namespace

void ServeFileOpen(Runtime& runtime, const std::shared_ptr<Connection>& c, Frame& frame)
{
    const FrameHeader request = frame.header;
    const uint64_t id = request.callID;
    std::shared_ptr<TransferInbox> inbox = c->GetTransfer(id);
    auto finish = [&](int status, std::string_view payload = {})
    {
        c->RemoveTransfer(id);
        runtime.SendReply(c, request, status, payload);
    };
    if (!inbox)
        return finish(OrvaneCOM::ZUL_TRANSPORT_ERROR);
    io::CBlock open;
    AString path, mode;
    long long size = -1;
    if (!io::CBlock::FromText(frame.payload, open) || !open.Query("Path", path) ||
        !open.Query("Mode", mode) || (mode != "r" && mode != "w"))
        return finish(OrvaneCOM::ZUL_TRANSPORT_ERROR);
    open.Query("Size", size);
    int status = OrvaneCOM::ZUL_OK;
    IOrvaneCOMStub* stub = runtime.PinStub(request.instance, request.token, status);
    if (!stub)
        return finish(status);
    auto* base = dynamic_cast<OrvaneCOMStubBase*>(stub);
    const AString root = base ? base->GetFileAccessRoot() : AString();
    runtime.ReleaseStubReference(stub);
    fs::path target;
    if (!ResolveUnderRoot(root, path, target))
    {
        DEBUG_LOG("ZulDebug", 1,
                  "*Warning: rpcbridge: file request outside the object's folder refused: %s\n", path);
        return finish(OrvaneCOM::ZUL_CANNOT_OPEN_REMOTE_FILE);
    }
    const auto settings = runtime.GetSettings();
    FrameHeader base2 = request;
    base2.status = 0;
    if (mode == "r")
    {
        Fd fd(::open(target.c_str(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC));
        struct stat st
        {
        };
        if (!fd.Valid() || ::fstat(fd.Get(), &st) != 0 || !S_ISREG(st.st_mode))
            return finish(OrvaneCOM::ZUL_CANNOT_OPEN_REMOTE_FILE);
        io::CBlock reply("FileOpen");
        reply.Add("Size", static_cast<long long>(st.st_size));
        runtime.SendReply(c, request, OrvaneCOM::ZUL_OK, reply.Pack(4096, 16));
        if (SendChunks(*c, *inbox, fd.Get(), base2, settings.fileWindow, settings.fileChunkBytes,
                       settings.fileIdleTimeoutMs) != OrvaneCOM::ZUL_OK)
        {
            // Tell the receiver at once that the file will not come whole.
            io::CBlock failed("FileClose");
            failed.Add("Size", -1);
            failed.Add("Sha256", "");
            FrameHeader h = base2;
            h.type = FrameType::kFileClose;
            (void)c->Send(h, failed.Pack(4096, 16));
        }
        c->RemoveTransfer(id);
        return;
    }
    fs::path temp;
    Fd fd(OpenTemporary(target, id, temp));
    if (!fd.Valid())
        return finish(OrvaneCOM::ZUL_CANNOT_OPEN_REMOTE_FILE);
    runtime.SendReply(c, request, OrvaneCOM::ZUL_OK, {});
    Frame close;
    status = ReceiveChunks(*c, *inbox, fd.Get(), base2, size, settings.fileIdleTimeoutMs, &close);
    if (status == OrvaneCOM::ZUL_OK && ::close(fd.Release()) != 0)
        status = OrvaneCOM::ZUL_CANNOT_OPEN_REMOTE_FILE;
    std::error_code ec;
    if (status == OrvaneCOM::ZUL_OK)
    {
        fs::rename(temp, target, ec);
        if (ec)
            status = OrvaneCOM::ZUL_CANNOT_OPEN_REMOTE_FILE;
    }
    if (status != OrvaneCOM::ZUL_OK)
        fs::remove(temp, ec);
    c->RemoveTransfer(id);
    if (status == OrvaneCOM::ZUL_OK)
        runtime.SendReply(c, close.header, OrvaneCOM::ZUL_OK, {});
    else if (c->IsOpen())
    {
        // The sender may be waiting for an ack or for the close's answer: give it both.
        FrameHeader ack = base2;
        ack.type = FrameType::kFileAck;
        ack.status = status;
        (void)c->Send(ack, {});
        runtime.SendReply(c, request, status, {});
    }
}

namespace
{

struct TransferTarget
{
    std::shared_ptr<Connection> connection;
    int instance = 0;
    CapabilityToken token{};
};

int TargetOf(IOrvaneCOMUnknown* proxy, TransferTarget& out)
{
    auto* p = dynamic_cast<OrvaneCOMProxyBase*>(OrvaneCOMFaceCast<IOrvaneCOMProxy>(proxy));
    if (!p)
        return OrvaneCOM::ZUL_NOTSUPPORTED;
    out.connection = p->GetConnection();
    if (!out.connection || !out.connection->IsOpen())
        return OrvaneCOM::ZUL_TRANSPORT_ERROR;
    out.instance = p->GetTarget().instance;
    out.token = p->GetTarget().token;
    return OrvaneCOM::ZUL_OK;
}

// Sends the open frame and waits for its reply.
int OpenRemote(Runtime& runtime, const TransferTarget& t, uint64_t id, const AString& path, const char* mode,
               long long size, std::shared_ptr<TransferInbox>& inbox, std::string* replyPayload)
{
    Connection& c = *t.connection;
    inbox = c.AddTransfer(id);
    auto pending = AddPendingNotifying(c, id);
    if (!inbox || !pending)
        return OrvaneCOM::ZUL_TRANSPORT_ERROR;
    io::CBlock open("FileOpen");
    open.Add("Path", path);
    open.Add("Mode", mode);
    if (size >= 0)
        open.Add("Size", size);
    FrameHeader h = TransferHeader(FrameType::kFileOpen, id, runtime.CurrentCausality(), t.instance, t.token);
    if (c.Send(h, open.Pack(4096, 16)) != OrvaneCOM::ZUL_OK)
        return OrvaneCOM::ZUL_TRANSPORT_ERROR;
    return WaitReply(c, id, pending, runtime.GetSettings().fileIdleTimeoutMs, replyPayload);
}

} // namespace

} // namespace rpcbridge

namespace OrvaneCOM
{

using namespace rpcbridge;

int PutFile(IOrvaneCOMUnknown* proxy, const AString& localPath, const AString& remotePath)
{
    TransferTarget t;
    if (const int r = TargetOf(proxy, t); r != ZUL_OK)
        return r;
    Fd fd(::open(localPath.c_str(), O_RDONLY | O_CLOEXEC));
    struct stat st
    {
    };
    if (!fd.Valid() || ::fstat(fd.Get(), &st) != 0 || !S_ISREG(st.st_mode))
        return ZUL_CANNOT_OPEN_LOCAL_FILE;
    Runtime& runtime = Runtime::Get();
    const auto settings = runtime.GetSettings();
    const uint64_t id = runtime.NextCallID();
    std::shared_ptr<TransferInbox> inbox;
    int r = OpenRemote(runtime, t, id, remotePath, "w", static_cast<long long>(st.st_size), inbox, nullptr);
    if (r == ZUL_OK)
    {
        // The close's reply tells whether the file arrived intact.
        auto pending = AddPendingNotifying(*t.connection, id);
        const FrameHeader base =
            TransferHeader(FrameType::kFileChunk, id, runtime.CurrentCausality(), t.instance, t.token);
        r = pending ? SendChunks(*t.connection, *inbox, fd.Get(), base, settings.fileWindow,
                                 settings.fileChunkBytes, settings.fileIdleTimeoutMs)
                    : ZUL_TRANSPORT_ERROR;
        if (r == ZUL_OK)
            r = WaitReply(*t.connection, id, pending, settings.fileIdleTimeoutMs, nullptr);
        else if (pending)
        {
            t.connection->RemovePending(id);
            std::lock_guard lock(pending->mutex);
            pending->notify = nullptr;
        }
    }
    t.connection->RemoveTransfer(id);
    return r;
}

int GetFile(IOrvaneCOMUnknown* proxy, const AString& remotePath, const AString& localPath)
{
    TransferTarget t;
    if (const int r = TargetOf(proxy, t); r != ZUL_OK)
        return r;
    Runtime& runtime = Runtime::Get();
    const auto settings = runtime.GetSettings();
    const uint64_t id = runtime.NextCallID();
    fs::path temp;
    Fd fd(OpenTemporary(fs::path(localPath.c_str()), id, temp));
    if (!fd.Valid())
        return ZUL_CANNOT_OPEN_LOCAL_FILE;
    std::shared_ptr<TransferInbox> inbox;
    std::string reply;
    int r = OpenRemote(runtime, t, id, remotePath, "r", -1, inbox, &reply);
    long long size = -1;
    if (r == ZUL_OK)
    {
        io::CBlock open;
        if (!io::CBlock::FromText(reply, open) || !open.Query("Size", size))
            r = ZUL_TRANSPORT_ERROR;
    }
    if (r == ZUL_OK)
    {
        const FrameHeader base =
            TransferHeader(FrameType::kFileAck, id, runtime.CurrentCausality(), t.instance, t.token);
        r = ReceiveChunks(*t.connection, *inbox, fd.Get(), base, size, settings.fileIdleTimeoutMs, nullptr);
    }
    if (r == ZUL_OK && ::close(fd.Release()) != 0)
        r = ZUL_CANNOT_OPEN_LOCAL_FILE;
    std::error_code ec;
    if (r == ZUL_OK)
    {
        fs::rename(temp, fs::path(localPath.c_str()), ec);
        if (ec)
            r = ZUL_CANNOT_OPEN_LOCAL_FILE;
    }
    if (r != ZUL_OK)
        fs::remove(temp, ec);
    t.connection->RemoveTransfer(id);
    return r;
}

} // namespace OrvaneCOM
