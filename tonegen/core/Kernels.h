#pragma once
// The kernels of each variant in one table: the one place that asks which variant runs. The face
// of synthesis, the fast synthesis and the envelope look the table up once per build and then
// read what it says, so adding or changing a variant changes this table and nothing that uses it.

#include "Variant.h"

namespace tonegen {

struct Kernels {
    Variant Of = Variant::Scalar;
    // The rules carried out literally, sample by sample (tonegen/reference), instead of the fast
    // path below.
    bool LiteralRules = false;
    // Bytes of the lane vectors that the voices, the noise draws and the envelope's ramps work
    // on: 16, the x86-64 baseline, or 32, in functions compiled for AVX2 (which, with the
    // envelope's 256-bit products, run only where this says 32).
    int VectorBytes = 16;
    // Period lengths truncated by SSE3's conversion instead of the x87 one.
    bool Sse3Conversions = false;

    bool WideVectors() const { return VectorBytes == 32; }
};

// The kernels of variant. The fast path runs Reference's table as Scalar: a caller of a fast
// function that names Reference gets the baseline kernels.
const Kernels& KernelsFor(Variant variant);

} // namespace tonegen
