// The window in German: the translations as built (share/qmv-editor/translations of the build
// tree) with Qt's own, a window made while they are installed, and a watch on every text that
// the program asks for and no translator knows although the German file translates it (a tr()
// whose context at run time is not the one the translation was made for).

#include "EditorTestSupport.h"

#include "EditorStart.h"
#include "KeysDialog.h"
#include "NoteTable.h"
#include "TrackSoundDialog.h"
#include "Translations.h"

#include <QAccessible>
#include <QDialogButtonBox>
#include <QFile>
#include <QLibraryInfo>
#include <QMenuBar>
#include <QSet>
#include <QTemporaryDir>
#include <QTranslator>
#include <QXmlStreamReader>

#include <fstream>
#include <memory>

#include <sys/stat.h>

namespace {

// The source texts of the German translation file.
QSet<QString> TranslatedTexts() {
    QSet<QString> texts;
    QFile file(QStringLiteral(QMV_GERMAN_TS));
    // Returns an empty set when the file cannot be opened. Nothing would then ever count as
    // missed, which is why HasTexts exists.
    if (!file.open(QIODevice::ReadOnly)) {
        return texts;
    }
    QXmlStreamReader xml(&file);
    while (!xml.atEnd()) {
        // Only the source text is kept, without its context, so that a text asked for under the
        // wrong context is still recognised.
        if (xml.readNext() == QXmlStreamReader::StartElement && xml.name() == u"source") {
            texts << xml.readElementText();
        }
    }
    return texts;
}

// Asked last, after every real translator has found nothing: notes the texts it is asked for
// that the German file has.
class MissedTexts : public QTranslator {
  public:
    MissedTexts() : FTexts(TranslatedTexts()) {}
    // A QTranslator that has loaded nothing calls itself empty; this one has no file loaded but
    // still wants to be asked.
    bool isEmpty() const override { return false; }
    QString translate(const char* context, const char* sourceText, const char*,
                      int) const override {
        const QString text = QString::fromUtf8(sourceText);
        if (FTexts.contains(text)) {
            // The context is noted too, since it is what has to be compared with the one in the
            // translation file.
            Missed << QStringLiteral("[%1] %2").arg(QString::fromUtf8(context), text);
        }
        // A null string means "not found", so the caller gets the source text just as it would
        // without this translator.
        return {};
    }
    bool HasTexts() const { return !FTexts.isEmpty(); }
    // Mutable because Qt's translate() is const and the notes are taken inside it.
    mutable QStringList Missed;

  private:
    QSet<QString> FTexts;
};

} // namespace

class GermanTest : public EditorTest {
  protected:
    void SetUp() override {
        EditorTest::SetUp();
        const QLocale german(QLocale::German, QLocale::Germany);
        // Qt asks the translator installed last first. This one must therefore go in before the
        // other two, or it would note texts that they do translate.
        QCoreApplication::installTranslator(&FMissed);
        ASSERT_TRUE(
            FQt.load(german, "qtbase", "_", QLibraryInfo::path(QLibraryInfo::TranslationsPath)))
            << "Qt's own German translation (qt6-translations-l10n)";
        QCoreApplication::installTranslator(&FQt);
        ASSERT_TRUE(FOwn.load(german, "qmv-editor", "_", TranslationsFolder()))
            << TranslationsFolder().toStdString();
        QCoreApplication::installTranslator(&FOwn);
        // Made only after all three are installed: texts that a window sets while it is built are
        // looked up at that moment.
        FGerman = std::make_unique<MainWindow>();
        FGerman->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(FGerman.get()));
    }
    void TearDown() override {
        // The window goes while its translators are still installed, and they must come out so
        // that the next test starts without German. After a failed ASSERT in SetUp the pointer may
        // still be null, and resetting it does nothing.
        FGerman.reset();
        QCoreApplication::removeTranslator(&FOwn);
        QCoreApplication::removeTranslator(&FQt);
        QCoreApplication::removeTranslator(&FMissed);
        EditorTest::TearDown();
    }

    MissedTexts FMissed;
    QTranslator FQt;
    QTranslator FOwn;
    std::unique_ptr<MainWindow> FGerman;
};

