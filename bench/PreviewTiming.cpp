// Measures, through the real sound output and the callback's own clock, how quickly a key click
// is heard and how tightly the track preview strings its notes together. Prints one table.
//
// Runs offscreen with SDL's dummy driver unless the environment chooses otherwise.

#include "Mainfrm.h"
#include "SoundOutputProbe.h"

#include <QApplication>
#include <QTemporaryDir>
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;

std::int64_t NowNs() {
    return std::chrono::duration_cast<std::chrono::nanoseconds>(Clock::now().time_since_epoch())
        .count();
}

double Median(std::vector<double> values) {
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

double FramesToMs(double frames) {
    return frames * 1000.0 / platform::DeviceRate;
}

// (a) From the start of a key's click handler to the callback taking the note's first frame,
// and the build alone for comparison.
void MeasureClickLatency(TForm1& form) {
    std::vector<double> latencies;
    std::vector<double> builds;
    for (int round = 0; round < 21; ++round) {
        // A different note every time, so every click rebuilds its tone as a user's would.
        EditPoint = 0;
        const std::int64_t started = NowNs();
        if (round % 2 == 0) {
            form.Panel8Click(nullptr);
        } else {
            form.Panel12Click(nullptr);
        }
        const auto play = platform::FindPlay(platform::LastPlaySerial());
        if (play && play->FirstTakenNs > 0) {
            latencies.push_back((play->FirstTakenNs - started) / 1e6);
        }
        TToneGen probe(nullptr);
        probe.SetFrequency(static_cast<std::int16_t>(round % 2 == 0 ? 440 : 523));
        const std::int64_t buildStart = NowNs();
        probe.Prepare();
        builds.push_back((NowNs() - buildStart) / 1e6);
    }
    const double buffer = FramesToMs(platform::GetOutputInfo().BufferFrames);
    const double latency = Median(latencies);
    const double build = Median(builds);
    std::printf("  %-44s %9.3f ms   goal <= %.3f ms (one buffer %.3f + build %.3f): %s\n",
                "key click to first frame (median of 21)", latency, buffer + build, buffer, build,
                latency <= buffer + build ? "met" : "NOT met");
}

// (b) and (c): a preview of 250 note steps.
void MeasurePreview(TForm1& form) {
    for (int step = 0; step < SongLength; ++step) {
        SongPatterns[0][static_cast<std::size_t>(step)] = static_cast<std::uint8_t>(1 + step % 41);
    }
    const std::uint64_t before = platform::LastPlaySerial();
    const std::int64_t started = NowNs();
    form.Button6Click(nullptr);
    const double wall = (NowNs() - started) / 1e9;

    std::vector<platform::PlayRecord> plays;
    for (const auto& play : platform::RecentPlays()) {
        if (play.Serial > before) {
            plays.push_back(play);
        }
    }
    if (plays.size() != static_cast<std::size_t>(SongLength)) {
        std::printf("  preview played %zu notes, expected %d\n", plays.size(), SongLength);
        return;
    }
    std::vector<double> gaps;
    for (std::size_t i = 1; i < plays.size(); ++i) {
        gaps.push_back(static_cast<double>(plays[i].FirstFrame - plays[i - 1].LastFrame - 1));
    }
    const double medianGap = Median(gaps);
    const auto worst = std::max_element(gaps.begin(), gaps.end());
    std::printf("  %-44s %9.0f frames  (worst %.0f, before note %td)   goal <= 512 frames: %s\n",
                "silence between preview notes (median)", medianGap, *worst,
                worst - gaps.begin() + 1, medianGap <= 512 ? "met" : "NOT met");
    const double length =
        static_cast<double>(plays.back().LastFrame - plays.front().FirstFrame + 1) /
        platform::DeviceRate;
    std::printf("  %-44s %9.3f s       goal <= 25.250 s: %s\n", "250-step preview, callback clock",
                length, length <= 25.25 ? "met" : "NOT met");
    std::printf("  %-44s %9.3f s       (the dummy driver's own pace)\n",
                "250-step preview, wall clock", wall);
}

} // namespace

int main(int argc, char** argv) {
    setenv("QT_QPA_PLATFORM", "offscreen", 0);
    setenv("SDL_AUDIODRIVER", "dummy", 0);
    // The notes it enters leave recovery copies; they go to a folder that ends with the program.
    const QTemporaryDir state;
    setenv("XDG_STATE_HOME", state.path().toLocal8Bit().constData(), 1);
    QApplication app(argc, argv);
    TForm1 form;
    form.show();
    // A user's window has been painted before any click; its first paint is not the preview's.
    QCoreApplication::processEvents();
    const platform::OutputInfo output = platform::OpenSoundOutput();
    std::printf("\npreview timing (driver %s, %d Hz, buffers of %d frames)\n",
                output.Driver.c_str(), output.Rate, output.BufferFrames);
    MeasureClickLatency(form);
    MeasurePreview(form);
    return 0;
}
