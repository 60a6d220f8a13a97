// Builds and plays 10 000 tones of random parameters through the real sound output (SDL, the
// dummy driver unless SDL_AUDIODRIVER says otherwise): mostly synchronous plays of 10..20 ms,
// with asynchronous, looped and stopped plays mixed in, and now and then a second instance. It
// checks that every play ended as its mode says and that memory did not grow: the peak resident
// size over the last thousand plays must stay within 5 % of that over the first thousand
// (without the sanitizers; with them, their leak check at exit has the last word).
//   soak_tonegen [SEED [PLAYS]]
#include "SoundOutput.h"
#include "Tonegen.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <memory>
#include <random>
#include <string>
#include <thread>

#if defined(__SANITIZE_ADDRESS__)
#define QMV_SOAK_SANITIZED 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define QMV_SOAK_SANITIZED 1
#endif
#endif
#ifndef QMV_SOAK_SANITIZED
#define QMV_SOAK_SANITIZED 0
#endif

namespace {

using Clock = std::chrono::steady_clock;

long StatusKb(const char* field) {
    std::ifstream status("/proc/self/status");
    std::string line;
    const std::string prefix = std::string(field) + ":";
    while (std::getline(status, line)) {
        if (line.rfind(prefix, 0) == 0) {
            return std::atol(line.c_str() + prefix.size());
        }
    }
    return 0;
}

enum class Mode { Sync, SyncADSR, AsyncStopped, AsyncReplaced, Looped, Count };
const char* const ModeNames[] = {"sync", "sync+adsr", "async stopped", "async replaced", "looped"};

struct Figures {
    long Plays[static_cast<int>(Mode::Count)] = {};
    long WrongState = 0; // a play that did not end (or go on) as its mode says
    double SyncMs = 0;   // time spent in synchronous plays
    double SyncToneMs = 0;
    long SecondInstances = 0;
};

void Randomise(TToneGen& gen, std::mt19937& random) {
    const auto pick = [&](int low, int high) {
        return std::uniform_int_distribution<int>(low, high)(random);
    };
    gen.SetFrequency(static_cast<std::int16_t>(pick(20, 20000)));
    gen.SetDuration(static_cast<std::int16_t>(pick(10, 20)));
    gen.SetWaveform(static_cast<TTGWave>(pick(0, 4)));
    gen.SetResolution(static_cast<TTGResolution>(pick(0, 1)));
    gen.SetQuality(static_cast<TTGQuality>(pick(0, 1)));
    gen.SetStereo(pick(0, 1) != 0 ? tgTrue : tgFalse);
    gen.SetLeftVolume(static_cast<std::int16_t>(pick(0, 100)));
    gen.SetRightVolume(static_cast<std::int16_t>(pick(0, 100)));
    gen.SetAttack(static_cast<std::int16_t>(pick(0, 40)));
    gen.SetHold(static_cast<std::int16_t>(pick(0, 40)));
    gen.SetDecay(static_cast<std::int16_t>(pick(0, 40)));
    gen.SetSustain(static_cast<std::int16_t>(pick(0, 100)));
    gen.SetRelease(static_cast<std::int16_t>(pick(0, 40)));
    gen.SetAMMultiplier(pick(0, 1) != 0 ? tgTrue : tgFalse);
    gen.ResetAM();
    for (int k = 0; k < TGAMLevelCount; ++k) {
        if (pick(0, 3) == 0) {
            // Factors up to 4 with the multiplier, or Hz within the generator's range without it.
            const float frequency = gen.AMUseMultiplier() != tgFalse
                                        ? static_cast<float>(pick(1, 8)) / 2.0f
                                        : static_cast<float>(pick(20, 20000));
            gen.SetAMParameter(static_cast<TTGAMLevel>(k), frequency,
                               static_cast<std::int16_t>(pick(0, 30)),
                               static_cast<TTGWave>(pick(0, 3)));
        }
    }
}

void PlayOne(TToneGen& gen, Mode mode, std::mt19937& random, Figures& figures) {
    const auto briefly = [&] {
        std::this_thread::sleep_for(
            std::chrono::microseconds(std::uniform_int_distribution<int>(0, 3000)(random)));
    };
    gen.SetLoop(mode == Mode::Looped ? tgTrue : tgFalse);
    gen.SetAsync(mode == Mode::Sync || mode == Mode::SyncADSR ? tgFalse : tgTrue);
    const auto start = Clock::now();
    if (mode == Mode::SyncADSR) {
        gen.PlayADSR();
    } else {
        gen.Play();
    }
    switch (mode) {
    case Mode::Sync:
    case Mode::SyncADSR:
        figures.SyncMs += std::chrono::duration<double, std::milli>(Clock::now() - start).count();
        figures.SyncToneMs += gen.Duration();
        // A synchronous play returns once the output has taken the sound's last frame.
        figures.WrongState += platform::IsSoundPlaying() ? 1 : 0;
        break;
    case Mode::AsyncStopped:
    case Mode::Looped:
        // A looped sound goes on until it is stopped; a short one may already be over.
        figures.WrongState += mode == Mode::Looped && !platform::IsSoundPlaying() ? 1 : 0;
        briefly();
        gen.Stop();
        figures.WrongState += platform::IsSoundPlaying() ? 1 : 0;
        break;
    case Mode::AsyncReplaced: // the next play ends it
    case Mode::Count:
        break;
    }
    ++figures.Plays[static_cast<int>(mode)];
}

Mode PickMode(std::mt19937& random) {
    const int roll = std::uniform_int_distribution<int>(0, 99)(random);
    if (roll < 55) {
        return Mode::Sync;
    }
    if (roll < 70) {
        return Mode::SyncADSR;
    }
    if (roll < 80) {
        return Mode::AsyncStopped;
    }
    if (roll < 90) {
        return Mode::AsyncReplaced;
    }
    return Mode::Looped;
}

} // namespace

