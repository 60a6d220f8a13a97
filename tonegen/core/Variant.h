#pragma once
// The variants of synthesis and of the envelope, and the one choice among them. Every variant
// gives the same bytes; Reference (tonegen/reference) defines them, the others are faster ways to
// the same result:
//
//   Reference  the rules carried out literally, sample by sample; slow on purpose.
//   Scalar     the fast path with the x86-64 baseline: 16-byte vectors, x87 conversions.
//   Avx2       the same path with 32-byte vectors (AVX2) and SSE3's truncating conversion.
//
// The CPU is asked once what it offers; builds then run the fastest variant it has, unless a
// test or a benchmark chose another.

namespace tonegen {

enum class Variant { Reference, Scalar, Avx2 };

const char* VariantName(Variant variant);

// Whether this CPU can run variant (Reference and Scalar run everywhere).
bool CpuRuns(Variant variant);

// The variant that the next builds use. Safe to call from any thread.
Variant ActiveVariant();

// Makes builds use variant from now on, or the fastest variant the CPU runs when it cannot run
// that one. Returns the variant now in use. Meant for tests and benchmarks.
Variant UseVariant(Variant variant);

// The fastest variant this CPU runs.
Variant FastestVariant();

} // namespace tonegen
