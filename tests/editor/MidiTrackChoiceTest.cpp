// Import MIDI of a file with drums and six melodic tracks, written by another implementation
// (Debian's python3-mido): the dialog that asks which note track each song track takes, through
// the real window and its keys; Return takes the default, a choice made with the keyboard is
// imported as chosen, Cancel imports nothing; the box names the tracks left out; and mido reads
// in the editor's export of the import the notes of the tracks chosen.

#include "EditorTestSupport.h"

#include "MidiTrackChoiceDialog.h"
#include "SongHistory.h"
#include "SongStore.h"

#include <QComboBox>
#include <QMessageBox>
#include <QProcess>
#include <QTableWidget>
#include <QTemporaryDir>

namespace {

// At 400000 us a quarter note and 480 ticks a quarter, a step is 120 ticks. Each track's notes
// are (step, key), one step long.
const char* const BandScript = R"(
import sys, mido
f = mido.MidiFile(type=1, ticks_per_beat=480)
def track(name, channel, notes, metas=()):
    t = mido.MidiTrack()
    f.tracks.append(t)
    t.append(mido.MetaMessage('track_name', name=name))
    for m in metas:
        t.append(m)
    now = 0
    for step, key in notes:
        t.append(mido.Message('note_on', channel=channel, note=key, velocity=90,
                              time=step * 120 - now))
        t.append(mido.Message('note_off', channel=channel, note=key, time=120))
        now = step * 120 + 120
conductor = mido.MidiTrack()
f.tracks.append(conductor)
conductor.append(mido.MetaMessage('track_name', name='Band'))
conductor.append(mido.MetaMessage('set_tempo', tempo=400000))
track('Drums', 9, [(2 * i, 42) for i in range(16)])
track('Melody', 0, [(0, 72), (1, 74), (2, 76)], [mido.Message('program_change', channel=0, program=73)])
track('Bass', 1, [(0, 60), (4, 60)], [mido.Message('program_change', channel=1, program=33)])
track('Pad', 2, [(1, 64)], [mido.MetaMessage('instrument_name', name='Warm Pad')])
track('Lead', 3, [(3, 67)])
track('Strings', 4, [(0, 69), (1, 69), (2, 69)])
track('Bells', 5, [(0, 79), (2, 81), (4, 83), (6, 84)])
f.save(sys.argv[1])
)";

// Each track of a file as mido reads it: its name, then the start tick and key of each note.
const char* const NotesScript = R"(
import sys, mido
for t in mido.MidiFile(sys.argv[1]).tracks:
    tick, name, notes = 0, '', []
    for m in t:
        tick += m.time
        if m.type == 'track_name':
            name = m.name
        if m.type == 'note_on' and m.velocity > 0:
            notes.append('%d:%d' % (tick, m.note))
    print(name + ':', ' '.join(notes))
)";

// The returned action holds a reference to text, so the string must outlive the ModalAnswers that
// runs it; the tests keep it as a local of the test body. Accepting the box closes it. If the
// dialog is of another kind, the ASSERT leaves only this lambda and text stays as it was.
ModalAnswers::Action ReadBox(QString& text) {
    return [&text](QWidget* dialog) {
        auto* box = qobject_cast<QMessageBox*>(dialog);
        ASSERT_NE(box, nullptr) << "not a message box";
        text = box->text();
        box->accept();
    };
}

// Runs action once on the choice dialog, once it is the active window (its keys need it).
ModalAnswers::Action OnChoice(std::function<void(MidiTrackChoiceDialog&)> action) {
    // The flag sits behind a shared pointer because a std::function can be copied: the copies then
    // share one flag, where a bool captured by value would let each copy press the keys once more.
    auto done = std::make_shared<bool>(false);
    return [action, done](QWidget* dialog) {
        auto* choice = dynamic_cast<MidiTrackChoiceDialog*>(dialog);
        ASSERT_NE(choice, nullptr) << "not the track choice";
        if (*done) {
            return;
        }
        choice->activateWindow();
        // When the window does not become active within a second the flag stays false, so another
        // call with the same dialog tries again instead of sending keys to a window without focus.
        if (!QTest::qWaitForWindowActive(choice, 1000)) {
            return;
        }
        *done = true;
        // The flag is already set here, so a call that arrives while the action is still running
        // returns at the check above.
        action(*choice);
    };
}

