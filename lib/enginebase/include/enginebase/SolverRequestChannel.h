#pragma once
// The request channel between a solve loop and the solver programs it runs (our field solver and
// mesher). This header is the one description of the protocol.
//
// Two pipes. The program finds its ends as file descriptors 3 (it writes its requests there)
// and 4 (it reads the engine's lines there); the engine also passes "-requestchannel 3,4" on its
// command line. Every message is one line of UTF-8 text ended by "\n", at most kMaxLine bytes:
//
//   program -> engine   "?<request>"       a request: exactly one answer line follows
//                       "!<notification>"  a notification: no answer
//   engine -> program   "=<answer>"        the answer to the pending request
//                       "#<code> <text>"   a control message, at any time (kEndProgram: end now)
//
// Requests our programs send, with the answers: "query enable derivatives" -> "true" or "false";
// "solver domains defined: <N> <M>" -> "ok". A request the handler does not know is answered
// "unknown request". A line that is too long, is not UTF-8 text or has no known first character
// is dropped and counted; the program then gets no answer to it.

#include "basekit/AString.h"

#include <chrono>
#include <cstddef>
#include <mutex>
#include <utility>
#include <vector>

// The engine's side of the requests: the solve loop's handler derives from it.
class CSolverControllerCBHandler
{
public:
    virtual ~CSolverControllerCBHandler() = default;
    // The answer to a request ("unknown request" by default).
    virtual AString HandleRequest(const AString& request);
    virtual void HandleNotification(const AString&) {}
};

class SolverRequestChannel
{
public:
    static constexpr size_t kMaxLine = 65536;
    static constexpr int kProgramRequestFd = 3;
    static constexpr int kProgramAnswerFd = 4;
    static constexpr int kEndProgram = 201;
    static constexpr const char* kArgument = "-requestchannel";
    static constexpr const char* kUnknownRequest = "unknown request";

    SolverRequestChannel() = default;
    ~SolverRequestChannel();
    SolverRequestChannel(const SolverRequestChannel&) = delete;
    SolverRequestChannel& operator=(const SolverRequestChannel&) = delete;

    // Makes the two pipes; false when the system refuses.
    [[nodiscard]] bool Create();
    bool IsOpen() const { return m_RequestRead >= 0; }
    // The program's ends and the descriptors it finds them on (for CChildProcess::Options).
    std::vector<std::pair<int, int>> ProgramDescriptors() const;
    // The command-line arguments naming the channel.
    static std::vector<AString> ProgramArguments();

    // Reads what the program wrote (without waiting longer than wait) and serves every complete
    // line: requests are answered through the handler. Answers the number of lines served.
    int Serve(CSolverControllerCBHandler& handler,
              std::chrono::milliseconds wait = std::chrono::milliseconds(0));
    // Sends a control line; false when the program's end is gone.
    [[nodiscard]] bool SendControl(int code, const AString& text);
    // Lines dropped as malformed.
    int GetDroppedLines() const { return m_Dropped; }

    // Splits received bytes into lines: complete lines go to out, the rest waits for more; an
    // over-long line is dropped (counted) up to its end. Public for the fuzz target.
    void Feed(const char* data, size_t size, std::vector<AString>& out);
    // Checks one line and splits it into its kind ('?' or '!') and its text; false for a line to
    // drop. Public for the fuzz target.
    [[nodiscard]] static bool SplitLine(const AString& line, char& kind, AString& body);

private:
    bool WriteLine(const AString& line);
    void ServeLine(const AString& line, CSolverControllerCBHandler& handler);

    int m_RequestRead = -1;  // engine reads requests
    int m_RequestWrite = -1; // program's end
    int m_AnswerRead = -1;   // program's end
    int m_AnswerWrite = -1;  // engine writes answers
    std::mutex m_WriteMutex;
    AString m_Pending;
    bool m_Discarding = false;
    int m_Dropped = 0;
};
