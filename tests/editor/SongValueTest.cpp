// The song as one value through the real window: every command, load, paste, undo and redo keeps
// a track ending at its first end mark with nothing after it, the grid shows the song, and a save
// gives the song back; nothing replaces unsaved work without the question; the title names the
// song's file.

#include "EditingTestSupport.h"

#include "RecentFiles.h"
#include "Song.h"
#include "SongFile.h"
#include "SongMidi.h"
#include "SongSketch.h"

#include <QClipboard>
#include <QDropEvent>
#include <QMimeData>
#include <QUrl>

#include <filesystem>
#include <random>

namespace {

// The song without the hidden steps 250..254, which no file holds.
Song Shown(Song song) {
    for (auto& track : song.Tracks) {
        // Comparisons pass both songs through here, so a difference in steps that a file cannot
        // carry does not count. The parameter is a copy, and the caller's song stays whole.
        std::fill(track.begin() + SongLength, track.end(), RestStep);
    }
    return song;
}

// One line a track, up to and including its first end mark: 1, 5, 255 prints as "1 5 255". The
// test on i - 1 lets the mark itself through and stops at the step after it.
std::string Describe(const TSongPatterns& tracks) {
    std::string text;
    for (const auto& track : tracks) {
        text += "\n ";
        for (int i = 0; i < SongLength && (i == 0 || track[i - 1] != EndMark); ++i) {
            text += " " + std::to_string(track[i]);
        }
    }
    return text;
}

// A valid song of random tracks (notes, rests and now and then a value without a note), a random
// tone length and now and then a track sound of its own.
Song RandomSong(std::mt19937& random) {
    Song song;
    const auto pick = [&](int low, int high) {
        return std::uniform_int_distribution<int>(low, high)(random);
    };
    for (auto& track : song.Tracks) {
        // One track in ten fills all SongLength steps and so has no end mark among them; the
        // others have 0 to 40 steps, where 0 gives an empty track. Both extremes have to survive a
        // save and a load.
        const int length = pick(0, 9) == 0 ? SongLength : pick(0, 40);
        for (int i = 0; i < length; ++i) {
            // 255 is never drawn, since an end mark inside the chosen length would leave steps
            // after it and the song would not be valid. About one step in 21 takes a value from 42
            // to 254.
            track[i] = static_cast<std::uint8_t>(pick(0, 20) == 0 ? pick(42, 254) : pick(0, 41));
        }
    }
    song.ToneLength = std::to_string(pick(1, 2000));
    if (pick(0, 3) == 0) {
        song.Sounds[pick(0, 3)].Waveform = tgSine;
    }
    return song;
}

} // namespace

class SongValueTest : public EditingTest {
  protected:
    // ARow counts from 1 for the first track, while the model's rows count from 0; columns need no
    // shift. The cell is scrolled into view first, because the click goes to its place in the
    // viewport. The selection runs from the cell clicked before, so ClickCell has to come first.
    void ShiftClick(int ACol, int ARow) {
        TStringGrid* grid = FForm->StringGrid1;
        const QModelIndex index = grid->model()->index(ARow - 1, ACol);
        grid->scrollTo(index);
        QTest::mouseClick(grid->viewport(), Qt::LeftButton, Qt::ShiftModifier,
                          grid->visualRect(index).center());
    }

    // What is wrong with the window's song: a track with steps after its end, a grid cell that
    // does not show its step, or a save that does not give the song back. Empty when nothing is.
    std::string Fault() {
        const Song song = FForm->CurrentSong();
        if (!TracksEndAtFirstMark(song.Tracks)) {
            return "a track goes on after its end mark:" + Describe(song.Tracks);
        }
        for (int t = 0; t < TrackCount; ++t) {
            // Column i + 1 shows step i, and the last column is SongLength - 1. The loop therefore
            // stops one step short, and only the save and load below cover the final step.
            for (int i = 0; i + 1 < SongLength; ++i) {
                if (Cell(i + 1, t + 1).toStdString() != StepText(song.Tracks[t][i])) {
                    return "the grid shows " + Cell(i + 1, t + 1).toStdString() + " at track " +
                           std::to_string(t) + " step " + std::to_string(i) + " for " +
                           std::to_string(song.Tracks[t][i]);
                }
            }
        }
        const std::string path = Path("round.snd").toStdString();
        // A file of its own, so that the check leaves alone the file that the window's song
        // belongs to.
        platform::TIniFile ini(path);
        WriteSong(ini, song);
        if (Shown(ReadSong(ini).Value) != Shown(song)) {
            return "save and load give another song:" + Describe(ReadSong(ini).Value.Tracks) +
                   "\nfor" + Describe(song.Tracks);
        }
        return {};
    }
};

