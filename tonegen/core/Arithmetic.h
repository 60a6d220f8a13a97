#pragma once
// The arithmetic rules of synthesis, shared by the fast variants: intermediate results are formed
// in long double (80-bit extended on x86-64), every named quantity is rounded to double when it
// is stored, and every conversion to an integer truncates toward zero. Sums of partials wrap,
// never clip.

#include <cmath>
#include <cstdint>

#include "Exceptions.h"

namespace tonegen {

// 2*pi rounded to 64 significant bits.
inline constexpr long double TwoPi = 6.283185307179586476925286766559L;

// The range of a value that truncates to a 64-bit integer: (-2^63 - 1, 2^63).
inline bool FitsInt64(long double x) {
    return std::isfinite(x) && x > -9223372036854775809.0L && x < 9223372036854775808.0L;
}

// trunc(x) as a 64-bit integer; throws platform::EInvalidOp where there is none.
inline std::int64_t TruncToInt64(long double x) {
    if (!FitsInt64(x)) {
        throw platform::EInvalidOp("Invalid floating point operation");
    }
    return static_cast<std::int64_t>(x);
}

// What a partial's value v adds to one lane, modulo the lane's width.
template <typename Lane> Lane Contribution(double v);
// 16-bit: the sample grows by trunc(v).
template <> inline std::uint16_t Contribution<std::uint16_t>(double v) {
    return static_cast<std::uint16_t>(static_cast<std::uint64_t>(static_cast<std::int64_t>(v)));
}
// 8-bit: the byte grows by trunc(128 + v) - 128, the truncation coming after the offset.
template <> inline std::uint8_t Contribution<std::uint8_t>(double v) {
    const double x = 128.0L + v;
    return static_cast<std::uint8_t>(
        static_cast<std::uint64_t>(static_cast<std::int64_t>(x) - 128));
}

} // namespace tonegen
