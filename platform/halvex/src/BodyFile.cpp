#include "halvex/BodyFile.h"

#include "basekit/io/DoubleFormat.h"

#include <charconv>
#include <cstdio>

namespace halvex
{

namespace
{

bool IsPlainByte(unsigned char c)
{
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '.' ||
           c == '_' || c == '~' || c == '-';
}

void AppendText(std::string& out, std::string_view text)
{
    static const char* const kHex = "0123456789ABCDEF";
    out += '=';
    for (unsigned char c : text)
    {
        if (IsPlainByte(c))
        {
            out += static_cast<char>(c);
        }
        else
        {
            out += '%';
            out += kHex[c >> 4];
            out += kHex[c & 15];
        }
    }
}

void AppendAttributes(std::string& out, const TextAttributes& attributes)
{
    out += ' ';
    out += std::to_string(attributes.size());
    for (const auto& [key, value] : attributes)
    {
        out += ' ';
        AppendText(out, key);
        out += ' ';
        AppendText(out, value);
    }
}

void AppendEntities(std::string& out, const char* keyword, const std::vector<EntityRecord>& entities)
{
    out += keyword;
    out += ' ';
    out += std::to_string(entities.size());
    out += '\n';
    for (const EntityRecord& e : entities)
    {
        out += "e ";
        out += std::to_string(e.id);
        out += e.named ? " 1 " : " 0 ";
        AppendText(out, e.name);
        AppendAttributes(out, e.attributes);
        out += '\n';
    }
}

// Reads the header line by line, field by field, and never reads past the text.
class HeaderReader
{
public:
    explicit HeaderReader(std::string_view text) : m_Text(text) {}

    bool Failed() const { return !m_Error.empty(); }
    const AString& Error() const { return m_Error; }
    size_t Position() const { return m_Pos; }
    size_t Remaining() const { return m_Text.size() - m_Pos; }

    bool Fail(const std::string& why)
    {
        if (m_Error.empty())
        {
            m_Error = "body file line " + std::to_string(m_Line) + ": " + why;
        }
        return false;
    }

    // Starts the next line; false at the end of the text.
    bool NextLine()
    {
        if (Failed())
        {
            return false;
        }
        size_t end = m_Text.find('\n', m_Pos);
        if (end == std::string_view::npos)
        {
            return Fail("truncated");
        }
        m_LineText = m_Text.substr(m_Pos, end - m_Pos);
        m_Pos = end + 1;
        m_Field = 0;
        ++m_Line;
        return true;
    }

    bool Word(std::string_view& word)
    {
        if (Failed())
        {
            return false;
        }
        if (m_Field >= m_LineText.size())
        {
            return Fail("missing field");
        }
        size_t end = m_LineText.find(' ', m_Field);
        if (end == std::string_view::npos)
        {
            end = m_LineText.size();
        }
        word = m_LineText.substr(m_Field, end - m_Field);
        m_Field = end + 1;
        if (word.empty())
        {
            return Fail("empty field");
        }
        return true;
    }

    bool Keyword(std::string_view expected)
    {
        std::string_view word;
        if (!Word(word))
        {
            return false;
        }
        return word == expected || Fail("expected '" + std::string(expected) + "'");
    }

    template <class T> bool Number(T& value)
    {
        std::string_view word;
        if (!Word(word))
        {
            return false;
        }
        auto [ptr, ec] = std::from_chars(word.data(), word.data() + word.size(), value);
        if (ec != std::errc() || ptr != word.data() + word.size())
        {
            return Fail("bad number '" + std::string(word) + "'");
        }
        return true;
    }

    bool Hex(std::uint64_t& value)
    {
        std::string_view word;
        if (!Word(word))
        {
            return false;
        }
        auto [ptr, ec] = std::from_chars(word.data(), word.data() + word.size(), value, 16);
        if (ec != std::errc() || ptr != word.data() + word.size())
        {
            return Fail("bad checksum");
        }
        return true;
    }

    // A count of items that each take at least minBytes of the text still unread.
    bool Count(size_t& count, size_t minBytes)
    {
        long long value = 0;
        if (!Number(value))
        {
            return false;
        }
        if (value < 0 || static_cast<unsigned long long>(value) > Remaining() / minBytes)
        {
            return Fail("count out of range");
        }
        count = static_cast<size_t>(value);
        return true;
    }

    bool Text(AString& text)
    {
        std::string_view word;
        if (!Word(word))
        {
            return false;
        }
        if (word[0] != '=')
        {
            return Fail("bad text");
        }
        text.clear();
        for (size_t i = 1; i < word.size(); ++i)
        {
            char c = word[i];
            if (c != '%')
            {
                if (!IsPlainByte(static_cast<unsigned char>(c)))
                {
                    return Fail("bad text");
                }
                text += c;
                continue;
            }
            unsigned value = 0;
            if (i + 2 >= word.size())
            {
                return Fail("bad text escape");
            }
            auto [ptr, ec] = std::from_chars(word.data() + i + 1, word.data() + i + 3, value, 16);
            if (ec != std::errc() || ptr != word.data() + i + 3)
            {
                return Fail("bad text escape");
            }
            text += static_cast<char>(value);
            i += 2;
        }
        return true;
    }

    bool Attributes(TextAttributes& attributes)
    {
        size_t count = 0;
        if (!Count(count, 1))
        {
            return false;
        }
        if (count > m_LineText.size() / 4)
        {
            return Fail("count out of range");
        }
        attributes.resize(count);
        for (auto& [key, value] : attributes)
        {
            if (!Text(key) || !Text(value))
            {
                return false;
            }
        }
        return true;
    }