// Random sequences of every editing command, load, paste, undo and redo, seeded so that a fault
// can be followed step by step.
TEST_F(SongValueTest, EveryCommandKeepsTheTracksEndingAtTheirFirstEndMark) {
    // The same seed repeats the same commands and arguments, as long as the order of the draws
    // stays the same and the standard library is the same one. Adding a draw anywhere in the loop
    // changes everything that follows it.
    constexpr unsigned seed = 20270103;
    constexpr int stepCount = 400;
    std::mt19937 random(seed);
    const auto pick = [&](int low, int high) {
        return std::uniform_int_distribution<int>(low, high)(random);
    };
    QClipboard* clipboard = QGuiApplication::clipboard();
    const QString songFile = Path("song.snd");
    const QString badFile = Path("bad.snd");
    // The bad field comes after two good ones, so a loader that filled the song while reading
    // would leave 1 and 2 behind.
    WriteBytes(badFile, "[Patterns]\r\npattern_0=\"512,1,2,x,255\"\r\n");
    // Holds only the command numbers, for the failure message. The cells and amounts drawn for
    // them come back by running the seed again.
    std::string trail;
    for (int step = 0; step < stepCount; ++step) {
        // The edit point, the track and now and then a selection.
        ClickCell(pick(0, 4) == 0 ? pick(1, SongLength - 1) : pick(1, 48), pick(1, TrackCount));
        // In about one step of four, a second click with Shift stretches a selection from the cell
        // just clicked, in either direction and across tracks.
        if (pick(0, 3) == 0) {
            ShiftClick(pick(1, 48), pick(1, TrackCount));
        }
        // The range has to match the case labels below. Entering a note and undo have two numbers
        // each, which makes them twice as likely as the other commands.
        const int command = pick(0, 21);
        trail += " " + std::to_string(command);
        switch (command) {
        case 0:
        case 1:
            // A note sounds for its length: few notes and short ones keep the test quick.
            SetMultiplier(pick(1, 3));
            FForm->EnterNote(static_cast<std::uint8_t>(pick(1, 41)));
            break;
        // Enters rests, as many as the multiplier says.
        case 2:
            SetMultiplier(pick(1, 4));
            FForm->Button1Click(FForm->Button1);
            break;
        case 3:
            FForm->EndTrackClick(nullptr);
            break;
        case 4:
            FForm->CopyClick(nullptr);
            break;
        case 5:
            FForm->CutClick(nullptr);
            break;
        case 6: {
            // A block of notes, rests and end marks, as a text editor's line may hold them.
            QStringList lines;
            // Drawn once for the block, so every line has the same number of fields. There is one
            // line for each track pasted, and about one field in four is an end mark.
            const int steps = pick(1, 6);
            for (int t = pick(1, TrackCount); t > 0; --t) {
                QStringList fields;
                for (int i = 0; i < steps; ++i) {
                    fields << QString::number(pick(0, 3) == 0 ? 255 : pick(0, 41));
                }
                lines << fields.join(u',');
            }
            clipboard->setText(lines.join(u'\n'));
            FForm->PasteClick(nullptr);
            break;
        }
        case 7:
            // Pastes whatever the clipboard holds by now: the last copy or cut, or the text block
            // of an earlier step.
            FForm->PasteClick(nullptr);
            break;
        case 8:
            FForm->ClearClick(nullptr);
            break;
        case 9:
            FForm->SelectAllClick(nullptr);
            break;
        case 10:
            FForm->InsertClick(nullptr);
            break;
        case 11:
            FForm->InsertAllClick(nullptr);
            break;
        case 12:
            FForm->RemoveClick(nullptr);
            break;
        case 13:
            FForm->RemoveAllClick(nullptr);
            break;
        case 14:
            (pick(0, 1) == 0 ? FForm->SemitoneUpClick(nullptr) : FForm->OctaveDownClick(nullptr));
            break;
        case 15:
            FForm->Button4Click(FForm->Button4);
            break;
        case 16: {
            const Song song = RandomSong(random);
            platform::TIniFile ini(songFile.toStdString());
            WriteSong(ini, song);
            // Called directly, so unsaved changes raise no question, for which this test has no
            // answers ready. The song read must equal the one written, apart from the hidden
            // steps.
            FForm->LoadSongFile(songFile.toStdString());
            ASSERT_EQ(Shown(FForm->CurrentSong()), Shown(song)) << "step " << step;
            break;
        }
        case 17: {
            const Song before = FForm->CurrentSong();
            // The direct call lets the exception reach the test instead of an error box, so the
            // list of errors must still be empty at the end.
            EXPECT_THROW(FForm->LoadSongFile(badFile.toStdString()), SongReadError);
            // Compared without Shown: a failed load may not touch even the hidden steps.
            ASSERT_EQ(FForm->CurrentSong(), before) << "step " << step << ": a bad load changed it";
            break;
        }
        case 18:
        case 19:
            History().Stack().undo();
            break;
        case 20:
            History().Stack().redo();
            break;
        case 21:
            // Without a file, Save would ask for a name, and no answer is waiting for that dialog.
            // Undoing back past the first load can leave the song without a file again.
            if (!History().FileName().empty()) {
                // The real Save, then the real load of what it wrote.
                const Song before = FForm->CurrentSong();
                FWindow->FileActions().Save->trigger();
                FForm->LoadSongFile(History().FileName());
                ASSERT_EQ(Shown(FForm->CurrentSong()), Shown(before)) << "step " << step;
            }
            break;
        }
        // Checked after every command, so the step named is the one that did the damage. The test
        // stops there, since later commands would only build on a broken song.
        ASSERT_EQ(Fault(), "") << "seed " << seed << ", after step " << step << ", commands"
                               << trail;
    }
    EXPECT_TRUE(FErrors.isEmpty()) << FErrors.join('\n').toStdString();
}

