// Fuzzes the body-file header reader: any input is read or refused, never crashes or hangs.
#include "halvex/BodyFile.h"

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    halvex::BodyFileHeader header;
    std::string_view shapes;
    AString error;
    std::string_view text(reinterpret_cast<const char*>(data), size);
    if (halvex::ReadBodyFile(text, header, shapes, error))
    {
        // What was read writes back to a file that reads again.
        std::string again = halvex::WriteBodyFile(header, shapes);
        halvex::BodyFileHeader second;
        if (!halvex::ReadBodyFile(again, second, shapes, error) || !(second == header))
        {
            __builtin_trap();
        }
    }
    return 0;
}
