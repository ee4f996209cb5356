#pragma once
// Token streams: text output and input of numbers, words and blocks, on files and strings.
//
// Output (CAbstract_ostream; CToken_ostream on a file, CToken_ostring in memory):
//  - << of texts (written as they are), integers (decimal), doubles (the stream's DoubleFormat:
//    %.{p}g, or %.{p}e with Scientific(0x1000), %.{p}f with 0x2000; precision 15 unless
//    SetPrecision), bools (true/false), blocks and records (block text, one item per line).
//  - Format(true) (the default) separates successive values on a line with the grammar's
//    delimiter (a blank); Format(false) writes values back to back. NewLine/Eol end the line
//    with "\n". Writing never changes the stream's settings.
//
// Input (CAbstract_istream; CToken_istream on a file, CToken_istring on a text): the whole text
// is held in memory and read as tokens: blanks and line ends separate; a comment character of
// the grammar skips the rest of its line; the grammar's delimiter characters ("=,()[]{}" by
// default, AddDelimiter adds more) are one-character symbol tokens; texts in single or double
// quotes are one token (\' \" \\ escapes). Number reads take one token and fail, leaving the
// position before the token, when it is not a whole number. >> of a CBlock reads block text.
// Open modes of the file streams are accepted as given; only 0x08 (append) changes anything:
// output files are truncated otherwise.

#include "basekit/AString.h"
#include "basekit/io/DoubleFormat.h"

#include <array>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <memory>
#include <string>
#include <string_view>

namespace io
{

class CBlock;
class CBlock_item;
class CStreamio_object;
struct CBlockParseLimits;

// Character classes of a token stream.
class CBase_grammar
{
public:
    constexpr CBase_grammar()
    {
        m_Class['\''] = kQuote;
        m_Class['"'] = kQuote;
    }

    // Characters that start a comment running to the end of the line (e.g. "!*;#"). Replaces the
    // previous comment set.
    void CommentCharSet(const AString& chars);
    bool IsComment(char c) const { return m_Class[static_cast<unsigned char>(c)] == kComment; }
    bool IsDelimiter(char c) const { return m_Class[static_cast<unsigned char>(c)] == kDelimiter; }
    bool IsQuote(char c) const { return m_Class[static_cast<unsigned char>(c)] == kQuote; }
    // Character written between successive values when delimiting is on.
    char GetSeparator() const { return m_Separator; }
    void SetSeparator(char c) { m_Separator = c; }

protected:
    enum CharClass : uint8_t
    {
        kPlain = 0,
        kDelimiter,
        kComment,
        kQuote,
    };
    void SetClass(char c, CharClass cls) { m_Class[static_cast<unsigned char>(c)] = cls; }

    std::array<uint8_t, 256> m_Class{};
    char m_Separator = ' ';
};

// A grammar with symbol (delimiter) characters: "=,()[]{}" unless built with others.
class CDelimiter_grammar : public CBase_grammar
{
public:
    constexpr CDelimiter_grammar() : CDelimiter_grammar("=,()[]{}") {}
    constexpr explicit CDelimiter_grammar(const char* delimiters)
    {
        for (const char* p = delimiters; p && *p; ++p)
            m_Class[static_cast<unsigned char>(*p)] = kDelimiter;
    }
    void AddDelimiter(char c) { SetClass(c, kDelimiter); }
    void AddDelimiters(const AString& chars);
    void RemoveDelimiter(char c);
};

// The default grammar of every stream.
extern const CDelimiter_grammar GDefaultDelimiterGrammar;

// ---------------------------------------------------------------------------------------------
class CAbstract_ostream
{
public:
    explicit CAbstract_ostream(const CBase_grammar& grammar = GDefaultDelimiterGrammar);
    virtual ~CAbstract_ostream();
    CAbstract_ostream(const CAbstract_ostream&) = delete;
    CAbstract_ostream& operator=(const CAbstract_ostream&) = delete;

    // Settings.
    void Format(bool delimiting) { m_Delimiting = delimiting; }
    bool Format() const { return m_Delimiting; }
    void SetPrecision(int precision) { m_Double.precision = precision; }
    int GetPrecision() const { return m_Double.precision; }
    // Number format flags: 0, kScientificFlag (0x1000) or kFixedFlag (0x2000).
    void Scientific(int flags) { m_Double.flags = flags; }
    int Scientific() const { return m_Double.flags; }
    DoubleFormat GetDoubleFormat() const { return m_Double; }
    void SetDoubleFormat(DoubleFormat format) { m_Double = format; }

