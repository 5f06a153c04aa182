// Feeds any bytes to the JSON reader. Whatever it accepts must be written in
// our file forms as valid text that reads back to the same written form; the
// sanitizers catch the rest.
#include "json/json_io.h"

#include <cstdint>
#include <cstdlib>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    json::Document doc;
    if (!json::parse(std::string_view(reinterpret_cast<const char*>(data), size), doc))
        return 0;
    for (int indent : {0, 4}) {
        const std::string text = json::write(doc, indent);
        json::Document back;
        if (!json::parse(text, back) || json::write(back, indent) != text)
            std::abort();
    }
    return 0;
}
