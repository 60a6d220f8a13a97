// The integer notation against an independent reading built on strtoll: same verdict, same value,
// and the conversion error names the text.
#include "Exceptions.h"
#include "ReferenceInteger.h"
#include "ScratchFile.h"
#include "StrToInt.h"

#include <cctype>
#include <cstdint>
#include <optional>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string text(reinterpret_cast<const char*>(data), size);
    const std::optional<std::int32_t> expected = ReferenceInteger(text);
    if (platform::TryStrToInt(text) != expected) {
        InvariantBroken("TryStrToInt disagrees with the strtoll reading");
    }
    try {
        const std::int32_t value = platform::StrToInt(text);
        if (!expected || value != *expected) {
            InvariantBroken("StrToInt accepted what the reference refuses");
        }
    } catch (const platform::EConvertError& error) {
        if (expected || error.what() != Shown("'" + text + "' is not a valid integer value")) {
            InvariantBroken("StrToInt raised the wrong error");
        }
    }
    return 0;
}