    bool EndOfLine()
    {
        if (Failed())
        {
            return false;
        }
        return m_Field >= m_LineText.size() || Fail("extra fields");
    }

    bool Entities(const char* keyword, std::vector<EntityRecord>& entities)
    {
        size_t count = 0;
        if (!NextLine() || !Keyword(keyword) || !Count(count, 8) || !EndOfLine())
        {
            return false;
        }
        entities.resize(count);
        for (EntityRecord& e : entities)
        {
            int named = 0;
            if (!NextLine() || !Keyword("e") || !Number(e.id) || !Number(named) || !Text(e.name) ||
                !Attributes(e.attributes) || !EndOfLine())
            {
                return false;
            }
            if (named != 0 && named != 1)
            {
                return Fail("bad name flag");
            }
            e.named = named == 1;
        }
        return true;
    }

private:
    std::string_view m_Text;
    std::string_view m_LineText;
    size_t m_Pos = 0;
    size_t m_Field = 0;
    int m_Line = 0;
    AString m_Error;
};

} // namespace

std::uint64_t BodyFileChecksum(std::string_view bytes, std::uint64_t seed)
{
    std::uint64_t hash = seed;
    for (unsigned char c : bytes)
    {
        hash ^= c;
        hash *= 1099511628211ull;
    }
    return hash;
}

std::string WriteBodyFile(const BodyFileHeader& header, std::string_view shapeSection)
{
    std::string out;
    out += kBodyFileMagic;
    out += ' ';
    out += std::to_string(kBodyFileRevision);
    out += "\nunit ";
    AppendText(out, header.unitName);
    out += ' ';
    io::AppendDouble(out, header.unitFactor, io::DoubleFormat{0, 17});
    out += '\n';
    out += "bodies " + std::to_string(header.bodies.size()) + "\n";
    for (const BodyRecord& body : header.bodies)
    {
        out += "body " + std::to_string(body.id) + ' ';
        AppendText(out, body.name);
        for (std::uint16_t c : body.color)
        {
            out += ' ' + std::to_string(c);
        }
        out += ' ' + std::to_string(body.flags) + ' ';
        AppendText(out, body.material);
        AppendAttributes(out, body.attributes);
        out += '\n';
        AppendEntities(out, "faces", body.faces);
        AppendEntities(out, "edges", body.edges);
        AppendEntities(out, "vertices", body.vertices);
    }
    std::uint64_t checksum = BodyFileChecksum(shapeSection, BodyFileChecksum(out));
    char number[32];
    std::snprintf(number, sizeof number, "%016llx", static_cast<unsigned long long>(checksum));
    out += "brep " + std::to_string(shapeSection.size()) + ' ' + number + '\n';
    out += shapeSection;
    return out;
}

bool ReadBodyFile(std::string_view text, BodyFileHeader& header, std::string_view& shapeSection,
                  AString& error)
{
    header = BodyFileHeader();
    shapeSection = {};
    HeaderReader reader(text);
    BodyFileHeader read;
    int revision = 0;
    size_t bodyCount = 0;
    if (!reader.NextLine() || !reader.Keyword(kBodyFileMagic))
    {
        error = "not a body file";
        return false;
    }
    if (reader.Number(revision) && reader.EndOfLine() && revision != kBodyFileRevision)
    {
        reader.Fail("revision " + std::to_string(revision) + " is not supported");
    }
    if (reader.NextLine() && reader.Keyword("unit") && reader.Text(read.unitName) &&
        reader.Number(read.unitFactor) && reader.EndOfLine() &&
        !(read.unitFactor > 0.0 && read.unitFactor < 1e300))
    {
        reader.Fail("bad unit factor");
    }
    if (reader.NextLine() && reader.Keyword("bodies") && reader.Count(bodyCount, 32))
    {
        reader.EndOfLine();
    }
    if (!reader.Failed())
    {
        read.bodies.resize(bodyCount);
    }
    for (size_t i = 0; i < bodyCount && !reader.Failed(); ++i)
    {
        BodyRecord& body = read.bodies[i];
        if (reader.NextLine() && reader.Keyword("body") && reader.Number(body.id) && reader.Text(body.name) &&
            reader.Number(body.color[0]) && reader.Number(body.color[1]) && reader.Number(body.color[2]) &&
            reader.Number(body.flags) && reader.Text(body.material) && reader.Attributes(body.attributes) &&
            reader.EndOfLine())
        {
            reader.Entities("faces", body.faces) && reader.Entities("edges", body.edges) &&
                reader.Entities("vertices", body.vertices);
        }
    }
    size_t headerEnd = reader.Position();
    std::uint64_t shapeSize = 0;
    std::uint64_t checksum = 0;
    if (reader.NextLine() && reader.Keyword("brep") && reader.Number(shapeSize) && reader.Hex(checksum) &&
        reader.EndOfLine() && shapeSize != reader.Remaining())
    {
        reader.Fail(shapeSize > reader.Remaining() ? "truncated shape section"
                                                   : "bytes after the shape section");
    }
    if (reader.Failed())
    {
        error = reader.Error();
        return false;
    }
    std::string_view shapes = text.substr(reader.Position());
    if (BodyFileChecksum(shapes, BodyFileChecksum(text.substr(0, headerEnd))) != checksum)
    {
        error = "body file checksum mismatch";
        return false;
    }
    header = std::move(read);
    shapeSection = shapes;
    return true;
}

} // namespace halvex
