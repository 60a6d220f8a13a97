// "Export Song as MIDI..." and "Import MIDI...": the dialogs, the file the export writes and the
// name it gives the song, what the import puts into the song and the grid with its box, its step
// of undo, the song's own file left alone, and damaged files refused.

#include "EditorTestSupport.h"

#include "FileBytes.h"
#include "MidiWriter.h"
#include "SongFile.h"
#include "SongHistory.h"
#include "SongMidi.h"

#include <QDir>
#include <QMessageBox>
#include <QTemporaryDir>

namespace {

// Records the title and text of a message box and closes it.
ModalAnswers::Action ReadBox(QString& title, QString& text) {
    // Both strings are held by reference and filled when the box opens, so they have to outlive
    // the ModalAnswers that runs this.
    return [&title, &text](QWidget* dialog) {
        auto* box = qobject_cast<QMessageBox*>(dialog);
        ASSERT_NE(box, nullptr) << "not a message box";
        title = box->windowTitle();
        text = box->text();
        box->accept();
    };
}

ModalAnswers::Action CheckTitle(const QString& title, const QString& path) {
    return [title, path](QWidget* dialog) {
        EXPECT_EQ(dialog->windowTitle(), title);
        TypeFileName(path)(dialog);
    };
}

TMidiEvent Event(std::uint64_t tick, TMidiEventKind kind, std::uint8_t key = 0) {
    TMidiEvent event;
    event.Tick = tick;
    event.Kind = kind;
    event.Data1 = key;
    // 100 is the velocity of a note's start. In MIDI a note-on with velocity 0 counts as a note's
    // end, so it must not be 0 here.
    event.Data2 = kind == TMidiEventKind::NoteOn ? 100 : 0;
    return event;
}

TMidiEvent Named(const char* name) {
    TMidiEvent event = Event(0, TMidiEventKind::TrackName);
    event.Text = name;
    return event;
}

// Front: c (held two steps) over a dropped e, then keys 30 and 110 moved into range; Left: a
// note from step 249 on, cut. At 480 ticks a quarter note and the default tempo of 500000 us,
// a step is 96 ticks.
std::vector<std::uint8_t> TuneFile() {
    // A step lasts 96 / 480 of 500 ms, which is 100 ms. The first track's 384 ticks are therefore
    // four steps, and the second track's note starts at 249 * 96 = 23904, which is column 250 when
    // columns count from 1.
    TMidiFile file;
    file.Tracks.push_back(
        {{Named("Front"), Event(0, TMidiEventKind::NoteOn, 72),
          Event(0, TMidiEventKind::NoteOn, 64), Event(96, TMidiEventKind::NoteOff, 64),
          Event(192, TMidiEventKind::NoteOff, 72), Event(192, TMidiEventKind::NoteOn, 30),
          Event(288, TMidiEventKind::NoteOff, 30), Event(288, TMidiEventKind::NoteOn, 110),
          Event(384, TMidiEventKind::NoteOff, 110)},
         384});
    file.Tracks.push_back({{Named("Left"), Event(249 * 96, TMidiEventKind::NoteOn, 60),
                            Event(251 * 96, TMidiEventKind::NoteOff, 60)},
                           251 * 96});
    return MidiFileBytes(file);
}

} // namespace

class MidiCommandsTest : public EditorTest {
  protected:
    // Enters C, E, E as the first three steps of the first track, then moves to the fourth track
    // (Item counts from 0) for one dis''. The edit point isn't reset in between, so that note is
    // the fourth step, which Cell(4, 4) reads later. The song is left unsaved.
    void SetUp() override {
        EditorTest::SetUp();
        SetMultiplier(1);
        for (TKeyPanel* key : {FForm->Panel1, FForm->Panel3, FForm->Panel3}) {
            ClickKey(key);
        }
        QTest::mouseClick(FForm->RadioGroup1->Item(3), Qt::LeftButton);
        ClickKey(FForm->Panel41);
    }
    QString Path(const QString& name) const { return FFolder.filePath(name); }
    std::string Bytes(const QString& name) const {
        return testfiles::ReadBytes(Path(name).toStdString());
    }
    static std::string Exported(const std::string& name) {
        // Converts SongPatterns as it is at the moment of the call, so it has to be called before
        // the song changes again.
        const std::vector<std::uint8_t> bytes = MidiFileBytes(SongToMidi(SongPatterns, name));
        return {bytes.begin(), bytes.end()};
    }
    void Export(const QString& path) {
        ModalAnswers answers({CheckTitle("Export Song as MIDI", path)});
        TypeKeys(QKeySequence("Ctrl+Shift+E"));
    }

    QTemporaryDir FFolder;
};

