#pragma once
// Insertion of message arguments into a message text.
//
// Markers in the text:
//   %1 .. %99   argument 0 .. 98; the digits after % are read greedily up to two, so
//               "%10" is argument 9 and "%100" is argument 9 followed by "0".
//   %%          a literal %
//   %n  %t      a line break, a tab
// Anything else after % (a letter, a blank, the end of the text, "%0") is kept literally,
// so "50% done" needs no escaping. A marker whose argument is not set stays in the text as
// written ("%3"), which shows clearly where an argument is missing. Inserted texts are not
// scanned again: an argument that contains "%1" appears as it is.

#include "basekit/AString.h"

#include <map>

class ArgumentManager;

class MessageFormatter
{
public:
    // The text with the markers replaced by the arguments of `args`.
    static AString Format(const AString& text, const ArgumentManager& args);
    // The same with arguments given as a map from 0-based index to text; only indexes
    // below `count` are used (count < 0: all of them).
    static AString Format(const AString& text, const std::map<int, AString>& args, int count = -1);
};