// Reads from row 0 down, so an index in the result is the row of the table. Each row must have an
// item in the column: QTableWidget::item returns null for a cell that was not set, and the result
// is used at once.
std::vector<QString> Column(const QTableWidget& table, int column) {
    std::vector<QString> texts;
    for (int row = 0; row < table.rowCount(); ++row) {
        texts.push_back(table.item(row, column)->text());
    }
    return texts;
}

} // namespace

class MidiTrackChoiceTest : public EditorTest {
  protected:
    // Writes the MIDI file anew for each test. The song is copied after the base class has set up,
    // so FBefore is the song that the test starts from.
    void SetUp() override {
        EditorTest::SetUp();
        ASSERT_TRUE(FFolder.isValid());
        // The checks in Python are EXPECTs, which record a failure and go on. The ASSERT on the
        // file stops here, before a test tries to import a file that is not there.
        const QString written = Python(BandScript, Path("band.mid"));
        ASSERT_TRUE(QFileInfo::exists(Path("band.mid"))) << written.toStdString();
        FBefore = SongPatterns;
    }

    QString Path(const QString& name) const { return FFolder.filePath(name); }

    // What /usr/bin/python3 prints running script with argument.
    static QString Python(const char* script, const QString& argument) {
        QProcess python;
        // The script is an argument of its own with no shell in between, so its quotes and line
        // breaks need no escaping. The argument after it reaches the script as sys.argv[1].
        python.start(QStringLiteral("/usr/bin/python3"),
                     {QStringLiteral("-c"), QString::fromUtf8(script), argument});
        // The wait also returns false when the interpreter could not be started, so that fails
        // here as well as a run of more than 30 seconds.
        EXPECT_TRUE(python.waitForFinished(30000));
        EXPECT_EQ(python.exitCode(), 0) << "Debian's python3-mido is needed (packages.txt): "
                                        << python.readAllStandardError().toStdString();
        return QString::fromUtf8(python.readAllStandardOutput());
    }

    // Import MIDI of band.mid, its choice answered by choose, then its box read into report.
    void Import(std::function<void(MidiTrackChoiceDialog&)> choose, QString* report) {
        // The actions stand in the order in which the dialogs open: the file dialog, the track
        // choice, then the message box if one is expected.
        std::deque<ModalAnswers::Action> actions = {TypeFileName(Path("band.mid")),
                                                    OnChoice(std::move(choose))};
        // A null report means that no box is expected after the choice, as when the import is
        // cancelled.
        if (report != nullptr) {
            actions.push_back(ReadBox(*report));
        }
        // The answers must exist before the keys are typed, because the dialogs are modal and open
        // while TypeKeys is still running.
        ModalAnswers answers(std::move(actions));
        TypeKeys(QKeySequence("Ctrl+I"));
    }

    // The editor's export of its song, as mido reads it: a line a track, the first named after
    // the file.
    std::string Exported() {
        {
            // The inner scope ends the answers once the export is done, before Python reads the
            // file.
            ModalAnswers answers({TypeFileName(Path("export.mid"))});
            TypeKeys(QKeySequence("Ctrl+Shift+E"));
        }
        return Python(NotesScript, Path("export.mid")).toStdString();
    }

    // Holds band.mid and export.mid; QTemporaryDir deletes the folder and its files when the
    // fixture goes.
    QTemporaryDir FFolder;
    TSongPatterns FBefore;
};

