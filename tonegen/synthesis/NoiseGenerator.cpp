/*
 * Folds a repeatedly squared step map into the total for each set bit of count; zero gives the
 * identity.
 */
#include "NoiseGenerator.h"

namespace tonegen {

NoiseJump JumpOf(std::uint64_t count) {
    std::uint32_t a = NoiseGenerator::Multiplier;
    std::uint32_t c = NoiseGenerator::Increment;
    NoiseJump total;
    for (; count != 0; count >>= 1) {
        if ((count & 1) != 0) {
            total.A = total.A * a;
            total.C = total.C * a + c;
        }
        // Must precede the squaring, since it needs the old a.
        c = c * a + c;
        a = a * a;
    }
    return total;
}

} // namespace tonegen
