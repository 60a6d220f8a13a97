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
    for (int t = 0; t < 4; ++t) {
        file += "pattern_" + std::to_string(t) + "=\"" + toneLength + "," +
                (t == 0 ? front : "0,255") + "\"\r\n";
    }
    return file;
}

struct ProgramRun {
    int Status = -1;
    std::string Out;
    std::string Err;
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
        run.Status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    }
    posix_spawn_file_actions_destroy(&files);
    run.Out = testfiles::ReadBytes(out);
    run.Err = testfiles::ReadBytes(err);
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
        QMenu* menu = FWindow->FileActions().OpenRecent;
        menu->popup(FWindow->mapToGlobal(QPoint(10, 10)));
        QStringList captions;
        for (const QAction* action : menu->actions()) {
            captions << (action->isSeparator()
                             ? QStringLiteral("-")
                             : action->text() +
                                   (action->isEnabled() ? QString() : QStringLiteral(" (off)")));
        }
        return captions;
    }
    void ChooseRecent(const QString& caption) {
        QMenu* menu = FWindow->FileActions().OpenRecent;
        RecentMenu();
        for (QAction* action : menu->actions()) {
            if (action->text() == caption) {
                action->trigger();
                menu->hide();
                return;
            }
        }
        ADD_FAILURE() << "no " << caption.toStdString() << " in Open Recent";
        menu->hide();
    }
};

TEST_F(OpenSongTest, TheCommandLineLoadsItsSongAsLoadFromFileDoes) {
    WriteBytes(Path("tune.snd"), SongFile("1,5,8,255"));
    WriteBytes(Path("broken.snd"), SongFile("3,x,255"));
    const struct {
        const char* Name;
        QString Given;
        std::string Front; // the steps of the Front track that the song then starts with
        bool Damaged;
    } cases[] = {
        {"a song", Path("tune.snd"), "\x01\x05\x08\xff", false},
        {"a song named from the working folder", QStringLiteral("tune.snd"), "\x01\x05\x08\xff",
         false},
        {"a damaged song, which changes nothing", Path("broken.snd"), "\xff\xff", true},
    };
    const QString home = QDir::currentPath();
    QDir::setCurrent(FFolder.path());
    for (const auto& c : cases) {
        FErrors.clear();
        SongPatterns = {};
        FWindow = std::make_unique<MainWindow>();
        FForm = FWindow->Form();
        FWindow->show();
        StartEditor(*FWindow, QFile::encodeName(c.Given).toStdString());
        EXPECT_EQ(std::string(SongPatterns[0].begin(), SongPatterns[0].begin() + 4)
                      .substr(0, c.Front.size()),
                  c.Front)
            << c.Name;
        EXPECT_EQ(FErrors.size(), c.Damaged ? 1 : 0) << c.Name;
        EXPECT_FALSE(FWindow->isWindowModified()) << c.Name;
        if (!c.Damaged) {
            EXPECT_EQ(History().FileName(), Path("tune.snd").toStdString())
                << c.Name << ": a plain save writes the file wherever the editor's folder is";
            EXPECT_EQ(RecentFiles().value(0), Path("tune.snd")) << c.Name;
        }
    }
    QDir::setCurrent(home);
    // Undo takes the load back, as it takes a load from the dialog.
    Undo();
    EXPECT_EQ(SongPatterns[0][0], EndMark);
}

TEST_F(OpenSongTest, TheProgramAnswersItsOptionsAndRefusesAMalformedLine) {
    const struct {
        std::vector<std::string> Args;
        int Status;
        std::string Out; // what standard output starts with
        std::string Err; // what standard error starts with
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
        const ProgramRun run = RunEditor(c.Args, FFolder.path());
        EXPECT_EQ(run.Status, c.Status) << c.Args.front() << ": " << run.Err;
        EXPECT_EQ(run.Out.substr(0, c.Out.size()), c.Out) << c.Args.front();
        EXPECT_NE(run.Err.find(c.Err), std::string::npos) << c.Args.front() << ": " << run.Err;
        if (c.Status == 2) {
            EXPECT_NE(run.Err.find("see --help"), std::string::npos) << run.Err;
        }
    }
}