// The defaults pass over the drums on channel 10 and take the next four note tracks in file order:
// Melody, Bass, Pad and Lead. Strings and Bells find no song track free.
TEST_F(MidiTrackChoiceTest, ReturnTakesTheFirstFourMelodicTracksAndTheBoxNamesTheOthers) {
    QString report;
    Import(
        [](MidiTrackChoiceDialog& dialog) {
            EXPECT_EQ(dialog.windowTitle(), "Import MIDI");
            const QTableWidget& table = *dialog.Table();
            // Numbers count the tracks of the file from 1. The conductor track is number 1 and has
            // no notes, so it gets no row and the table starts at 2.
            EXPECT_EQ(Column(table, 0), (std::vector<QString>{"2", "3", "4", "5", "6", "7", "8"}));
            EXPECT_EQ(Column(table, 1), (std::vector<QString>{"Drums", "Melody", "Bass", "Pad",
                                                              "Lead", "Strings", "Bells"}));
            // Channels are shown from 1 where mido counts from 0, so the script's channel 9
            // appears as 10.
            EXPECT_EQ(Column(table, 2),
                      (std::vector<QString>{"10 (drums)", "1", "2", "3", "4", "5", "6"}));
            EXPECT_EQ(Column(table, 3), (std::vector<QString>{"16", "3", "2", "1", "1", "3", "4"}));
            // The name comes from the program change, as with program 73 for Flute, or from the
            // instrument_name event, as with Warm Pad. A track with neither has an empty cell.
            EXPECT_EQ(Column(table, 4), (std::vector<QString>{"", "Flute", "Electric Bass (finger)",
                                                              "Warm Pad", "", "", ""}));
            EXPECT_EQ(Column(table, 5), (std::vector<QString>{"left out", "Front", "Rear", "Left",
                                                              "Right", "left out", "left out"}));
            const char* names[] = {"Front", "Rear", "Left", "Right"};
            for (int t = 0; t < TrackCount; ++t) {
                QComboBox* box = dialog.TrackBox(t);
                EXPECT_EQ(box->accessibleName(), names[t]);
                // Seven note tracks and one entry for no track, which is entry 0. An entry is
                // therefore the table row plus 1: Melody is row 1 and entry 2, so song track t
                // starts at t + 2.
                EXPECT_EQ(box->count(), 8);
                EXPECT_EQ(box->currentIndex(), t + 2) << names[t];
            }
            EXPECT_EQ(dialog.TrackBox(0)->itemText(1),
                      "track 2 \"Drums\", channel 10 (drums): 16 notes");
            EXPECT_EQ(dialog.TrackBox(0)->itemText(4), "track 5 \"Pad\", channel 3: 1 note");
            EXPECT_EQ(dialog.focusWidget(), dialog.TrackBox(0));
            EXPECT_FALSE(dialog.Table()->accessibleName().isEmpty());
            QTest::keyClick(dialog.focusWidget(), Qt::Key_Return);
        },
        &report);
    EXPECT_EQ(report, "The song holds the file's notes, but:\n"
                      "Left out: track 2 \"Drums\", channel 10 (drums): 16 notes.\n"
                      "Left out: track 7 \"Strings\", channel 5: 3 notes.\n"
                      "Left out: track 8 \"Bells\", channel 6: 4 notes.");
    // A step holds the MIDI key minus 59: key 72 becomes 13 and key 60 becomes 1. Steps without a
    // note hold 0, and 255 follows a track's last note, so the tracks differ in length. Bass has
    // notes at steps 0 and 4, hence three rests between them.
    const struct {
        int Track;
        std::vector<int> Steps;
    } tracks[] = {{0, {13, 15, 17, 255}},
                  {1, {1, 0, 0, 0, 1, 255}},
                  {2, {0, 5, 255}},
                  {3, {0, 0, 0, 8, 255}}};
    for (const auto& t : tracks) {
        for (std::size_t s = 0; s < t.Steps.size(); ++s) {
            EXPECT_EQ(SongPatterns[static_cast<std::size_t>(t.Track)][s], t.Steps[s])
                << "track " << t.Track << ", step " << s;
        }
    }
    // Cell takes the step plus 1 and then the track plus 1, so this is step 2 of Front, key 76.
    EXPECT_EQ(Cell(3, 1), "e");
    // A step is 120 ticks in the export too, so Front's steps 0, 1 and 2 start at 0, 120 and 240.
    // The tracks carry the names of the song's tracks, not those in band.mid.
    EXPECT_EQ(Exported(), "export: \n"
                          "Front: 0:72 120:74 240:76\n"
                          "Rear: 0:60 480:60\n"
                          "Left: 120:64\n"
                          "Right: 360:67\n")
        << "the tracks chosen, as mido reads the export";
    EXPECT_TRUE(FErrors.isEmpty()) << FErrors.join('\n').toStdString();
}

