#pragma once
// String-to-integer conversion in the platform's integer notation: optional leading blanks, an
// optional "+" or "-", then decimal digits, or hexadecimal digits after "$", "x", "X", "0x" or
// "0X". Nothing may follow the digits (a trailing blank included), and the value must fit in a
// signed 32-bit integer.

#include <cstdint>
#include <optional>
#include <string_view>

namespace platform {

// The value of text, or nothing when text is not an integer in the notation above.
std::optional<std::int32_t> TryStrToInt(std::string_view text);

// The value of text; raises EConvertError "'<text>' is not a valid integer value" otherwise.
std::int32_t StrToInt(std::string_view text);

} // namespace platform
