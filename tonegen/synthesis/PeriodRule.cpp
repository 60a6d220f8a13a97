#include "PeriodRule.h"

#include <cmath>

#include "Arithmetic.h"
#include "Exceptions.h"

namespace tonegen {

namespace {

// In batches, so that no conversion waits for the one before it.
[[gnu::always_inline]] inline void PeriodLengthsOf(long double t, std::int64_t n,
                                                   std::int64_t* lengths, int count) {
    std::int64_t truncated[MaxPeriodBatch + 1];
    for (int i = 0; i <= count; ++i) {
        truncated[i] = static_cast<std::int64_t>(static_cast<long double>(n - 1 + i) * t);
    }
    // The difference of a product and a whole number below it is exact in extended precision,
    // so each length is the difference of two truncated products.
    for (int i = 0; i < count; ++i) {
        lengths[i] = truncated[i + 1] - truncated[i];
    }
}

// SSE3 converts extended values to integers by truncation directly; without it each conversion
// switches the x87 rounding mode twice, which costs more than everything else here.
[[gnu::target("sse3")]] void PeriodLengthsSse3(long double t, std::int64_t n, std::int64_t* lengths,
                                               int count) {
    PeriodLengthsOf(t, n, lengths, count);
}

void PeriodLengthsScalar(long double t, std::int64_t n, std::int64_t* lengths, int count) {
    PeriodLengthsOf(t, n, lengths, count);
}

// truncl(sinl(x) / 2 * span), the value of a sine's frame at phase x (0 .. 4 pi: at most two
// periods are asked for). The double sine times span / 2 is within |span| * 2^-49 of the extended
// one: x rounded to a double is off by at most 2^-49, the double sine by an ulp, and the
// products round once each. Wherever it lies further than 32 times that from every whole number,
// both truncate alike; only values near one (in a sweep of every frequency and amplitude, 2 in
// 100, most of them whole numbers exactly) take the extended sine, which costs ten times as much.
double SineValue(long double x, double span) {
    const double estimate = std::sin(static_cast<double>(x)) * (span / 2);
    if (std::fabs(estimate - std::round(estimate)) > std::fabs(span) * 0x1p-44) {
        return std::trunc(estimate);
    }
    return static_cast<double>(truncl(sinl(x) / 2 * span));
}

} // namespace

void PeriodLengths(long double t, std::int64_t n, std::int64_t* lengths, int count,
                   const Kernels& kernels) {
    if (kernels.Sse3Conversions) {
        PeriodLengthsSse3(t, n, lengths, count);
    } else {
        PeriodLengthsScalar(t, n, lengths, count);
    }
}

PartialShape ShapePartial(const Partial& partial, const SampleFormat& format) {
    const std::int64_t spanFactor = format.Bits16 ? 65534 : 254;
    const std::int64_t lowFactor = format.Bits16 ? -32767 : -127;
    PartialShape shape;
    shape.Span = static_cast<long double>(partial.Amplitude * spanFactor) / 100;
    shape.Low = static_cast<long double>(partial.Amplitude * lowFactor) / 100;
    shape.T = static_cast<long double>(format.Rate) / partial.Frequency;
    const auto whole = static_cast<std::int64_t>(shape.T);
    shape.Half = static_cast<std::int64_t>(static_cast<long double>(shape.T) + 0.5L) / 2;
    switch (partial.Wave) {
    case tgSine:
        shape.Omega = TwoPi / static_cast<long double>(whole);
        break;
    case tgSquare:
        shape.High = static_cast<long double>(shape.Span) / 2;
        break;
    case tgTriangle:
        if (shape.Half == 0) {
            throw platform::EZeroDivide("Floating point division by zero");
        }
        shape.Step = static_cast<long double>(shape.Span) / static_cast<long double>(shape.Half);
        break;
    case tgSawtooth:
        shape.Step = static_cast<long double>(shape.Span) / static_cast<long double>(whole);
        break;
    default:
        break;
    }
    return shape;
}

std::vector<double> PeriodValues(TTGWave wave, const PartialShape& shape, std::int64_t count) {
    std::vector<double> values(static_cast<std::size_t>(count));
    double acc = shape.Low;
    for (std::int64_t j = 0; j < count; ++j) {
        double v = 0;
        switch (wave) {
        case tgSine:
            v = SineValue(static_cast<long double>(j) * shape.Omega, shape.Span);
            break;
        case tgSquare:
            v = j < shape.Half ? shape.Low : shape.High;
            break;
        case tgTriangle:
            v = std::trunc(acc);
            if (j < shape.Half) {
                acc = static_cast<long double>(acc) + shape.Step;
            } else {
                acc = static_cast<long double>(acc) - shape.Step;
                if (!(acc >= shape.Low)) {
                    acc = shape.Low;
                }
            }
            break;
        default:
            v = std::trunc(acc);
            acc = static_cast<long double>(acc) + shape.Step;
            break;
        }
        values[static_cast<std::size_t>(j)] = v;
    }
    return values;
}

} // namespace tonegen