// Covers what the defaults do not reach: drums as a source, a song track left without a source,
// and notes that must change octave to fit.
TEST_F(MidiTrackChoiceTest, AChoiceMadeWithTheKeysIsImportedAsChosen) {
    QString report;
    Import(
        [](MidiTrackChoiceDialog& dialog) {
            // The drums to Front, the last track to Rear, nothing to Right; Left stays.
            QTest::keyClick(dialog.TrackBox(0), Qt::Key_Up);
            // The key goes to the dialog, not to a box, so that the label's shortcut has to move
            // the focus. Up has already taken Front from Melody, entry 2, to Drums, entry 1.
            QTest::keyClick(&dialog, Qt::Key_R, Qt::AltModifier);
            ASSERT_EQ(dialog.focusWidget(), dialog.TrackBox(1)) << "Alt+R reaches Rear";
            QTest::keyClick(dialog.TrackBox(1), Qt::Key_End);
            QTest::keyClick(&dialog, Qt::Key_I, Qt::AltModifier);
            ASSERT_EQ(dialog.focusWidget(), dialog.TrackBox(3)) << "Alt+I reaches Right";
            QTest::keyClick(dialog.TrackBox(3), Qt::Key_Home);
            // Choice counts note tracks from 0 in table order, one less than the entry in the box:
            // Drums is 0, Pad is 3 and Bells is 6. Home picked entry 0, which gives NoNoteTrack.
            EXPECT_EQ(dialog.Choice(), (TMidiTrackChoice{0, 6, 3, NoNoteTrack}));
            EXPECT_EQ(Column(*dialog.Table(), 5),
                      (std::vector<QString>{"Front", "left out", "left out", "Left", "left out",
                                            "left out", "Rear"}));
            QTest::keyClick(dialog.focusWidget(), Qt::Key_Return);
        },
        &report);
    EXPECT_EQ(report, "The song holds the file's notes, but:\n"
                      "Left out: track 3 \"Melody\", channel 1: 3 notes.\n"
                      "Left out: track 4 \"Bass\", channel 2: 2 notes.\n"
                      "Left out: track 6 \"Lead\", channel 4: 1 note.\n"
                      "Left out: track 7 \"Strings\", channel 5: 3 notes.\n"
                      "16 notes were moved by whole octaves into C..e''.");
    // The hi-hat, key 42, two octaves up: FIS.
    EXPECT_EQ(SongPatterns[0][0], 7);
    // The drums play on each even step from 0 to 30, so step 1 is a rest and the end mark follows
    // the last hit, at step 31.
    EXPECT_EQ(SongPatterns[0][1], RestStep);
    EXPECT_EQ(SongPatterns[0][30], 7);
    EXPECT_EQ(SongPatterns[0][31], EndMark);
    // The fourth note of Bells, at step 6, gives 25. It needs no octave shift, so the report
    // counts only the 16 drum notes.
    EXPECT_EQ(SongPatterns[1][6], 84 - 59);
    EXPECT_EQ(SongPatterns[3][0], EndMark) << "Right left empty";
    EXPECT_EQ(Cell(1, 1), "FIS");
    std::string hiHat;
    // Builds "0:66 240:66" and so on up to "3600:66": a hit every two steps is 240 ticks apart,
    // and the key is the shifted 66, not the 42 of the file.
    for (int i = 0; i < 16; ++i) {
        hiHat += (i > 0 ? " " : "") + std::to_string(i * 240) + ":66";
    }
    EXPECT_EQ(Exported(), "export: \n"
                          "Front: " +
                              hiHat +
                              "\n"
                              "Rear: 0:79 240:81 480:83 720:84\n"
                              "Left: 120:64\n"
                              "Right: \n");
    EXPECT_TRUE(FErrors.isEmpty()) << FErrors.join('\n').toStdString();
}

TEST_F(MidiTrackChoiceTest, CancelImportsNothing) {
    // Taken before the import, so that an undo step added by a cancelled import would show as a
    // higher count, even if the song itself were unchanged.
    const int steps = FForm->History->Stack().count();
    const QString cell = Cell(1, 1);
    Import([](MidiTrackChoiceDialog& dialog) { QTest::keyClick(&dialog, Qt::Key_Escape); },
           nullptr);
    EXPECT_EQ(SongPatterns, FBefore);
    EXPECT_EQ(Cell(1, 1), cell);
    EXPECT_EQ(FForm->History->Stack().count(), steps);
    EXPECT_FALSE(FWindow->isWindowModified());
    EXPECT_TRUE(FErrors.isEmpty()) << FErrors.join('\n').toStdString();
}