TEST_F(MidiCommandsTest, ExportWritesTheSongNamedAfterItsFile) {
    ASSERT_EQ(SongPatterns[0][2], 5);
    // The name is typed without a suffix and the file comes out as first.mid; the .midi typed
    // further down is kept.
    Export(Path("first"));
    EXPECT_EQ(Bytes("first.mid"), Exported("first")) << "before a save, the name of the export";

    SaveThroughDialog(*FForm, Path("tune.snd"));
    Export(Path("second.midi"));
    EXPECT_EQ(Bytes("second.midi"), Exported("tune")) << "after a save, the song's own name";
    EXPECT_TRUE(FErrors.isEmpty()) << FErrors.join('\n').toStdString();

    // The folder doesn't exist: the command reports the failure and doesn't create the folder.
    // Nothing was in FErrors until here, so the list holds this one message.
    Export(Path("missing/song.mid"));
    EXPECT_EQ(FErrors, QStringList{"cannot write '" + Path("missing/song.mid") +
                                   "': No such file or directory"});
    EXPECT_FALSE(QDir(Path("missing")).exists());
}

TEST_F(MidiCommandsTest, EachTrackIsExportedWithTheGeneralMidiProgramOfItsSound) {
    // Track 0 keeps the sound it starts with, which is expected as program 80; the other numbers
    // follow in track order.
    SongSounds[1].Waveform = tgSine;
    SongSounds[2].Waveform = tgSawtooth;
    SongSounds[2].Envelope = true;
    SongSounds[3].Waveform = tgNoise;
    Export(Path("sounds.mid"));
    // Lead 1 (square), Ocarina, Lead 2 (sawtooth), Seashore: General MIDI's numbers less one.
    const std::vector<std::uint8_t> bytes =
        MidiFileBytes(SongToMidi(SongPatterns, "sounds", {80, 79, 81, 122}));
    EXPECT_EQ(Bytes("sounds.mid"), std::string(bytes.begin(), bytes.end()));
    EXPECT_TRUE(FErrors.isEmpty()) << FErrors.join('\n').toStdString();
}

TEST_F(MidiCommandsTest, ImportReplacesTheSongAsOneStepAndSaysWhatItChanged) {
    // Saving first gives the song a file of its own and no unsaved changes, so the import opens
    // its file dialog at once, with no question about discarding.
    SaveThroughDialog(*FForm, Path("own.snd"));
    const std::string own = Bytes("own.snd");
    const TSongPatterns before = SongPatterns;
    const std::vector<std::uint8_t> tune = TuneFile();
    testfiles::WriteBytes(Path("tune.mid").toStdString(), std::string(tune.begin(), tune.end()));

    QString title, text;
    {
        ModalAnswers answers({CheckTitle("Import MIDI", Path("tune.mid")), ReadBox(title, text)});
        TypeKeys(QKeySequence("Ctrl+I"));
    }
    // Columns and rows count from 1. Key 60 becomes 1, so the value is key - 59: 72 gives 13; 30
    // goes up three octaves to 66 and gives 7; 110 goes down one to 98 and gives 39. Row 3 gets
    // the track named Left, with pauses (0) before its late note, while in row 1 a 255 follows the
    // last note.
    const struct {
        int Col, Row;
        std::uint8_t Step;
        const char* Cell;
    } steps[] = {
        {1, 1, 13, "c"},    {2, 1, 13, "c"},    {3, 1, 7, "FIS"},   {4, 1, 39, "d''"},
        {5, 1, 255, "255"}, {1, 2, 255, "255"}, {1, 3, 0, "0"},     {249, 3, 0, "0"},
        {250, 3, 1, "c"},   {1, 4, 255, "255"}, {2, 4, 255, "255"},
    };
    for (const auto& s : steps) {
        EXPECT_EQ(
            SongPatterns[static_cast<std::size_t>(s.Row - 1)][static_cast<std::size_t>(s.Col - 1)],
            s.Step)
            << "column " << s.Col << ", row " << s.Row;
        if (s.Col < 250) {
            EXPECT_EQ(Cell(s.Col, s.Row), s.Cell) << "column " << s.Col << ", row " << s.Row;
        }
    }
    EXPECT_EQ(title, "Import MIDI");
    EXPECT_EQ(text, "The song holds the file's notes, but:\n"
                    "1 note was dropped: a higher note of its track sounds at each of its steps.\n"
                    "2 notes were moved by whole octaves into C..e''.\n"
                    "1 note was cut: it reaches past step 249.");
    EXPECT_TRUE(FWindow->isWindowModified());
    EXPECT_EQ(FForm->History->FileName(), Path("own.snd").toStdString());
    EXPECT_EQ(Bytes("own.snd"), own) << "the song's own file is left as it was";

    const TSongPatterns imported = SongPatterns;
    // One undo brings back the whole song, so the import is a single step; it also ends at the
    // saved state, which clears the modified mark.
    TypeKeys(QKeySequence("Ctrl+Z"));
    EXPECT_EQ(SongPatterns, before);
    EXPECT_EQ(Cell(3, 1), "E");
    EXPECT_FALSE(FWindow->isWindowModified());
    TypeKeys(QKeySequence("Ctrl+Y"));
    EXPECT_EQ(SongPatterns, imported);

    // A plain save writes the import into the song's own file.
    TypeKeys(QKeySequence("Ctrl+S"));
    EXPECT_NE(Bytes("own.snd"), own);
    EXPECT_TRUE(FErrors.isEmpty()) << FErrors.join('\n').toStdString();
}