// An end mark on the clipboard pastes as a rest: a paste never shortens a track.
TEST_F(SongValueTest, AnEndMarkOnTheClipboardPastesAsARest) {
    // The track first gets 32 rests, so there is something to lose: taken as an end mark, the 255
    // pasted on step 0 would cut the track off there and the saved file would lack the rest of it.
    SetMultiplier(32);
    FForm->Button1Click(FForm->Button1);
    SetMultiplier(1);
    ClickCell(1, 1);
    QGuiApplication::clipboard()->setText(QStringLiteral("255"));
    TypeKeys(QKeySequence(Qt::CTRL | Qt::Key_V));
    EXPECT_EQ(SongPatterns[0][0], RestStep);
    EXPECT_EQ(Cell(1, 1), "0");
    SaveAs(Path("long.snd"));
    // Read back from the file, not from the window, to show that the steps after the pasted one
    // were written too. Steps 0 to 31 are rests and the mark follows at 32.
    const Song saved = ReadSong(platform::TIniFile(Path("long.snd").toStdString())).Value;
    for (int i = 0; i < 32; ++i) {
        EXPECT_EQ(saved.Tracks[0][i], RestStep) << "step " << i;
    }
    EXPECT_EQ(saved.Tracks[0][32], EndMark) << "all 32 steps saved";
}