TEST_F(GermanTest, TheWindowReadsGermanAndTheNoteNamesStay) {
    // Guards the last check of this test: with no texts loaded, an empty Missed would mean
    // nothing.
    ASSERT_TRUE(FMissed.HasTexts());
    TForm1* form = FGerman->Form();
    QStringList menus;
    for (QAction* menu : FGerman->menuBar()->actions()) {
        menus << menu->text();
    }
    EXPECT_EQ(menus, QStringList({"&Datei", "&Bearbeiten", "&Wiedergabe", "&Hilfe"}));
    EXPECT_EQ(form->Button2->text(), "Speichern");
    EXPECT_EQ(form->Button3->text(), "Laden");
    EXPECT_EQ(form->Button7->text(), "Stopp");
    EXPECT_EQ(form->Label26->text(), "Tonlänge:");
    EXPECT_EQ(form->RadioGroup1->Item(0)->text(), "Vorne");
    EXPECT_EQ(FGerman->PlayActions().PlaySong->text(), "&Song spielen");
    // Starts at 1 because note 0 is the rest. The names are compared with the untranslated table,
    // so a translated note name fails here.
    for (int note = 1; note < NoteCount; ++note) {
        const std::string_view name = NoteNames[static_cast<std::size_t>(note)];
        EXPECT_EQ(form->Key(note)->accessibleName().toStdString(), name);
    }
    EXPECT_EQ(form->Label1->text(), "C");
    QAccessibleInterface* grid = QAccessible::queryAccessibleInterface(form->StringGrid1);
    // Column 1 is step 0, as in the grid. Row 0 of the accessible table is already a track, not
    // the titles, and in an empty song its step 0 is the end mark, read out as "Ende" and not as
    // 255.
    EXPECT_EQ(grid->tableInterface()->columnDescription(1), "Schritt 0");
    EXPECT_EQ(grid->tableInterface()->cellAt(0, 1)->text(QAccessible::Name), "Ende");
    EXPECT_EQ(form->Key(1)->accessibleDescription(), "Taste Z");
    // The song's files keep their English keys: the grid's step titles are numbers.
    EXPECT_EQ(form->StringGrid1->Cells(1, 0), "0");

    // Help > Keys, About and the sound dialog, with Qt's own buttons.
    const QString keys = FGerman->KeysText();
    EXPECT_TRUE(keys.contains("Leertaste\tSong ab dem Eingabepunkt spielen")) << keys.toStdString();
    EXPECT_TRUE(keys.contains("Pfeiltasten"));
    // "Version" is the same word in both languages; the call matters because it sends the text's
    // lookups through FMissed.
    EXPECT_TRUE(MainWindow::AboutText().contains("Version"));
    TTrackSoundDialog dialog(TrackSound{}, form->RadioGroup1->Item(0)->text(), FGerman.get());
    EXPECT_EQ(dialog.windowTitle(), "Spurklang: Vorne");
    auto* buttons = dialog.findChild<QDialogButtonBox*>();
    ASSERT_NE(buttons, nullptr);
    // This text comes from Qt's own translation, so it fails if only the program's is in use.
    EXPECT_EQ(buttons->button(QDialogButtonBox::Cancel)->text(), "Abbrechen");
    EXPECT_TRUE(FMissed.Missed.isEmpty()) << FMissed.Missed.join('\n').toStdString();
}

TEST_F(GermanTest, EveryTextOfTheWindowIsTranslated) {
    // Every menu entry, the window's controls and the notices, through the same watch.
    const std::function<void(QMenu*)> open = [&](QMenu* menu) {
        // Sent by hand so that whatever a menu prepares on opening is done, without a popup on the
        // screen.
        emit menu->aboutToShow();
        for (QAction* action : menu->actions()) {
            (void)action->text();
            if (action->menu() != nullptr) {
                open(action->menu());
            }
        }
    };
    for (QMenu* menu :
         {FGerman->FileMenu(), FGerman->EditMenu(), FGerman->PlayMenu(), FGerman->HelpMenu()}) {
        open(menu);
    }
    // Looks the notice up under the context BlockCommands and shows it directly, so no clipboard
    // or paste is needed.
    FGerman->EditMessages()->Show(QCoreApplication::translate(
        "BlockCommands", "Nothing pasted: the clipboard holds no steps"));
    EXPECT_EQ(FGerman->EditMessages()->text(),
              "Nichts eingefügt: die Zwischenablage enthält keine Schritte");
    for (const auto& [keyText, command] : FGerman->KeyRows()) {
        EXPECT_NE(command, "") << keyText.toStdString();
    }
    EXPECT_TRUE(FMissed.Missed.isEmpty()) << FMissed.Missed.join('\n').toStdString();
}

TEST_F(GermanTest, TheSongLibrarysRefusalsReadGerman) {
    const QTemporaryDir folder;
    const QString fifo = folder.filePath("fifo.snd");
    // Opening a fifo to read blocks until someone writes to it, and nobody does here, so the
    // refusal has to come without waiting for data.
    ASSERT_EQ(mkfifo(QFile::encodeName(fifo).constData(), 0600), 0);
    const QString notes = folder.filePath("notes.snd");
    const QString wave = folder.filePath("wave.mid");
    // Each unnamed stream is closed at the end of its statement, so the content is on disk before
    // the file is opened below.
    std::ofstream(QFile::encodeName(notes).toStdString()) << "some text\n";
    std::ofstream(QFile::encodeName(wave).toStdString()) << "RIFF0000WAVE";
    const struct {
        QString Path;
        QString Refusal;
    } songs[] = {
        {fifo, fifo + " ist keine reguläre Datei"},
        {notes, "notes.snd ist kein Song des Q-MV Soundfile Editors"},
    };
    for (const auto& c : songs) {
        FErrors.clear();
        StartEditor(*FGerman, QFile::encodeName(c.Path).toStdString());
        // Waits up to two seconds in case the error is reported after StartEditor returns, and
        // goes on at once if it is already there.
        EXPECT_TRUE(QTest::qWaitFor([&] { return !FErrors.isEmpty(); }, 2000));
        EXPECT_EQ(FErrors, QStringList{c.Refusal});
    }
    FErrors.clear();
    {
        ModalAnswers answers({TypeFileName(wave)});
        FGerman->FileActions().ImportMidi->trigger();
    }
    EXPECT_TRUE(QTest::qWaitFor([&] { return !FErrors.isEmpty(); }, 2000));
    // The whole sentence is compared, path and reason included, so an English reason inside a
    // German frame would fail.
    EXPECT_EQ(FErrors, QStringList{"„" + wave +
                                   "“ kann nicht importiert werden: sie ist keine "
                                   "Standard-MIDI-Datei: sie beginnt nicht mit „MThd“."});
    EXPECT_TRUE(FMissed.Missed.isEmpty()) << FMissed.Missed.join('\n').toStdString();
}
