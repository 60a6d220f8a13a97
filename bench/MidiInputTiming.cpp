// Measures how quickly a MIDI note reaches the sound output: a private JACK server with the dummy
// driver, a keyboard client of the program's own playing 200 notes into the real window
// (offscreen), and for each note the time from the moment the editor's JACK client took the
// note-on to the moment the note's sound was handed to the sound output (and, for comparison, to
// the moment the device took its first frame). Prints one table with the targets.

#include "JackServer.h"
#include "MainWindow.h"
#include "SoundOutputProbe.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QTemporaryDir>
#include <QThread>
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <vector>

namespace {

constexpr int Notes = 200;
constexpr double MedianTargetMs = 15.0;
constexpr double WorstTargetMs = 30.0;

// Runs the window's events until done() or limitMs have passed.
bool WaitFor(const std::function<bool()>& done, int limitMs) {
    QElapsedTimer clock;
    clock.start();
    while (!done()) {
        if (clock.elapsed() > limitMs) {
            return false;
        }
        QCoreApplication::processEvents(QEventLoop::AllEvents, 1);
        QThread::usleep(200);
    }
    return true;
}

double Percentile(std::vector<double> values, double share) {
    std::sort(values.begin(), values.end());
    return values[std::min(values.size() - 1, static_cast<std::size_t>(share * values.size()))];
}

} // namespace

int main(int argc, char** argv) {
    setenv("QT_QPA_PLATFORM", "offscreen", 0);
    setenv("SDL_AUDIODRIVER", "dummy", 0);
    const QTemporaryDir home;
    setenv("XDG_STATE_HOME", home.filePath(QStringLiteral("state")).toLocal8Bit().constData(), 1);
    setenv("XDG_CONFIG_HOME", home.filePath(QStringLiteral("config")).toLocal8Bit().constData(), 1);
    TJackServer server;
    if (!server.Start()) {
        std::fprintf(stderr, "midi_input_timing: jackd -r -d dummy did not start\n");
        return 1;
    }
    QApplication application(argc, argv);
    MainWindow window;
    window.show();
    midi::TMidiInput& input = *window.MidiInput();
    if (!WaitFor([&] { return input.JackOpen(); }, 5000)) {
        std::fprintf(stderr, "midi_input_timing: the editor did not reach the JACK server\n");
        return 1;
    }
    // The moment the editor's client took each note-on, seen on the way to note entry.
    std::int64_t takenNs = 0;
    const auto entry = input.OnEvent;
    input.OnEvent = [&](const midi::TMidiEvent& event) {
        if (event.Kind == midi::TEventKind::NoteOn) {
            takenNs = event.ReceivedNs;
        }
        entry(event);
    };
    TJackKeyboard keyboard("Timing Keyboard");
    if (!WaitFor([&] { return keyboard.Connections() > 0; }, 5000)) {
        std::fprintf(stderr, "midi_input_timing: the keyboard was not connected\n");
        return 1;
    }

    std::vector<double> handed;
    std::vector<double> heard;
    std::vector<double> fromSource;
    for (int k = 0; k < Notes; ++k) {
        const std::uint64_t before = platform::LastPlaySerial();
        takenNs = 0;
        const int key = 60 + (k * 7) % 41;
        keyboard.NoteOn(key);
        keyboard.NoteOff(key);
        // The note's play gets its record once the device has taken its first frame.
        std::optional<platform::PlayRecord> record;
        WaitFor(
            [&] {
                const std::uint64_t serial = platform::LastPlaySerial();
                if (serial == before || takenNs == 0) {
                    return false;
                }
                record = platform::FindPlay(serial);
                return record && record->FirstTakenNs > 0;
            },
            2000);
        if (!record) {
            std::fprintf(stderr, "midi_input_timing: note %d was not played\n", k);
            return 1;
        }
        handed.push_back(static_cast<double>(record->SubmittedNs - takenNs) / 1e6);
        heard.push_back(static_cast<double>(record->FirstTakenNs - takenNs) / 1e6);
        fromSource.push_back(static_cast<double>(record->SubmittedNs - keyboard.LastSentNs()) /
                             1e6);
        // Past the note's 100 ms, so that each is a note of its own.
        WaitFor([] { return false; }, 120);
    }

    const double median = Percentile(handed, 0.5);
    const double worst = *std::max_element(handed.begin(), handed.end());
    std::printf("\nMIDI note-on to the sound output (%d notes, JACK dummy driver, SDL %s)\n", Notes,
                platform::GetOutputInfo().Driver.c_str());
    std::printf("  %-52s %8s %8s %8s\n", "", "median", "p95", "worst");
    const auto row = [](const char* name, const std::vector<double>& values) {
        std::printf("  %-52s %5.2f ms %5.2f ms %5.2f ms\n", name, Percentile(values, 0.5),
                    Percentile(values, 0.95), *std::max_element(values.begin(), values.end()));
    };
    row("taken from JACK -> first frame handed to the output", handed);
    row("sent by the source's cycle -> handed to the output", fromSource);
    row("taken from JACK -> first frame taken by the device", heard);
    std::printf("\n  targets\n");
    std::printf("  median %6.2f ms  target %4.1f ms  %s\n", median, MedianTargetMs,
                median < MedianTargetMs ? "met" : "NOT MET");
    std::printf("  worst  %6.2f ms  target %4.1f ms  %s\n", worst, WorstTargetMs,
                worst < WorstTargetMs ? "met" : "NOT MET");
    return 0;
}