// Load From File, Open Recent, a dropped song and Import MIDI replace the song only after the
// close question: Cancel, and a save that fails, keep everything; Discard lets the song go; Save
// saves it first.
TEST_F(SongValueTest, NothingReplacesUnsavedWorkWithoutTheQuestion) {
    const QString own = Path("own.snd");
    const QString other = Path("other.snd");
    const QString midi = Path("other.mid");
    WriteBytes(other, "[Patterns]\r\npattern_0=\"300,20,21,255\"\r\npattern_1=\"300,255\"\r\n"
                      "pattern_2=\"300,255\"\r\npattern_3=\"300,255\"\r\n");
    // The MIDI file is made from the same song as other.snd, so all four ways must end with the
    // same notes and can share the checks below.
    ExportSongMidi(midi.toStdString(), ReadSong(platform::TIniFile(other.toStdString())).Value,
                   "other");
    const QString question = QStringLiteral("Save changes to the song?");

    enum class Way { Load, Recent, Drop, Import };
    enum class Reply { Cancel, FailedSave, Discard, Save };
    const std::pair<Way, const char*> ways[] = {{Way::Load, "Load From File"},
                                                {Way::Recent, "Open Recent"},
                                                {Way::Drop, "a dropped song"},
                                                {Way::Import, "Import MIDI"}};
    const std::pair<Reply, const char*> replies[] = {{Reply::Cancel, "Cancel"},
                                                     {Reply::FailedSave, "a failed save"},
                                                     {Reply::Discard, "Discard"},
                                                     {Reply::Save, "Save"}};
    for (const auto& [way, wayName] : ways) {
        for (const auto& [reply, replyName] : replies) {
            const std::string name = std::string(wayName) + ", " + replyName;
            // Written afresh for each of the 16 rounds, because a round with Save changes this
            // file and one with a failed save removes it.
            WriteBytes(own, "[Patterns]\r\npattern_0=\"512,1,255\"\r\npattern_1=\"512,255\"\r\n"
                            "pattern_2=\"512,255\"\r\npattern_3=\"512,255\"\r\n");
            Load(own);
            ClickCell(2, 1);
            // Puts a 5 on step 1 of the first track, where the file has its end mark. The same
            // step tells later whether the change was saved.
            ClickKey(FForm->Panel3);
            ASSERT_TRUE(FWindow->isWindowModified()) << name;
            const SongView before = View();
            const int steps = History().Stack().count();
            if (reply == Reply::FailedSave) {
                // A folder in the file's place makes the write fail for every user, root included,
                // while the song still has a file name and Save asks for none.
                std::filesystem::remove(own.toStdString());
                std::filesystem::create_directory(own.toStdString());
            }
            const std::string ownBytes =
                reply == Reply::FailedSave ? std::string() : ReadBytes(own);
            FErrors.clear();

            // A failed save also answers Save: it differs only in what the write runs into.
            std::deque<ModalAnswers::Action> answers{
                Answer(question, reply == Reply::Cancel    ? QMessageBox::Cancel
                                 : reply == Reply::Discard ? QMessageBox::Discard
                                                           : QMessageBox::Save)};
            // Only Load From File and Import MIDI open a file dialog, and only after the question
            // has let the song go. An answer queued in any other round would have no dialog to go
            // to.
            const bool replaced = reply == Reply::Discard || reply == Reply::Save;
            if (replaced && way == Way::Load) {
                answers.push_back(TypeFileName(other));
            }
            if (replaced && way == Way::Import) {
                answers.push_back(TypeFileName(midi));
            }
            {
                ModalAnswers modal(std::move(answers));
                switch (way) {
                case Way::Load:
                    FWindow->FileActions().Load->trigger();
                    break;
                case Way::Import:
                    FWindow->FileActions().ImportMidi->trigger();
                    break;
                case Way::Recent: {
                    AddRecentFile(other);
                    QMenu* menu = FWindow->FileActions().OpenRecent;
                    // The menu is not opened on screen here, so the signal that goes before
                    // opening is sent by hand before its actions are read.
                    emit menu->aboutToShow();
                    for (QAction* action : menu->actions()) {
                        if (action->data().toString() == other) {
                            action->trigger();
                            break;
                        }
                    }
                    break;
                }
                case Way::Drop: {
                    QMimeData data;
                    data.setUrls({QUrl::fromLocalFile(other)});
                    QWidget* viewport = FForm->StringGrid1->viewport();
                    const QPoint at = viewport->rect().center();
                    QDragEnterEvent enter(at, Qt::CopyAction, &data, Qt::LeftButton, {});
                    // Qt passes a drop on to the widget that accepted the drag, so the enter event
                    // has to come before the drop.
                    QApplication::sendEvent(viewport, &enter);
                    QDropEvent drop(QPointF(at), Qt::CopyAction, &data, Qt::LeftButton, {});
                    QApplication::sendEvent(viewport, &drop);
                    // Lets the event loop finish anything that the drop has put off before the
                    // results are checked.
                    QCoreApplication::processEvents();
                    break;
                }
                }
            }

            // After Cancel or a failed save, the song, its mark of changes, its undo steps and its
            // file name must all be as before. The two differ in the errors alone: none after
            // Cancel, exactly one after the failed save.
            if (!replaced) {
                EXPECT_EQ(View(), before) << name;
                EXPECT_TRUE(FWindow->isWindowModified()) << name;
                EXPECT_EQ(History().Stack().count(), steps) << name;
                EXPECT_EQ(History().FileName(), own.toStdString()) << name;
                EXPECT_EQ(FErrors.size(), reply == Reply::FailedSave ? 1 : 0) << name;
                if (reply == Reply::FailedSave) {
                    // Clears the folder away, or the next round could not write its song file
                    // under this name.
                    std::filesystem::remove(own.toStdString());
                } else {
                    EXPECT_EQ(ReadBytes(own), ownBytes) << name << ": the file stays";
                }
                continue;
            }
            EXPECT_TRUE(FErrors.isEmpty()) << name << ": " << FErrors.join('\n').toStdString();
            // The new song is 20, 21, 255 on the first track, so step 2 must be the end mark, with
            // nothing of the old song left.
            EXPECT_EQ(SongPatterns[0][0], 20) << name;
            EXPECT_EQ(SongPatterns[0][2], EndMark) << name;
            const Song ownSong = ReadSong(platform::TIniFile(own.toStdString())).Value;
            // The 5 is in the file only after Save; after Discard the file still has its end mark
            // there.
            EXPECT_EQ(ownSong.Tracks[0][1], reply == Reply::Save ? 5 : EndMark)
                << name << ": only Save writes the changes";
            // An imported song keeps the name of the file before it, since a MIDI file is not one
            // that Save could write the song to. It also counts as unsaved, while a loaded song
            // takes over its own file and is unchanged.
            EXPECT_EQ(History().FileName(), (way == Way::Import ? own : other).toStdString())
                << name;
            EXPECT_EQ(FWindow->isWindowModified(), way == Way::Import) << name;
        }
    }
}