    // Values.
    CAbstract_ostream& operator<<(const AString& text) { return WriteText(text); }
    CAbstract_ostream& operator<<(const std::string& text) { return WriteText(text); }
    CAbstract_ostream& operator<<(std::string_view text) { return WriteText(text); }
    CAbstract_ostream& operator<<(const char* text)
    {
        return WriteText(text ? std::string_view(text) : std::string_view());
    }
    CAbstract_ostream& operator<<(const wchar_t* text); // written as UTF-8
    CAbstract_ostream& operator<<(char c) { return WriteText(std::string_view(&c, 1)); }
    CAbstract_ostream& operator<<(bool v);
    CAbstract_ostream& operator<<(short v) { return WriteInt(v); }
    CAbstract_ostream& operator<<(unsigned short v) { return WriteUInt(v); }
    CAbstract_ostream& operator<<(int v) { return WriteInt(v); }
    CAbstract_ostream& operator<<(unsigned v) { return WriteUInt(v); }
    CAbstract_ostream& operator<<(long v) { return WriteInt(v); }
    CAbstract_ostream& operator<<(unsigned long v) { return WriteUInt(v); }
    CAbstract_ostream& operator<<(long long v) { return WriteInt(v); }
    CAbstract_ostream& operator<<(unsigned long long v) { return WriteUInt(v); }
    CAbstract_ostream& operator<<(float v) { return WriteDouble(v); }
    CAbstract_ostream& operator<<(double v) { return WriteDouble(v); }
    // Block text (starts on a new line when the current line is not empty).
    CAbstract_ostream& operator<<(const CBlock& block);
    CAbstract_ostream& operator<<(const CStreamio_object& object);

    CAbstract_ostream& WriteText(std::string_view text);
    // A text as one quoted token ('...' with \' and \\ escapes).
    CAbstract_ostream& WriteQuoted(std::string_view text);
    CAbstract_ostream& WriteInt(long long v);
    CAbstract_ostream& WriteUInt(unsigned long long v);
    CAbstract_ostream& WriteDouble(double v);
    // Bytes exactly as given: no separator, no state change.
    CAbstract_ostream& WriteRaw(std::string_view bytes);
    CAbstract_ostream& WriteBlock(const CBlock& block);
    CAbstract_ostream& WriteItem(const CBlock_item& item);

    // Ends the line ("\n").
    CAbstract_ostream& NewLine();
    CAbstract_ostream& Eol() { return NewLine(); }

    bool good() const { return !m_Fail; }
    bool fail() const { return m_Fail; }
    explicit operator bool() const { return !m_Fail; }
    virtual void Flush() {}

protected:
    // Text written and not yet handed on (all of it for string streams).
    std::string m_Buffer;
    // File streams hand the buffer on when it grows beyond this.
    size_t m_FlushAt = static_cast<size_t>(-1);
    bool m_Fail = false;
    virtual void Drain() {}

private:
    void BeginValue();
    void EndValue()
    {
        m_AtLineStart = false;
        m_NeedSeparator = true;
        if (m_Buffer.size() >= m_FlushAt)
            Drain();
    }
    // Writes a block or item on lines of its own (write appends its text to the buffer).
    template <class Write> CAbstract_ostream& WriteOnOwnLines(Write write)
    {
        if (!m_AtLineStart)
            NewLine();
        write(m_Buffer);
        m_AtLineStart = true;
        m_NeedSeparator = false;
        if (m_Buffer.size() >= m_FlushAt)
            Drain();
        return *this;
    }

