// The plan of the envelope: where each of its five phases runs and what it multiplies by.

#include "Envelope.h"

namespace tonegen {

// Phases are placed in order from frame 0, each starting where the last that ran ended; rounding
// in the percentage shares is absorbed by whichever phase fills the remainder.
std::array<EnvelopePhase, 5> PlanEnvelope(const EnvelopeParameters& envelope, std::int32_t size,
                                          int frameSize) {
    std::int64_t a = envelope.Attack;
    std::int64_t h = envelope.Hold;
    std::int64_t d = envelope.Decay;
    std::int64_t r = envelope.Release;
    const std::int64_t sum = a + h + d + r;
    if (sum > 100) {
        a = a * 100 / sum;
        h = h * 100 / sum;
        d = d * 100 / sum;
        // Release takes what truncation leaves, so the four total exactly 100 and x becomes 0: 40,
        // 40, 40, 30 give 26, 26, 26, 22.
        r = 100 - a - h - d;
    }
    const std::int64_t x = 100 - a - h - d - r;
    const std::int64_t frames = size / frameSize;
    const double s = static_cast<long double>(envelope.Sustain) / 100;
    // Multiplies in 64 bits before dividing once: 10 percent of 19200 bytes in 2-byte frames is
    // 960.
    const auto share = [&](std::int64_t percent) { return percent * size / (100 * frameSize); };

    std::array<EnvelopePhase, 5> phases;
    std::int64_t b = 0;
    const auto place = [&](EnvelopePhase& phase, EnvelopeCurve curve, std::int64_t length,
                           bool runs) {
        phase.Curve = curve;
        phase.First = b;
        phase.Length = length;
        phase.Runs = runs;
        if (runs) {
            // k runs 0 to length inclusive, hence one frame more than length; a skipped phase
            // takes none.
            b += length + 1;
        }
    };
    std::int64_t length = share(a);
    place(phases[0], EnvelopeCurve::Attack, length, length > 0);
    if (length > 0) {
        phases[0].Multiplier = 1.0L / static_cast<long double>(length);
    }
    length = share(h);
    place(phases[1], EnvelopeCurve::Hold, length, length > 0);
    length = share(d);
    place(phases[2], EnvelopeCurve::Decay, length, length > 0);
    if (length > 0) {
        // The decay subtracts k * m of the value, so at k = length exactly the share above sustain
        // is gone.
        phases[2].Multiplier = static_cast<long double>(100 - envelope.Sustain) /
                               static_cast<long double>(length) / 100;
    }
    // Without a release, sustain runs on to the frame just past the whole frames.
    length = r > 0 ? share(x) : frames - b;
    place(phases[3], EnvelopeCurve::Sustain, length, x > 0);
    phases[3].Multiplier = s;
    length = frames - b;
    place(phases[4], EnvelopeCurve::Release, length, r > 0 && length > 0);
    if (phases[4].Runs) {
        // The release counts c down from length to 0, so it falls from s to silence.
        phases[4].Multiplier = static_cast<long double>(s) / static_cast<long double>(length);
    }
    return phases;
}

} // namespace tonegen
