/*
 * Scales finished samples in place with an attack, hold, decay, sustain and release curve. Whole
 * percentages become frame counts, and one running start frame passes from phase to phase, so the
 * phases must run in this order. Each sample is read as a signed value around zero, scaled, cut
 * toward zero and written to every channel of its frame.
 */
#include "Reference.h"

#include <cstring>

namespace tonegen::reference {

namespace {

struct Frames {
    std::uint8_t* Data;
    const SampleFormat& Format;

    std::int64_t Read(std::int64_t frame) const {
        // Only the first channel is read; Write copies the result to the others, so the channels
        // of a frame come out equal.
        std::uint8_t* p = Data + frame * Format.FrameSize();
        if (Format.Bits16) {
            std::int16_t w;
            std::memcpy(&w, p, 2);
            return w;
        }
        return static_cast<std::int64_t>(p[0]) - 128;
    }

    void Write(std::int64_t frame, std::int64_t w) const {
        std::uint8_t* p = Data + frame * Format.FrameSize();
        for (int c = 0; c < Format.Channels(); ++c) {
            if (Format.Bits16) {
                const auto sample = static_cast<std::int16_t>(w);
                std::memcpy(p + 2 * c, &sample, 2);
            } else {
                p[c] = static_cast<std::uint8_t>(w + 128);
            }
        }
    }
};

std::int64_t Trunc(long double x) {
    return static_cast<std::int64_t>(x);
}

} // namespace

void ApplyEnvelope(std::uint8_t* data, std::int32_t size, const SampleFormat& format,
                   const EnvelopeParameters& envelope) {
    const Frames frames{data, format};
    std::int64_t A = envelope.Attack;
    std::int64_t H = envelope.Hold;
    std::int64_t D = envelope.Decay;
    std::int64_t R = envelope.Release;
    const std::int64_t S = envelope.Sustain;
    const std::int64_t sum = A + H + D + R;
    if (sum > 100) {
        // Integer division rounds the shares down and the release takes what is left over: 40, 40,
        // 40 and 0 become 33, 33, 33 and 1, which leaves no sustain.
        A = (A * 100) / sum;
        H = (H * 100) / sum;
        D = (D * 100) / sum;
        R = 100 - A - H - D;
    }
    const std::int64_t X = 100 - A - H - D - R;
    const std::int64_t N = size;
    const std::int64_t fb = format.FrameSize();
    const std::int64_t F = N / fb;
    const double s = static_cast<long double>(S) / 100;

    std::int64_t b = 0;
    // attack
    std::int64_t L = (A * N) / (100 * fb);
    if (L > 0) {
        const double m = 1.0L / static_cast<long double>(L);
        // A phase covers L + 1 frames, k = 0 to L inclusive, hence the next start at b + L + 1.
        for (std::int64_t k = 0; k <= L && b + k <= F; ++k) {
            const std::int64_t w = frames.Read(b + k);
            frames.Write(b + k, Trunc(static_cast<long double>(k * w) * m));
        }
        b = b + L + 1;
    }
    // hold
    L = (H * N) / (100 * fb);
    if (L > 0) {
        for (std::int64_t k = 0; k <= L && b + k <= F; ++k) {
            frames.Write(b + k, frames.Read(b + k));
        }
        b = b + L + 1;
    }
    // decay
    L = (D * N) / (100 * fb);
    if (L > 0) {
        const double m = static_cast<long double>(100 - S) / static_cast<long double>(L) / 100;
        for (std::int64_t k = 0; k <= L && b + k <= F; ++k) {
            const std::int64_t w = frames.Read(b + k);
            // The drop is truncated, not the product: with S = 50, L = 100 and w = 1000 the last
            // frame loses 500.
            frames.Write(b + k, w - Trunc(static_cast<long double>(k * w) * m));
        }
        b = b + L + 1;
    }
    // sustain
    L = R > 0 ? (X * N) / (100 * fb) : F - b;
    // Unlike the other phases, a share that rounds to 0 frames still writes one here.
    if (X > 0) {
        for (std::int64_t k = 0; k <= L && b + k <= F; ++k) {
            const std::int64_t w = frames.Read(b + k);
            frames.Write(b + k, Trunc(static_cast<long double>(w) * s));
        }
        b = b + L + 1;
    }
    // release
    L = F - b;
    if (R > 0 && L > 0) {
        // Falls from the sustain level at k = 0 to silence at frame F, absorbing the rounding of
        // the earlier phases.
        const double m = static_cast<long double>(s) / static_cast<long double>(L);
        for (std::int64_t k = 0; k <= L && b + k <= F; ++k) {
            const std::int64_t w = frames.Read(b + k);
            frames.Write(b + k, Trunc(static_cast<long double>((L - k) * w) * m));
        }
    }
}

} // namespace tonegen::reference
