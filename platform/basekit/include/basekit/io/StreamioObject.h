#pragma once
// CStreamio_object: the base of everything that can be written to and read from a token
// stream (blocks, records). Included by CBlock.h; records include basekit/io/Streamio.h.

#include "basekit/AString.h"

#include <cstddef>

namespace io
{

class CAbstract_istream;
class CAbstract_ostream;

class CStreamio_object
{
public:
    CStreamio_object() = default;
    CStreamio_object(const CStreamio_object&) = default;
    CStreamio_object& operator=(const CStreamio_object&) = default;
    virtual ~CStreamio_object() = default;

    // Reads the object's stream form from in; false (and in's fail state) when it cannot.
    virtual bool read(CAbstract_istream& in) = 0;
    // Writes the object's stream form to out (block text for blocks and records).
    virtual bool write(CAbstract_ostream& out) const = 0;

    // The stream form as text, numbers written with the given flags (0, kScientificFlag 0x1000,
    // kFixedFlag 0x2000) and precision. Pack(0x1000, 16) and Pack(0, 17) read back bit-exact.
    virtual AString Pack(int flags, int precision) const;
    // Pack with the default format (%.15g).
    virtual AString Pack() const;
    // The lossless packed form: Pack(kScientificFlag, 16). Text, like every packed form.
    virtual AString BinaryPack() const;
    // Reads the object back from packed text; false when the text does not parse.
    virtual bool Unpack(const AString& text);
    // Length in bytes of Pack().
    virtual size_t BinarySize() const;
};

// Free forms of the packing operations.
AString Pack(const CStreamio_object& object, int flags = 0, int precision = 15);
bool Unpack(const AString& text, CStreamio_object& object);

} // namespace io
