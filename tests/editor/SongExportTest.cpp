// "Export Song as WAV...": the dialog, the file it writes, and what a failure shows and leaves.

#include "EditorTestSupport.h"

#include "FileBytes.h"
#include "SongAudioFile.h"
#include "SongExport.h"
#include "SongWave.h"

#include <QCheckBox>
#include <QDir>
#include <QFileInfo>
#include <QTemporaryDir>
#include <unistd.h>

namespace {

// The action runs later, when the dialog is open, so it holds copies of both strings. The filter
// is chosen before the name goes in, because the name is the last thing the dialog is given. A
// failed ASSERT leaves only this action, not the test that queued it.
ModalAnswers::Action ChooseFilterAndName(const QString& filter, const QString& path) {
    return [filter, path](QWidget* dialog) {
        auto* fileDialog = qobject_cast<QFileDialog*>(dialog);
        ASSERT_NE(fileDialog, nullptr);
        fileDialog->selectNameFilter(filter);
        TypeFileName(path)(dialog);
    };
}

// Renders the global SongPatterns as they are at the call, so a test must call this before it
// changes the song it exported. The header counts frames, not samples: 57600 stereo samples are
// 28800 frames. Each sample adds two bytes in the machine's own order, which has to be
// little-endian as in a WAV file.
std::string Expected(SongChannels channels) {
    const std::vector<std::int16_t> samples = RenderSong(SongPatterns, channels);
    const std::vector<std::uint8_t> header = SongWaveHeader(
        channels, static_cast<std::uint32_t>(samples.size() / static_cast<std::size_t>(channels)));
    std::string bytes(header.begin(), header.end());
    bytes.append(reinterpret_cast<const char*>(samples.data()), samples.size() * 2);
    return bytes;
}

} // namespace

class SongExportTest : public EditorTest {
  protected:
    // Leaves a song of three steps for every test: two notes on Front, then one on Left, which
    // stays the selected track. The tests rely on both the length and the selection.
    void SetUp() override {
        EditorTest::SetUp();
        SetMultiplier(1);
        for (TKeyPanel* key : {FForm->Panel1, FForm->Panel3}) {
            ClickKey(key);
        }
        QTest::mouseClick(FForm->RadioGroup1->Item(2), Qt::LeftButton);
        ClickKey(FForm->Panel41);
    }
    // The attribute has to go before FFolder is destroyed, or the temporary folder could not be
    // removed, not even by root.
    void TearDown() override {
        if (!FImmutable.isEmpty()) {
            testfiles::SetImmutable(FImmutable.toStdString(), false);
        }
        EditorTest::TearDown();
    }
    // The answers are in place before the shortcut opens the dialog, and they last until the
    // export has returned.
    void Export(const QString& filter, const QString& path) {
        ModalAnswers answers({ChooseFilterAndName(filter, path)});
        TypeKeys(QKeySequence("Ctrl+E"));
    }
    QString Path(const QString& name) const { return FFolder.filePath(name); }

    QTemporaryDir FFolder;
    // The folder made immutable by a test, for TearDown to release; empty when there is none.
    QString FImmutable;
};

TEST_F(SongExportTest, WritesWhatTheRendererMakesInTheChosenLayout) {
    EXPECT_EQ(
        FWindow->ExportDialog()->nameFilters(),
        (QStringList{"WAV, stereo (*.wav)", "WAV, four channels (*.wav)", "FLAC, stereo (*.flac)",
                     "Ogg Vorbis, stereo (*.ogg)", "MP3, stereo (*.mp3)"}));
    EXPECT_EQ(FWindow->ExportDialog()->defaultSuffix(), "wav");
    ASSERT_EQ(SongSteps(SongPatterns), 3);

    // A song that plays meanwhile goes on.
    std::fill_n(SongPatterns[3].begin(), 200, 5);
    // The 200 steps on Right keep the song sounding while both exports run. They are part of the
    // exported song too, and Expected renders them again below.
    TypeKeys(QKeySequence(Qt::Key_F5));
    ASSERT_TRUE(FForm->SongPlayer1->IsPlaying());

    Export("WAV, stereo (*.wav)", Path("stereo.wav"));
    // Typed without an extension, so that the file must appear as tracks.wav.
    Export("WAV, four channels (*.wav)", Path("tracks"));
    EXPECT_TRUE(FForm->SongPlayer1->IsPlaying()) << "exporting leaves the song playing";
    FForm->Button7->click();
    EXPECT_EQ(testfiles::ReadBytes(Path("stereo.wav").toStdString()),
              Expected(SongChannels::Stereo));
    EXPECT_EQ(testfiles::ReadBytes(Path("tracks.wav").toStdString()), Expected(SongChannels::Four))
        << "the default suffix is added";
    EXPECT_TRUE(FErrors.isEmpty()) << FErrors.join('\n').toStdString();
}

