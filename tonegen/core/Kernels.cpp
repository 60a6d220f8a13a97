/*
 * Maps each variant to a constant table that lives as long as the program, so callers may keep the
 * returned reference.
 */
#include "Kernels.h"

namespace tonegen {

namespace {

constexpr Kernels ReferenceKernels{
    .Of = Variant::Reference, .LiteralRules = true, .VectorBytes = 16, .Sse3Conversions = false};
constexpr Kernels ScalarKernels{
    .Of = Variant::Scalar, .LiteralRules = false, .VectorBytes = 16, .Sse3Conversions = false};
constexpr Kernels Avx2Kernels{
    .Of = Variant::Avx2, .LiteralRules = false, .VectorBytes = 32, .Sse3Conversions = true};

} // namespace

const Kernels& KernelsFor(Variant variant) {
    switch (variant) {
    case Variant::Reference:
        return ReferenceKernels;
    case Variant::Avx2:
        return Avx2Kernels;
    // Shares the final return, which also covers values outside the enumeration.
    case Variant::Scalar:
        break;
    }
    return ScalarKernels;
}

} // namespace tonegen
