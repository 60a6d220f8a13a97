// The integer notation against an independent reading built on strtoll: same verdict, same value,
// and the conversion error names the text.
#include "Exceptions.h"
#include "ScratchFile.h"
#include "StrToInt.h"

#include <cctype>
#include <cerrno>
#include <cstdint>
#include <cstdlib>
#include <optional>
#include <string>

namespace {

std::optional<std::int32_t> Reference(const std::string& text) {
    std::size_t at = text.find_first_not_of(' ');
    if (at == std::string::npos) {
        return std::nullopt;
    }
    const bool negative = text[at] == '-';
    if (text[at] == '-' || text[at] == '+') {
        ++at;
    }
    int base = 10;
    if (text.compare(at, 2, "0x") == 0 || text.compare(at, 2, "0X") == 0) {
        base = 16;
        at += 2;
    } else if (at < text.size() && (text[at] == '$' || text[at] == 'x' || text[at] == 'X')) {
        base = 16;
        at += 1;
    }
    const std::string digits = text.substr(at);
    if (digits.empty()) {
        return std::nullopt;
    }
    for (const char c : digits) {
        const auto u = static_cast<unsigned char>(c);
        if (base == 10 ? !std::isdigit(u) : !std::isxdigit(u)) {
            return std::nullopt;
        }
    }
    errno = 0;
    const long long magnitude = std::strtoll(digits.c_str(), nullptr, base);
    if (errno == ERANGE) {
        return std::nullopt;
    }
    const long long value = negative ? -magnitude : magnitude;
    if (value < INT32_MIN || value > INT32_MAX) {
        return std::nullopt;
    }
    return static_cast<std::int32_t>(value);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string text(reinterpret_cast<const char*>(data), size);
    const std::optional<std::int32_t> expected = Reference(text);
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
