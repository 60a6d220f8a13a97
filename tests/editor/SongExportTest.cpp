// "Export Song as WAV...": the dialog, the file it writes, and what a failure shows and leaves.

#include "EditorTestSupport.h"

#include "FileBytes.h"
#include "SongWave.h"

#include <QDir>
#include <QTemporaryDir>
#include <unistd.h>

namespace {

ModalAnswers::Action ChooseFilterAndName(const QString& filter, const QString& path) {
    return [filter, path](QWidget* dialog) {
        auto* fileDialog = qobject_cast<QFileDialog*>(dialog);
        ASSERT_NE(fileDialog, nullptr);
        fileDialog->selectNameFilter(filter);
        TypeFileName(path)(dialog);
    };
}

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
    void SetUp() override {
        EditorTest::SetUp();
        SetMultiplier(1);
        for (TKeyPanel* key : {Form->Panel1, Form->Panel3})
            ClickKey(key);
        QTest::mouseClick(Form->RadioGroup1->Item(2), Qt::LeftButton);
        ClickKey(Form->Panel41);
    }
    void TearDown() override {
        if (!FImmutable.isEmpty())
            testfiles::SetImmutable(FImmutable.toStdString(), false);
        EditorTest::TearDown();
    }
    void Export(const QString& filter, const QString& path) {
        ModalAnswers answers({ChooseFilterAndName(filter, path)});
        TypeKeys(QKeySequence("Ctrl+E"));
    }
    QString Path(const QString& name) const { return FFolder.filePath(name); }

    QTemporaryDir FFolder;
    QString FImmutable;
};

TEST_F(SongExportTest, WritesWhatTheRendererMakesInTheChosenLayout) {
    EXPECT_EQ(Window->ExportDialog()->nameFilters(),
              (QStringList{"WAV, stereo (*.wav)", "WAV, four channels (*.wav)",
                           "FLAC, stereo (*.flac)", "Ogg Vorbis, stereo (*.ogg)",
                           "MP3, stereo (*.mp3)"}));
    EXPECT_EQ(Window->ExportDialog()->defaultSuffix(), "wav");
    ASSERT_EQ(SongSteps(SongPatterns), 3);

    // A song that plays meanwhile goes on.
    std::fill_n(SongPatterns[3].begin(), 200, 5);
    TypeKeys(QKeySequence(Qt::Key_F5));
    ASSERT_TRUE(Form->SongPlayer1->IsPlaying());

    Export("WAV, stereo (*.wav)", Path("stereo.wav"));
    Export("WAV, four channels (*.wav)", Path("tracks"));
    EXPECT_TRUE(Form->SongPlayer1->IsPlaying()) << "exporting leaves the song playing";
    Form->Button7->click();
    EXPECT_EQ(testfiles::ReadBytes(Path("stereo.wav").toStdString()),
              Expected(SongChannels::Stereo));
    EXPECT_EQ(testfiles::ReadBytes(Path("tracks.wav").toStdString()), Expected(SongChannels::Four))
        << "the default suffix is added";
    EXPECT_TRUE(Errors.isEmpty()) << Errors.join('\n').toStdString();
}

TEST_F(SongExportTest, AFailedExportShowsWhyAndLeavesNoFile) {
    testfiles::WriteBytes(Path("plain").toStdString(), "x");
    ASSERT_TRUE(QDir(FFolder.path()).mkdir("locked"));
    struct Case {
        QString path;
        QString reason;
    };
    std::vector<Case> cases = {{Path("missing/song.wav"), "No such file or directory"},
                               {Path("plain/song.wav"), "Not a directory"}};
    // Root writes into any folder whatever its mode; the immutable attribute stops root too.
    if (testfiles::SetImmutable(Path("locked").toStdString(), true)) {
        FImmutable = Path("locked");
        cases.push_back({Path("locked/song.wav"), "Operation not permitted"});
    } else if (geteuid() != 0) {
        ASSERT_EQ(chmod(Path("locked").toLocal8Bit().constData(), 0555), 0);
        cases.push_back({Path("locked/song.wav"), "Permission denied"});
    }
    for (const Case& c : cases) {
        Errors.clear();
        Export("WAV, stereo (*.wav)", c.path);
        EXPECT_EQ(Errors, QStringList{"cannot write '" + c.path + "': " + c.reason});
    }
    EXPECT_EQ(
        QDir(FFolder.path()).entryList(QDir::NoDotAndDotDot | QDir::AllEntries | QDir::Hidden),
        (QStringList{"locked", "plain"}));
    EXPECT_TRUE(
        QDir(Path("locked")).isEmpty(QDir::NoDotAndDotDot | QDir::AllEntries | QDir::Hidden));
}
