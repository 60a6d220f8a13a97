// A song opened from anywhere: the command line, a drop on the window, File > Open Recent; and
// the file dialogs, which start where the song is and suggest its name.
#include "EditingTestSupport.h"

#include "EditorProgram.h"
#include "EditorStart.h"
#include "RecentFiles.h"

#include <QDragEnterEvent>
#include <QDropEvent>
#include <QMenu>
#include <QMimeData>
#include <QUrl>

#include <sys/wait.h>

#include "FileBytes.h"

namespace {

// A song whose Front track holds front and the other tracks a rest each.
std::string SongFile(const std::string& front, const std::string& toneLength = "300") {
    std::string file = "[Patterns]\r\n";
    for (int t = 0; t < 4; ++t)
        file += "pattern_" + std::to_string(t) + "=\"" + toneLength + "," +
                (t == 0 ? front : "0,255") + "\"\r\n";
    return file;
}

struct ProgramRun {
    int status = -1;
    std::string out;
    std::string err;
};

// The real editor program with args; its output through files in folder.
ProgramRun RunEditor(const std::vector<std::string>& args, const QString& folder) {
    const std::string out = (folder + "/out").toStdString();
    const std::string err = (folder + "/err").toStdString();
    posix_spawn_file_actions_t files;
    posix_spawn_file_actions_init(&files);
    posix_spawn_file_actions_addopen(&files, 1, out.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    posix_spawn_file_actions_addopen(&files, 2, err.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    ProgramRun run;
    if (const pid_t pid = SpawnEditor(args, &files); pid != -1) {
        int status = 0;
        waitpid(pid, &status, 0);
        run.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    }
    posix_spawn_file_actions_destroy(&files);
    run.out = testfiles::ReadBytes(out);
    run.err = testfiles::ReadBytes(err);
    return run;
}

} // namespace

class OpenSongTest : public EditingTest {
  protected:
    void SetUp() override {
        ClearRecentFiles();
        SetLastFolder(QString());
        EditingTest::SetUp();
    }

    // The captions of File > Open Recent as it shows them.
    QStringList RecentMenu() {
        QMenu* menu = Window->FileActions().OpenRecent;
        menu->popup(Window->mapToGlobal(QPoint(10, 10)));
        QStringList captions;
        for (const QAction* action : menu->actions())
            captions << (action->isSeparator()
                             ? QStringLiteral("-")
                             : action->text() +
                                   (action->isEnabled() ? QString() : QStringLiteral(" (off)")));
        return captions;
    }
    void ChooseRecent(const QString& caption) {
        QMenu* menu = Window->FileActions().OpenRecent;
        RecentMenu();
        for (QAction* action : menu->actions())
            if (action->text() == caption) {
                action->trigger();
                menu->hide();
                return;
            }
        ADD_FAILURE() << "no " << caption.toStdString() << " in Open Recent";
        menu->hide();
    }
};

TEST_F(OpenSongTest, TheCommandLineLoadsItsSongAsLoadFromFileDoes) {
    WriteBytes(Path("tune.snd"), SongFile("1,5,8,255"));
    WriteBytes(Path("broken.snd"), SongFile("3,x,255"));
    const struct {
        const char* name;
        QString given;
        std::string front; // the steps of the Front track that the song then starts with
        bool damaged;
    } cases[] = {
        {"a song", Path("tune.snd"), "\x01\x05\x08\xff", false},
        {"a song named from the working folder", QStringLiteral("tune.snd"), "\x01\x05\x08\xff",
         false},
        {"a damaged song, which changes nothing", Path("broken.snd"), "\xff\xff", true},
    };
    const QString home = QDir::currentPath();
    QDir::setCurrent(FFolder.path());
    for (const auto& c : cases) {
        Errors.clear();
        SongPatterns = {};
        Window = std::make_unique<MainWindow>();
        Form = Window->Form();
        Window->show();
        StartEditor(*Window, QFile::encodeName(c.given).toStdString());
        EXPECT_EQ(std::string(SongPatterns[0].begin(), SongPatterns[0].begin() + 4)
                      .substr(0, c.front.size()),
                  c.front)
            << c.name;
        EXPECT_EQ(Errors.size(), c.damaged ? 1 : 0) << c.name;
        EXPECT_FALSE(Window->isWindowModified()) << c.name;
        if (!c.damaged) {
            EXPECT_EQ(History().FileName(), Path("tune.snd").toStdString())
                << c.name << ": a plain save writes the file wherever the editor's folder is";
            EXPECT_EQ(RecentFiles().value(0), Path("tune.snd")) << c.name;
        }
    }
    QDir::setCurrent(home);
    // Undo takes the load back, as it takes a load from the dialog.
    Undo();
    EXPECT_EQ(SongPatterns[0][0], EndMark);
}

TEST_F(OpenSongTest, TheProgramAnswersItsOptionsAndRefusesAMalformedLine) {
    const struct {
        std::vector<std::string> args;
        int status;
        std::string out; // what standard output starts with
        std::string err; // what standard error starts with
    } cases[] = {
        {{"--help"}, 0, "Usage: qmv-editor [OPTION]... [FILE.snd]\n", ""},
        {{"-h"}, 0, "Usage: qmv-editor", ""},
        {{"--version"}, 0, "qmv-editor " QMV_VERSION "\n", ""},
        {{"--vers"}, 0, "qmv-editor " QMV_VERSION "\n", ""},
        {{"--bogus"}, 2, "", "qmv-editor: unknown option '--bogus'"},
        {{"a.snd", "b.snd"}, 2, "", "qmv-editor: more than one song given"},
        {{"-platform", "offscreen", "--bogus"}, 2, "", ""},
    };
    for (const auto& c : cases) {
        const ProgramRun run = RunEditor(c.args, FFolder.path());
        EXPECT_EQ(run.status, c.status) << c.args.front() << ": " << run.err;
        EXPECT_EQ(run.out.substr(0, c.out.size()), c.out) << c.args.front();
        EXPECT_NE(run.err.find(c.err), std::string::npos) << c.args.front() << ": " << run.err;
        if (c.status == 2) {
            EXPECT_NE(run.err.find("see --help"), std::string::npos) << run.err;
        }
    }
}

TEST_F(OpenSongTest, ASongDroppedOnTheWindowLoadsAndAnythingElseIsRefused) {
    WriteBytes(Path("drop.snd"), SongFile("9,10,255"));
    WriteBytes(Path("LOUD.SND"), SongFile("11,255"));
    WriteBytes(Path("sound.wav"), "RIFF");
    const struct {
        const char* name;
        QList<QUrl> urls;
        std::uint8_t first; // the Front track's first step afterwards; an end mark when refused
    } cases[] = {
        {"a song", {QUrl::fromLocalFile(Path("drop.snd"))}, 9},
        {"a song named in capitals", {QUrl::fromLocalFile(Path("LOUD.SND"))}, 11},
        {"a WAV file", {QUrl::fromLocalFile(Path("sound.wav"))}, EndMark},
        {"two songs",
         {QUrl::fromLocalFile(Path("drop.snd")), QUrl::fromLocalFile(Path("LOUD.SND"))},
         EndMark},
        {"a song far away", {QUrl(QStringLiteral("https://example.org/drop.snd"))}, EndMark},
    };
    // Over the grid, whose view takes no drops itself, and over the Tone Length box, which takes
    // dropped text: the window takes songs from both.
    for (QWidget* target : {Form->StringGrid1->viewport(), static_cast<QWidget*>(Form->Edit1)}) {
        const QPoint at = target->rect().center();
        for (const auto& c : cases) {
            // What is no song the box takes as text, as it takes any text dropped on it.
            if (target == Form->Edit1 && c.first == EndMark)
                continue;
            SongPatterns[0][0] = EndMark;
            // As a file manager gives them: the files, and their names as text.
            QMimeData data;
            data.setUrls(c.urls);
            QStringList names;
            for (const QUrl& url : c.urls)
                names << url.toLocalFile();
            data.setText(names.join(u'\n'));
            QDragEnterEvent enter(at, Qt::CopyAction, &data, Qt::LeftButton, {});
            QApplication::sendEvent(target, &enter);
            const bool accepted = enter.isAccepted();
            QDropEvent drop(QPointF(at), Qt::CopyAction, &data, Qt::LeftButton, {});
            if (accepted)
                QApplication::sendEvent(target, &drop);
            QCoreApplication::processEvents();
            EXPECT_EQ(accepted, c.first != EndMark) << c.name;
            EXPECT_EQ(SongPatterns[0][0], c.first) << c.name;
            if (accepted) {
                // One step of undo, as a load from the dialog.
                const int index = History().Stack().index();
                Undo();
                EXPECT_EQ(History().Stack().index(), index - 1) << c.name;
                TypeKeys(QKeySequence(Qt::CTRL | Qt::Key_Y));
            }
        }
        EXPECT_FALSE(Form->Edit1->text().contains(u'/')) << "a file name went into the box as text";
    }
    EXPECT_TRUE(Errors.isEmpty()) << Errors.join('\n').toStdString();

    // The program the song is dragged from waits for the drop to return: a damaged song's error
    // box comes once it has, not while it waits.
    WriteBytes(Path("broken.snd"), SongFile("3,x,255"));
    const TSongPatterns before = SongPatterns;
    QMimeData data;
    data.setUrls({QUrl::fromLocalFile(Path("broken.snd"))});
    const QPoint at = Form->StringGrid1->viewport()->rect().center();
    QDragEnterEvent enter(at, Qt::CopyAction, &data, Qt::LeftButton, {});
    QApplication::sendEvent(Form->StringGrid1->viewport(), &enter);
    QDropEvent drop(QPointF(at), Qt::CopyAction, &data, Qt::LeftButton, {});
    QApplication::sendEvent(Form->StringGrid1->viewport(), &drop);
    EXPECT_TRUE(drop.isAccepted());
    EXPECT_TRUE(Errors.isEmpty()) << "the box came while the drop was being made";
    QCoreApplication::processEvents();
    EXPECT_EQ(Errors.size(), 1) << Errors.join('\n').toStdString();
    EXPECT_EQ(SongPatterns, before) << "a damaged song changes nothing";
}

TEST_F(OpenSongTest, OpenRecentListsTheLastTenSongsNewestFirst) {
    EXPECT_EQ(RecentMenu(), (QStringList{"-", "&Clear Menu (off)"}));
    // Twelve songs loaded, one of them twice, and one saved.
    for (int i = 1; i <= 12; ++i) {
        WriteBytes(Path(QStringLiteral("song%1.snd").arg(i)), SongFile(std::to_string(i) + ",255"));
        Load(Path(QStringLiteral("song%1.snd").arg(i)));
    }
    Load(Path("song5.snd"));
    SaveAs(Path("saved.snd"));
    QStringList names{"saved.snd", "song5.snd"};
    for (int i = 12; names.size() < RecentFileLimit; --i)
        if (i != 5)
            names << QStringLiteral("song%1.snd").arg(i);
    // The first nine with a key of their own.
    QStringList expected;
    for (int i = 0; i < names.size(); ++i)
        expected << (i < 9 ? QStringLiteral("&%1 ").arg(i + 1) : QString()) + names[i];
    expected << "-"
             << "&Clear Menu";
    EXPECT_EQ(RecentMenu(), expected);
    EXPECT_TRUE(QFileInfo::exists(qEnvironmentVariable("XDG_CONFIG_HOME") +
                                  QStringLiteral("/qmv-editor/qmv-editor.ini")));

    // Choosing one loads it and puts it first.
    ChooseRecent(QStringLiteral("&3 song12.snd"));
    EXPECT_EQ(SongPatterns[0][0], 12);
    EXPECT_EQ(History().FileName(), Path("song12.snd").toStdString());
    EXPECT_EQ(RecentFiles().value(0), Path("song12.snd"));

    // One that is gone is said and taken off.
    QFile::remove(Path("song11.snd"));
    ChooseRecent(QStringLiteral("&4 song11.snd"));
    ASSERT_EQ(Errors.size(), 1);
    EXPECT_TRUE(Errors.first().contains(QStringLiteral("no longer exists")))
        << Errors.first().toStdString();
    EXPECT_TRUE(Errors.first().contains(QStringLiteral("song11.snd")));
    EXPECT_EQ(SongPatterns[0][0], 12) << "the song stays";
    EXPECT_FALSE(RecentFiles().contains(Path("song11.snd")));
    EXPECT_EQ(RecentFiles().size(), RecentFileLimit - 1);

    ChooseRecent(QStringLiteral("&Clear Menu"));
    EXPECT_EQ(RecentMenu(), (QStringList{"-", "&Clear Menu (off)"}));

    // A name with an ampersand shows it as it is, and choosing it loads it.
    WriteBytes(Path("rock&roll.snd"), SongFile("7,255"));
    Load(Path("rock&roll.snd"));
    EXPECT_EQ(RecentMenu().value(0), QStringLiteral("&1 rock&&roll.snd"));
    SongPatterns[0][0] = 0;
    ChooseRecent(QStringLiteral("&1 rock&&roll.snd"));
    EXPECT_EQ(SongPatterns[0][0], 7);
}

TEST_F(OpenSongTest, DialogsStartWhereTheSongIsAndSuggestItsName) {
    QDir(FFolder.path()).mkpath(QStringLiteral("songs"));
    QDir(FFolder.path()).mkpath(QStringLiteral("elsewhere"));
    const QString songs = Path("songs");
    WriteBytes(songs + "/tune.snd", SongFile("1,255"));
    // The place and the suggested name of the dialog that opens, then cancelled.
    const auto look = [](QString* folder, QString* name) {
        return [folder, name](QWidget* dialog) {
            auto* files = qobject_cast<QFileDialog*>(dialog);
            ASSERT_NE(files, nullptr);
            *folder = files->directory().absolutePath();
            *name = files->findChild<QLineEdit*>(QStringLiteral("fileNameEdit"))->text();
            files->reject();
        };
    };
    QString folder, name;
    // A new song: the folder of the last file chosen in any dialog, and no name.
    Load(Path("elsewhere/none.snd"));
    {
        ModalAnswers answers({look(&folder, &name)});
        QTest::mouseClick(Form->Button2, Qt::LeftButton);
    }
    EXPECT_EQ(folder, Path("elsewhere"));
    Load(songs + "/tune.snd");
    const struct {
        const char* name;
        std::function<void()> open;
        QString suggested;
    } cases[] = {
        {"Load From File", [&] { QTest::mouseClick(Form->Button3, Qt::LeftButton); }, QString()},
        {"Save to File", [&] { QTest::mouseClick(Form->Button2, Qt::LeftButton); },
         QStringLiteral("tune.snd")},
        {"Export Song as WAV", [&] { Window->FileActions().ExportSong->trigger(); },
         QStringLiteral("tune.wav")},
        {"Export Song as MIDI", [&] { Window->FileActions().ExportMidi->trigger(); },
         QStringLiteral("tune.mid")},
        {"Import MIDI", [&] { Window->FileActions().ImportMidi->trigger(); }, QString()},
    };
    for (const auto& c : cases) {
        {
            ModalAnswers answers({look(&folder, &name)});
            c.open();
        }
        EXPECT_EQ(folder, songs) << c.name;
        if (!c.suggested.isEmpty()) {
            EXPECT_EQ(name, c.suggested) << c.name;
        }
    }
}