// The title names the song's file with the mark of unsaved changes; a new song's is the
// program's name.
TEST_F(SongValueTest, TheTitleNamesTheSongsFile) {
    // The QWindow has the title as it is displayed, with the star already put in or left out.
    // QWidget's own windowTitle would return the text with its placeholder.
    QWindow* window = FWindow->windowHandle();
    EXPECT_EQ(window->title(), "Q-MV Soundfile Editor");
    ClickKey(FForm->Panel1);
    EXPECT_EQ(window->title(), "Q-MV Soundfile Editor*") << "a new song, changed";
    SaveAs(Path("tune.snd"));
    EXPECT_EQ(window->title(), QStringLiteral("tune.snd \u2014 Q-MV Soundfile Editor"));
    // The widget keeps the full path, while the title shows the file's name alone.
    EXPECT_EQ(FWindow->windowFilePath(), Path("tune.snd"));
    ClickKey(FForm->Panel3);
    EXPECT_EQ(window->title(), QStringLiteral("tune.snd* \u2014 Q-MV Soundfile Editor"));

    WriteBytes(Path("other.snd"), "[Patterns]\r\npattern_0=\"512,1,255\"\r\n"
                                  "pattern_1=\"512,255\"\r\npattern_2=\"512,255\"\r\n"
                                  "pattern_3=\"512,255\"\r\n");
    Load(Path("other.snd"));
    EXPECT_EQ(window->title(), QStringLiteral("other.snd \u2014 Q-MV Soundfile Editor"));
    Undo();
    // The star returns along with the name, because the note entered after tune.snd was saved
    // never reached that file.
    EXPECT_EQ(window->title(), QStringLiteral("tune.snd* \u2014 Q-MV Soundfile Editor"))
        << "an undone load takes its file back";
    EXPECT_TRUE(FErrors.isEmpty()) << FErrors.join('\n').toStdString();
}