TEST_F(OpenSongTest, ASongDroppedOnTheWindowLoadsAndAnythingElseIsRefused) {
    WriteBytes(Path("drop.snd"), SongFile("9,10,255"));
    WriteBytes(Path("LOUD.SND"), SongFile("11,255"));
    WriteBytes(Path("sound.wav"), "RIFF");
    const struct {
        const char* Name;
        QList<QUrl> Urls;
        std::uint8_t First; // the Front track's first step afterwards; an end mark when refused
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
    for (QWidget* target : {FForm->StringGrid1->viewport(), static_cast<QWidget*>(FForm->Edit1)}) {
        const QPoint at = target->rect().center();
        for (const auto& c : cases) {
            // What is no song the box takes as text, as it takes any text dropped on it.
            if (target == FForm->Edit1 && c.First == EndMark) {
                continue;
            }
            SongPatterns[0][0] = EndMark;
            // As a file manager gives them: the files, and their names as text.
            QMimeData data;
            data.setUrls(c.Urls);
            QStringList names;
            for (const QUrl& url : c.Urls) {
                names << url.toLocalFile();
            }
            data.setText(names.join(u'\n'));
            QDragEnterEvent enter(at, Qt::CopyAction, &data, Qt::LeftButton, {});
            QApplication::sendEvent(target, &enter);
            const bool accepted = enter.isAccepted();
            QDropEvent drop(QPointF(at), Qt::CopyAction, &data, Qt::LeftButton, {});
            if (accepted) {
                QApplication::sendEvent(target, &drop);
            }
            QCoreApplication::processEvents();
            EXPECT_EQ(accepted, c.First != EndMark) << c.Name;
            EXPECT_EQ(SongPatterns[0][0], c.First) << c.Name;
            if (accepted) {
                // One step of undo, as a load from the dialog.
                const int index = History().Stack().index();
                Undo();
                EXPECT_EQ(History().Stack().index(), index - 1) << c.Name;
                TypeKeys(QKeySequence(Qt::CTRL | Qt::Key_Y));
            }
        }
        EXPECT_FALSE(FForm->Edit1->text().contains(u'/'))
            << "a file name went into the box as text";
    }
    EXPECT_TRUE(FErrors.isEmpty()) << FErrors.join('\n').toStdString();

    // The program the song is dragged from waits for the drop to return: a damaged song's error
    // box comes once it has, not while it waits.
    WriteBytes(Path("broken.snd"), SongFile("3,x,255"));
    const TSongPatterns before = SongPatterns;
    QMimeData data;
    data.setUrls({QUrl::fromLocalFile(Path("broken.snd"))});
    const QPoint at = FForm->StringGrid1->viewport()->rect().center();
    QDragEnterEvent enter(at, Qt::CopyAction, &data, Qt::LeftButton, {});
    QApplication::sendEvent(FForm->StringGrid1->viewport(), &enter);
    QDropEvent drop(QPointF(at), Qt::CopyAction, &data, Qt::LeftButton, {});
    QApplication::sendEvent(FForm->StringGrid1->viewport(), &drop);
    EXPECT_TRUE(drop.isAccepted());
    EXPECT_TRUE(FErrors.isEmpty()) << "the box came while the drop was being made";
    QCoreApplication::processEvents();
    EXPECT_EQ(FErrors.size(), 1) << FErrors.join('\n').toStdString();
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
    for (int i = 12; names.size() < RecentFileLimit; --i) {
        if (i != 5) {
            names << QStringLiteral("song%1.snd").arg(i);
        }
    }
    // The first nine with a key of their own.
    QStringList expected;
    for (int i = 0; i < names.size(); ++i) {
        expected << (i < 9 ? QStringLiteral("&%1 ").arg(i + 1) : QString()) + names[i];
    }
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
    ASSERT_EQ(FErrors.size(), 1);
    EXPECT_TRUE(FErrors.first().contains(QStringLiteral("no longer exists")))
        << FErrors.first().toStdString();
    EXPECT_TRUE(FErrors.first().contains(QStringLiteral("song11.snd")));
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
        QTest::mouseClick(FForm->Button2, Qt::LeftButton);
    }
    EXPECT_EQ(folder, Path("elsewhere"));
    Load(songs + "/tune.snd");
    const struct {
        const char* Name;
        std::function<void()> Open;
        QString Suggested;
    } cases[] = {
        {"Load From File", [&] { QTest::mouseClick(FForm->Button3, Qt::LeftButton); }, QString()},
        {"Save to File", [&] { QTest::mouseClick(FForm->Button2, Qt::LeftButton); },
         QStringLiteral("tune.snd")},
        {"Export Song as WAV", [&] { FWindow->FileActions().ExportSong->trigger(); },
         QStringLiteral("tune.wav")},
        {"Export Song as MIDI", [&] { FWindow->FileActions().ExportMidi->trigger(); },
         QStringLiteral("tune.mid")},
        {"Import MIDI", [&] { FWindow->FileActions().ImportMidi->trigger(); }, QString()},
    };
    for (const auto& c : cases) {
        {
            ModalAnswers answers({look(&folder, &name)});
            c.Open();
        }
        EXPECT_EQ(folder, songs) << c.Name;
        if (!c.Suggested.isEmpty()) {
            EXPECT_EQ(name, c.Suggested) << c.Name;
        }
    }
}
