// The block commands on a full song (four tracks of 250 notes) in the real window, offscreen:
// each case runs the command's handler as its key does and repaints the grid, so that the time
// is what a user waits for between the key and the grid showing the result. run-all prints each
// case as a share of a 60 Hz frame.

#include "MainWindow.h"
#include "SongFile.h"

#include <QApplication>
#include <QClipboard>
#include <benchmark/benchmark.h>

#include <cstdlib>

namespace {

TSongPatterns FullSong(int shift) {
    TSongPatterns song{};
    for (int t = 0; t < TrackCount; ++t) {
        for (int i = 0; i < SongLength; ++i) {
            song[static_cast<std::size_t>(t)][static_cast<std::size_t>(i)] =
                static_cast<std::uint8_t>(2 + (i * 7 + t * 11 + shift) % 39);
        }
    }
    return song;
}

// One window for every case, its song set and shown as a load would leave it.
class Editor {
  public:
    Editor() {
        FWindow.show();
        QApplication::processEvents();
    }
    TForm1& Form() { return *FWindow.Form(); }

    void SetSong(const TSongPatterns& song) {
        SongPatterns = song;
        for (int t = 0; t < TrackCount; ++t) {
            for (int i = 0; i < SongLength; ++i) {
                Form().StringGrid1->SetCells(
                    i + 1, t + 1,
                    QString::fromStdString(
                        StepText(song[static_cast<std::size_t>(t)][static_cast<std::size_t>(i)])));
            }
        }
        Form().SetSelection(std::nullopt);
        EditPoint = 0;
        Form().RadioGroup1->SetItemIndex(0);
    }
    // What the user sees next: the grid painted.
    void Show() { Form().StringGrid1->viewport()->repaint(); }

  private:
    MainWindow FWindow;
};

// Made in main, inside the application's lifetime.
Editor* TheWindow = nullptr;

Editor& TheEditor() {
    return *TheWindow;
}

void Copy(benchmark::State& state) {
    Editor& editor = TheEditor();
    editor.SetSong(FullSong(0));
    editor.Form().SelectAllClick(nullptr);
    for (auto _ : state) {
        editor.Form().CopyClick(nullptr);
        editor.Show();
    }
    benchmark::DoNotOptimize(QGuiApplication::clipboard()->text().size());
}

void Paste(benchmark::State& state) {
    Editor& editor = TheEditor();
    // Two different full blocks in turn, so that every paste changes every step.
    QString blocks[2];
    for (int k = 0; k < 2; ++k) {
        editor.SetSong(FullSong(k));
        editor.Form().SelectAllClick(nullptr);
        editor.Form().CopyClick(nullptr);
        blocks[k] = QGuiApplication::clipboard()->text();
    }
    int k = 0;
    for (auto _ : state) {
        state.PauseTiming();
        k = 1 - k;
        QGuiApplication::clipboard()->setText(blocks[k]);
        EditPoint = 0;
        state.ResumeTiming();
        editor.Form().PasteClick(nullptr);
        editor.Show();
    }
}

void Transpose(benchmark::State& state) {
    Editor& editor = TheEditor();
    editor.SetSong(FullSong(0));
    editor.Form().SelectAllClick(nullptr);
    bool up = true;
    for (auto _ : state) {
        if (up) {
            editor.Form().SemitoneUpClick(nullptr);
        } else {
            editor.Form().SemitoneDownClick(nullptr);
        }
        up = !up;
        editor.Show();
    }
}

// A step made at step 0 of all four tracks: every step of the song moves.
void Insert(benchmark::State& state) {
    Editor& editor = TheEditor();
    for (auto _ : state) {
        state.PauseTiming();
        editor.SetSong(FullSong(0));
        editor.Show();
        state.ResumeTiming();
        editor.Form().InsertAllClick(nullptr);
        editor.Show();
    }
}

} // namespace

BENCHMARK(Copy)->Name("blocks/copy_full_song")->Unit(benchmark::kMillisecond);
BENCHMARK(Paste)->Name("blocks/paste_full_song")->Unit(benchmark::kMillisecond);
BENCHMARK(Transpose)->Name("blocks/transpose_full_song")->Unit(benchmark::kMillisecond);
BENCHMARK(Insert)->Name("blocks/insert_step_all_tracks")->Unit(benchmark::kMillisecond);

int main(int argc, char** argv) {
    setenv("QT_QPA_PLATFORM", "offscreen", 0);
    setenv("SDL_AUDIODRIVER", "dummy", 0);
    QApplication application(argc, argv);
    benchmark::Initialize(&argc, argv);
    {
        Editor editor;
        TheWindow = &editor;
        benchmark::RunSpecifiedBenchmarks();
        TheWindow = nullptr;
    }
    benchmark::Shutdown();
    return 0;
}
