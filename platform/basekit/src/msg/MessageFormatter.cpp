#include "basekit/msg/MessageFormatter.h"

#include "basekit/msg/OrvaneMessage.h"

namespace
{

bool IsDigit(char c)
{
    return c >= '0' && c <= '9';
}

} // namespace

AString MessageFormatter::Format(const AString& text, const ArgumentManager& args)
{
    return Format(text, args.GetArgs(), -1);
}

AString MessageFormatter::Format(const AString& text, const std::map<int, AString>& args, int count)
{
    AString out;
    out.reserve(text.size() + 16);
    const size_t n = text.size();
    size_t i = 0;
    while (i < n)
    {
        const size_t pct = text.find('%', i);
        if (pct == std::string::npos)
        {
            out.append(text, i, std::string::npos);
            break;
        }
        out.append(text, i, pct - i);
        i = pct + 1;
        if (i >= n)
        {
            out += '%';
            break;
        }
        const char c = text[i];
        if (c == '%')
        {
            out += '%';
            ++i;
        }
        else if (c == 'n')
        {
            out += '\n';
            ++i;
        }
        else if (c == 't')
        {
            out += '\t';
            ++i;
        }
        else if (IsDigit(c) && c != '0')
        {
            int number = c - '0';
            size_t end = i + 1;
            if (end < n && IsDigit(text[end]))
            {
                number = number * 10 + (text[end] - '0');
                ++end;
            }
            const int index = number - 1;
            const auto it = args.find(index);
            if (it != args.end() && (count < 0 || index < count))
                out += it->second;
            else
                out.append(text, pct, end - pct);
            i = end;
        }
        else
        {
            out += '%'; // not a marker: keep it and go on with the next character
        }
    }
    return out;
}
