/*
 * Holds one process-wide choice of variant, which starts as the fastest the CPU supports and which
 * UseVariant replaces only after checking the request against the remembered CPU probe.
 */
#include "Variant.h"

#include <atomic>

namespace tonegen {

namespace {

bool CpuHasAvx2() {
    __builtin_cpu_init();
    return __builtin_cpu_supports("sse3") != 0 && __builtin_cpu_supports("avx2") != 0;
}

// Asked once, on first use; a function-local static is initialised once whichever thread asks.
bool HasAvx2() {
    static const bool has = CpuHasAvx2();
    return has;
}

std::atomic<Variant>& Active() {
    static std::atomic<Variant> active{FastestVariant()};
    return active;
}

} // namespace

const char* VariantName(Variant variant) {
    switch (variant) {
    case Variant::Reference:
        return "Reference";
    case Variant::Scalar:
        return "Scalar";
    case Variant::Avx2:
        return "Avx2";
    }
    return "?";
}

bool CpuRuns(Variant variant) {
    return variant != Variant::Avx2 || HasAvx2();
}

Variant FastestVariant() {
    return HasAvx2() ? Variant::Avx2 : Variant::Scalar;
}

Variant ActiveVariant() {
    // Relaxed order is enough because the value stands alone: no other data is published through
    // it.
    return Active().load(std::memory_order_relaxed);
}

Variant UseVariant(Variant variant) {
    // Asking for Avx2 on a CPU without it stores and returns Scalar.
    const Variant chosen = CpuRuns(variant) ? variant : FastestVariant();
    Active().store(chosen, std::memory_order_relaxed);
    return chosen;
}

} // namespace tonegen