    CBase_grammar m_Grammar;
    DoubleFormat m_Double;
    bool m_Delimiting = true;
    bool m_NeedSeparator = false;
    bool m_AtLineStart = true;
};

// Writes into a string.
class CToken_ostring : public CAbstract_ostream
{
public:
    explicit CToken_ostring(const CBase_grammar& grammar = GDefaultDelimiterGrammar)
        : CAbstract_ostream(grammar)
    {
    }
    // Reserves room for size bytes up front.
    explicit CToken_ostring(size_t size, const CBase_grammar& grammar = GDefaultDelimiterGrammar);
    const std::string& str() const { return m_Buffer; }
    AString GetString() const { return AString(m_Buffer); }
    // Moves the text out and empties the stream.
    AString TakeString();
    void Reset() { m_Buffer.clear(); }
};

// Writes into a file.
class CToken_ostream : public CAbstract_ostream
{
public:
    explicit CToken_ostream(const CBase_grammar& grammar = GDefaultDelimiterGrammar);
    explicit CToken_ostream(const AString& path, int mode = 0,
                            const CBase_grammar& grammar = GDefaultDelimiterGrammar);
    ~CToken_ostream() override;

    // Opens path (mode 0x08 appends, anything else truncates); false on failure.
    bool Open(const AString& path, int mode = 0);
    bool IsOpen() const { return m_File != nullptr; }
    bool is_open() const { return IsOpen(); }
    // Writes what is pending and closes; false when a write failed.
    bool Close();
    void Flush() override;

protected:
    void Drain() override;

private:
    std::FILE* m_File = nullptr;
};

// A file stream for logs: output like CToken_ostream (kept for the name used by callers).
class CToken_iostream : public CToken_ostream
{
public:
    using CToken_ostream::CToken_ostream;
};

// ---------------------------------------------------------------------------------------------
// Expected-token manipulators: in >> Text_manip("BEGIN") reads a word equal to the text
// ignoring case, in >> Symbol_manip(':') reads that symbol; otherwise the stream fails and the
// position stays.
struct Text_manip
{
    explicit Text_manip(AString text) : m_Text(std::move(text)) {}
    AString m_Text;
};
struct Symbol_manip
{
    explicit Symbol_manip(char c) : m_Symbol(c) {}
    char m_Symbol;
};

class CAbstract_istream
{
public:
    explicit CAbstract_istream(const CBase_grammar& grammar = GDefaultDelimiterGrammar);
    virtual ~CAbstract_istream();
    CAbstract_istream(const CAbstract_istream&) = delete;
    CAbstract_istream& operator=(const CAbstract_istream&) = delete;

    // State.
    bool good() const { return !m_Fail; }
    bool fail() const { return m_Fail; }
    bool bad() const { return m_Fail; }
    // True at the end of the text (nothing but blanks and comments left).
    bool eof() { return AtEof(); }
    explicit operator bool() const { return !m_Fail; }
    void clear() { m_Fail = false; }
    // The reason of the last failure ("line N: ...").
    const AString& GetLastError() const { return m_LastError; }

    // Settings kept for callers; reading accepts every number notation anyway.
    void Scientific(int flags) { m_Flags = flags; }
    int Scientific() const { return m_Flags; }
    void SetPrecision(int precision) { m_Precision = precision; }
    int GetPrecision() const { return m_Precision; }
    // Limits applied to block texts read from this stream.
    void SetParseLimits(int maxDepth, size_t maxStringLength);

    // Tokens.
    CAbstract_istream& operator>>(AString& token);
    CAbstract_istream& operator>>(std::string& token);
    CAbstract_istream& operator>>(char& symbol); // the next non-blank character
    CAbstract_istream& operator>>(bool& v);      // true/false or an integer
    CAbstract_istream& operator>>(short& v) { return ReadInteger(v); }
    CAbstract_istream& operator>>(unsigned short& v) { return ReadInteger(v); }
    CAbstract_istream& operator>>(int& v) { return ReadInteger(v); }
    CAbstract_istream& operator>>(unsigned& v) { return ReadInteger(v); }
    CAbstract_istream& operator>>(long& v) { return ReadInteger(v); }
    CAbstract_istream& operator>>(unsigned long& v) { return ReadInteger(v); }
    CAbstract_istream& operator>>(long long& v) { return ReadInteger(v); }
    CAbstract_istream& operator>>(unsigned long long& v) { return ReadInteger(v); }
    CAbstract_istream& operator>>(double& v);
    CAbstract_istream& operator>>(float& v);
    CAbstract_istream& operator>>(const Text_manip& m);
    CAbstract_istream& operator>>(const Symbol_manip& m);
    // Reads block text. A block that already has a name expects a block of that name (ignoring
    // case); an unnamed one takes any. On failure the stream fails and the block holds the errors.
    CAbstract_istream& operator>>(CBlock& block);
    CAbstract_istream& operator>>(CStreamio_object& object);
    bool ReadBlock(CBlock& block);
    bool ReadItem(std::shared_ptr<CBlock_item>& item);