TEST_F(MidiCommandsTest, AnImportThatChangesNothingShowsNoBox) {
    Export(Path("same.mid"));
    // Copied before the button is clicked, so the comparison below is with the song that was
    // exported.
    const TSongPatterns before = SongPatterns;
    FForm->Button4->click();
    {
        // The song has unsaved changes: the import asks first.
        ModalAnswers answers({PressButton(QMessageBox::Discard), TypeFileName(Path("same.mid"))});
        // Two answers, none for a message box: an import with nothing to report has to end without
        // one.
        TypeKeys(QKeySequence("Ctrl+I"));
    }
    for (int t = 0; t < TrackCount; ++t) {
        EXPECT_TRUE(std::equal(before[static_cast<std::size_t>(t)].begin(),
                               before[static_cast<std::size_t>(t)].begin() + SongLength,
                               SongPatterns[static_cast<std::size_t>(t)].begin()))
            << "the export comes back step for step, track " << t;
    }
    EXPECT_EQ(Cell(3, 1), "E");
    EXPECT_EQ(Cell(4, 4), QString::fromStdString(StepText(before[3][3])));
    EXPECT_TRUE(FErrors.isEmpty()) << FErrors.join('\n').toStdString();
}

TEST_F(MidiCommandsTest, ADamagedFileIsRefusedAndTheSongStays) {
    testfiles::WriteBytes(Path("song.snd").toStdString(), "[Patterns]\r\n");
    // The lengths 23 and 25 are given because the literals contain zero bytes, at which a plain C
    // string would end. Here the chunk at byte 14 announces 0x40 = 64 bytes and one follows.
    testfiles::WriteBytes(Path("cut.mid").toStdString(),
                          std::string("MThd\0\0\0\6\0\1\0\1\1\xE0MTrk\0\0\0\x40\0", 23));
    // The track data begins at byte 22 with a delta time of 0. Byte 23 is 0x3C, below 0x80 and so
    // not a status, and no earlier event supplies one.
    testfiles::WriteBytes(Path("running.mid").toStdString(),
                          std::string("MThd\0\0\0\6\0\0\0\1\1\xE0MTrk\0\0\0\3\0\x3C\x40", 25));
    testfiles::WriteBytes(Path("gone.mid").toStdString(), "");
    const struct {
        QString File;
        QString Problem;
        bool Vanishes; // removed once the dialog has taken it
    } cases[] = {
        {"song.snd", "it is not a Standard MIDI File: it does not begin with \"MThd\"", false},
        {"cut.mid", "the chunk at byte 14 is longer than the file", false},
        {"running.mid", "track 1: a running status at byte 23 with no status before it", false},
        {"gone.mid", "No such file or directory", true},
    };
    const TSongPatterns before = SongPatterns;
    // Counts the undo steps: a refused import must not add one.
    const int steps = FForm->History->Stack().count();
    for (const auto& c : cases) {
        FErrors.clear();
        const QString path = Path(c.File);
        {
            // The song stays unsaved through all the cases, so each import asks first.
            ModalAnswers answers({PressButton(QMessageBox::Discard), [&](QWidget* dialog) {
                                      TypeFileName(path)(dialog);
                                      // The file is there while the dialog takes its name and is
                                      // removed once the dialog has closed, so the failure comes
                                      // when the import reads it.
                                      if (c.Vanishes && !dialog->isVisible()) {
                                          QFile::remove(path);
                                      }
                                  }});
            TypeKeys(QKeySequence("Ctrl+I"));
        }
        EXPECT_EQ(FErrors, QStringList{"\"" + path + "\" cannot be imported: " + c.Problem + "."})
            << c.File.toStdString();
        EXPECT_EQ(SongPatterns, before) << c.File.toStdString();
        EXPECT_EQ(FForm->History->Stack().count(), steps) << c.File.toStdString();
    }
}