TEST_F(SongExportTest, AFailedExportShowsWhyAndLeavesNoFile) {
    // A plain file where the path needs a folder gives the "Not a directory" case.
    testfiles::WriteBytes(Path("plain").toStdString(), "x");
    ASSERT_TRUE(QDir(FFolder.path()).mkdir("locked"));
    struct Case {
        QString Path;
        QString Reason;
    };
    // The reasons are the system's own error texts, which the message must carry unchanged after
    // the path.
    std::vector<Case> cases = {{Path("missing/song.wav"), "No such file or directory"},
                               {Path("plain/song.wav"), "Not a directory"}};
    // Root writes into any folder whatever its mode; the immutable attribute stops root too.
    if (testfiles::SetImmutable(Path("locked").toStdString(), true)) {
        // Noted as soon as the attribute is set, so TearDown clears it even if a later check ends
        // the test.
        FImmutable = Path("locked");
        cases.push_back({Path("locked/song.wav"), "Operation not permitted"});
    } else if (geteuid() != 0) {
        // Mode bits stop only ordinary users. Root on a file system without the attribute gets
        // neither case, and the test goes on with the first two.
        ASSERT_EQ(chmod(Path("locked").toLocal8Bit().constData(), 0555), 0);
        cases.push_back({Path("locked/song.wav"), "Permission denied"});
    }
    for (const Case& c : cases) {
        FErrors.clear();
        Export("WAV, stereo (*.wav)", c.Path);
        EXPECT_EQ(FErrors, QStringList{"cannot write '" + c.Path + "': " + c.Reason});
    }
    // Hidden entries are listed as well, so a half-written file under a dot name would also show
    // up.
    EXPECT_EQ(
        QDir(FFolder.path()).entryList(QDir::NoDotAndDotDot | QDir::AllEntries | QDir::Hidden),
        (QStringList{"locked", "plain"}));
    EXPECT_TRUE(
        QDir(Path("locked")).isEmpty(QDir::NoDotAndDotDot | QDir::AllEntries | QDir::Hidden));
}

TEST_F(SongExportTest, OnlyTheTracksHeardIsOfferedWhileATrackIsMutedOrSoloed) {
    const TSongPatterns song = SongPatterns;
    QCheckBox* box = OnlyHeardBox(*FWindow->ExportDialog());
    ASSERT_NE(box, nullptr);
    // Starts as true so that the first check, which wants false, also proves that the action ran.
    // The second check then wants the opposite value.
    bool offered = true;
    const auto exportWith = [&](bool tick, const QString& path) {
        ModalAnswers answers({[&, tick, path](QWidget* dialog) {
            // Visibility is read while the dialog is open, because a child of a closed dialog is
            // not visible whatever its own state.
            offered = box->isVisible();
            box->setChecked(tick);
            ChooseFilterAndName("WAV, stereo (*.wav)", path)(dialog);
        }});
        TypeKeys(QKeySequence("Ctrl+E"));
    };
    exportWith(false, Path("all.wav"));
    EXPECT_FALSE(offered) << "every track is heard";

    // Left (selected by the fixture) muted.
    TypeKeys(QKeySequence("Ctrl+M"));
    exportWith(true, Path("heard.wav"));
    EXPECT_TRUE(offered);
    exportWith(false, Path("whole.wav"));
    // Bit t stands for track t: 0b1011 keeps Front, Rear and Right (bits 0, 1 and 3) and drops
    // Left (bit 2).
    const std::vector<std::int16_t> heard =
        RenderSong(OnlyTracksHeard(song, HeardTracks(0b1011)), SongChannels::Stereo);
    // The length is written out as three steps of 9600 frames. The only note in the third step is
    // the muted Left's, so this also checks that muting does not shorten the file to Front's two
    // steps.
    const std::vector<std::uint8_t> header = SongWaveHeader(SongChannels::Stereo, 3 * 9600);
    std::string expected(header.begin(), header.end());
    expected.append(reinterpret_cast<const char*>(heard.data()), heard.size() * 2);
    EXPECT_EQ(testfiles::ReadBytes(Path("heard.wav").toStdString()), expected);
    // Left is still muted here, so the box alone decides between the two exports.
    EXPECT_EQ(testfiles::ReadBytes(Path("whole.wav").toStdString()), Expected(SongChannels::Stereo))
        << "unticked, the whole song";
    EXPECT_TRUE(FErrors.isEmpty()) << FErrors.join('\n').toStdString();
}