    // Looking ahead (blanks and comments skipped; line ends only where said).
    bool AtEol();                   // only blanks/comment left on the current line
    bool AtEof();                   // nothing but blanks and comments left
    bool AtSymbol(char symbol = 0); // next token is a delimiter (that one, when given)
    bool AtText();                  // next token is a word or quoted text that is not a number
    bool AtNumber();                // next token is a number
    bool AtBlock();                 // next token is $begin
    // Skips one token; false at the end.
    bool EatToken();
    // The next token without consuming it (quoted texts unquoted).
    AString PeekToken();
    // Skips the rest of the current line and its line end; the skipped text (without the line
    // end) goes to *skipped. False when already at the end.
    bool NewLine(AString* skipped = nullptr);
    bool NewLine(AString& skipped) { return NewLine(&skipped); }

    // Byte position in the text; Seek clears the fail state.
    size_t Tell() const { return m_Pos; }
    bool Seek(size_t pos);
    // 1-based line of the current position.
    int GetLineNumber() const;
    size_t Size() const { return m_Text.size(); }

protected:
    // The whole text; set by the derived streams through SetText.
    std::string m_Text;
    // Replaces the text and starts reading it from its beginning (fail state cleared).
    void SetText(std::string&& text);
    // Sets the fail state; why is prefixed with "line N: " of the current position.
    void Fail(const std::string& why);

private:
    template <class T> CAbstract_istream& ReadInteger(T& v);
    // Position of the first character at or after pos that is not a blank or in a comment
    // (line ends count as blanks when lineEnds).
    size_t SkipFrom(size_t pos, bool lineEnds) const;
    // Scans the token at m_Pos (blanks already skipped): kind and [begin, end) in m_Text.
    enum TokenKind
    {
        kNone,
        kSymbol,
        kWord,
        kQuoted,
    };
    TokenKind ScanToken(size_t pos, size_t& end) const;
    bool NextToken(std::string& out, TokenKind* kind = nullptr);

    CBase_grammar m_Grammar;
    size_t m_Pos = 0;
    bool m_Fail = false;
    int m_Flags = 0;
    int m_Precision = 15;
    int m_MaxDepth;
    size_t m_MaxStringLength;
    AString m_LastError;
    mutable size_t m_LinePos = 0;
    mutable int m_LineAtPos = 1;
};

// Reads a text.
class CToken_istring : public CAbstract_istream
{
public:
    explicit CToken_istring(std::string_view text, const CBase_grammar& grammar = GDefaultDelimiterGrammar);
    explicit CToken_istring(std::string&& text, const CBase_grammar& grammar = GDefaultDelimiterGrammar);
    explicit CToken_istring(const AString& text, const CBase_grammar& grammar = GDefaultDelimiterGrammar)
        : CToken_istring(std::string_view(text), grammar)
    {
    }
    explicit CToken_istring(const std::string& text, const CBase_grammar& grammar = GDefaultDelimiterGrammar)
        : CToken_istring(std::string_view(text), grammar)
    {
    }
    explicit CToken_istring(const char* text, const CBase_grammar& grammar = GDefaultDelimiterGrammar)
        : CToken_istring(std::string_view(text ? text : ""), grammar)
    {
    }
};

// Reads a file (loaded whole on open). A file that cannot be read leaves the stream failed.
class CToken_istream : public CAbstract_istream
{
public:
    explicit CToken_istream(const CBase_grammar& grammar = GDefaultDelimiterGrammar);
    explicit CToken_istream(const AString& path, int mode = 0,
                            const CBase_grammar& grammar = GDefaultDelimiterGrammar);
    CToken_istream(const AString& path, const CBase_grammar& grammar) : CToken_istream(path, 0, grammar) {}
    bool Open(const AString& path, int mode = 0);
    bool IsOpen() const { return m_Open; }
    bool is_open() const { return m_Open; }
    void Close();

private:
    bool m_Open = false;
};

} // namespace io