int main(int argc, char** argv) {
    setenv("SDL_AUDIODRIVER", "dummy", 0);
    const unsigned seed = argc > 1 ? static_cast<unsigned>(std::strtoul(argv[1], nullptr, 10))
                                   : std::random_device{}();
    const long plays = argc > 2 ? std::max(2000L, std::atol(argv[2])) : 10000;
    constexpr long window = 1000;
    std::printf("soak_tonegen: seed %u, %ld plays, driver %s%s\n", seed, plays,
                std::getenv("SDL_AUDIODRIVER"), QMV_SOAK_SANITIZED ? ", sanitizers on" : "");
    std::fflush(stdout);

    std::mt19937 random(seed);
    Figures figures;
    long firstWindowKb = 0;
    long lastWindowKb = 0;
    const auto start = Clock::now();
    {
        TToneGen gen(nullptr);
        for (long i = 0; i < plays; ++i) {
            Randomise(gen, random);
            if (i % 97 == 0) {
                // A second instance plays over the first one's sound and goes away.
                auto other = std::make_unique<TToneGen>(nullptr);
                Randomise(*other, random);
                PlayOne(*other, Mode::AsyncReplaced, random, figures);
                ++figures.SecondInstances;
            }
            PlayOne(gen, PickMode(random), random, figures);
            const long rss = StatusKb("VmRSS");
            if (i < window) {
                firstWindowKb = std::max(firstWindowKb, rss);
            } else if (i >= plays - window) {
                lastWindowKb = std::max(lastWindowKb, rss);
            }
            if ((i + 1) % 2000 == 0) {
                std::printf("  %ld plays, resident %ld kB\n", i + 1, rss);
                std::fflush(stdout);
            }
        }
        gen.Stop();
    }
    const double seconds = std::chrono::duration<double>(Clock::now() - start).count();

    for (int m = 0; m < static_cast<int>(Mode::Count); ++m) {
        std::printf("  %-15s %6ld plays\n", ModeNames[m], figures.Plays[m]);
    }
    std::printf("  second instances %ld; %.1f s in all; synchronous plays took %.0f ms for %.0f ms "
                "of tone\n",
                figures.SecondInstances, seconds, figures.SyncMs, figures.SyncToneMs);
    const double growth = 100.0 * (static_cast<double>(lastWindowKb) / firstWindowKb - 1.0);
    std::printf("  peak resident: first %ld plays %ld kB, last %ld plays %ld kB (%+.1f %%); "
                "VmHWM %ld kB\n",
                window, firstWindowKb, window, lastWindowKb, growth, StatusKb("VmHWM"));

    bool ok = true;
    if (figures.WrongState != 0) {
        std::printf("FAIL: %ld plays did not end as their mode says\n", figures.WrongState);
        ok = false;
    }
    if (TToneGen::InstanceCount() != 0) {
        std::printf("FAIL: %d instances still counted\n", TToneGen::InstanceCount());
        ok = false;
    }
    // A synchronous play waits for the output; with the dummy driver that is real time too.
    if (figures.SyncMs < 0.5 * figures.SyncToneMs) {
        std::printf("FAIL: synchronous plays returned before their tones had been taken\n");
        ok = false;
    }
    if (!QMV_SOAK_SANITIZED && growth > 5.0) {
        std::printf("FAIL: resident size grew by more than 5 %%\n");
        ok = false;
    }
    std::printf("soak_tonegen: %s\n", ok ? "passed" : "FAILED");
    return ok ? 0 : 1;
}