TEST_F(SongExportTest, EachTypeWritesItsFormatAndAddsItsExtension) {
    const std::vector<std::int16_t> stereo = RenderSong(SongPatterns, SongChannels::Stereo);
    // What each format's file begins with; the encoders of the lossy ones stamp each file
    // differently (a stream's serial number), so their decoding is qmv-render's tests' part.
    const struct {
        QString Filter;
        // The first three names have no extension and get that of the chosen type. The last has
        // .flac under the WAV filter: the typed extension wins, so the file keeps its name and
        // holds FLAC.
        QString Typed;
        QString Written;
        std::string Magic;
    } cases[] = {
        {"FLAC, stereo (*.flac)", "lossless", "lossless.flac", "fLaC"},
        {"Ogg Vorbis, stereo (*.ogg)", "vorbis", "vorbis.ogg", "OggS"},
        {"MP3, stereo (*.mp3)", "layer3", "layer3.mp3", "\xFF\xFB"},
        {"WAV, stereo (*.wav)", "named.flac", "named.flac", "fLaC"},
    };
    for (const auto& c : cases) {
        Export(c.Filter, Path(c.Typed));
        const std::string bytes = testfiles::ReadBytes(Path(c.Written).toStdString());
        EXPECT_EQ(bytes.substr(0, c.Magic.size()), c.Magic) << c.Written.toStdString();
        // A song without a file of its own takes the exported file's name as its title.
        const std::string title = QFileInfo(c.Written).completeBaseName().toStdString();
        EXPECT_NE(bytes.find(title), std::string::npos) << c.Written.toStdString();
    }
    // FLAC can be compared whole, unlike the lossy formats. The title handed to the encoder must
    // be "lossless", the exported file's base name, or the bytes would differ.
    const std::vector<std::uint8_t> flac =
        EncodeSongAudio(EncodingOf(AudioFormat::Flac), SongChannels::Stereo, stereo, "lossless");
    EXPECT_TRUE(testfiles::ReadBytes(Path("lossless.flac").toStdString()) ==
                std::string(flac.begin(), flac.end()))
        << "what qmv-render writes";
    EXPECT_TRUE(FErrors.isEmpty()) << FErrors.join('\n').toStdString();
}

TEST_F(SongExportTest, ExportTracksWritesAMonoFileForEachTrackThatHoldsNotes) {
    EXPECT_EQ(FWindow->TracksExportDialog()->nameFilters().first(),
              "WAV, one file a track (*.wav)");
    // Rear now has one step but no note, so the export must write no song-Rear.wav: having steps
    // is not enough.
    SongPatterns[1][0] = 0; // Rear: a rest alone
    SongPatterns[1][1] = 255;
    ModalAnswers answers({ChooseFilterAndName("WAV, one file a track (*.wav)", Path("song"))});
    FWindow->FileActions().ExportTracks->trigger();
    EXPECT_EQ(QDir(FFolder.path()).entryList(QDir::Files),
              (QStringList{"song-Front.wav", "song-Left.wav"}));
    const int steps = SongSteps(SongPatterns);
    for (const auto& [t, name] : {std::pair{0, "Front"}, std::pair{2, "Left"}}) {
        // The expected mono samples are picked out of a four-channel rendering in which only track
        // t is heard. Its samples are interleaved, so Left (t = 2) is at 2, 6, 10 and so on.
        const std::vector<std::int16_t> four =
            RenderSong(OnlyTracksHeard(SongPatterns, HeardTracks(1U << t)), SongChannels::Four);
        std::vector<std::int16_t> alone;
        for (std::size_t i = static_cast<std::size_t>(t); i < four.size(); i += 4) {
            alone.push_back(four[i]);
        }
        // Both files last as long as the whole song, so they line up when played together,
        // although Front's own notes end a step before Left's.
        ASSERT_EQ(alone.size(), static_cast<std::size_t>(steps) * 9600) << name;
        const std::vector<std::uint8_t> header =
            SongWaveHeader(SongChannels::Mono, static_cast<std::uint32_t>(alone.size()));
        std::string expected(header.begin(), header.end());
        expected.append(reinterpret_cast<const char*>(alone.data()), alone.size() * 2);
        EXPECT_TRUE(testfiles::ReadBytes(Path(QString("song-") + name + ".wav").toStdString()) ==
                    expected)
            << name;
    }
    EXPECT_TRUE(FErrors.isEmpty()) << FErrors.join('\n').toStdString();
}
