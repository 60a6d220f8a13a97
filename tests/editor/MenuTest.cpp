#include "EditorTestSupport.h"

#include <QMenuBar>
#include <QMessageBox>

namespace {

QAction* FindAction(QMenu* menu, const QString& text) {
    for (QAction* action : menu->actions())
        if (action->text().remove('&') == text)
            return action;
    return nullptr;
}

} // namespace

class MenuTest : public EditorTest {
  protected:
    void SetUp() override {
        EditorTest::SetUp();
        Window->activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(Window.get()));
    }
};

TEST_F(MenuTest, MenusHoldTheCommandsWithTheirKeys) {
    struct Case {
        QMenu* menu;
        const char* text;
        QKeySequence keys;
    };
    const Case cases[] = {
        {Window->FileMenu(), "Load From File...", QKeySequence("Ctrl+O")},
        {Window->FileMenu(), "Save to File...", QKeySequence("Ctrl+Shift+S")},
        {Window->FileMenu(), "Export Song as WAV...", QKeySequence("Ctrl+E")},
        {Window->FileMenu(), "Export Song as MIDI...", QKeySequence("Ctrl+Shift+E")},
        {Window->FileMenu(), "Import MIDI...", QKeySequence("Ctrl+I")},
        {Window->FileMenu(), "Quit", QKeySequence("Ctrl+Q")},
        {Window->EditMenu(), "Pause", QKeySequence()},
        {Window->EditMenu(), "Clear Song", QKeySequence()},
        {Window->PlayMenu(), "Play Song", QKeySequence("F5")},
        {Window->PlayMenu(), "Play one Track", QKeySequence("F6")},
        {Window->PlayMenu(), "Stop", QKeySequence("F8")},
        {Window->HelpMenu(), "Keys", QKeySequence()},
        {Window->HelpMenu(), "About", QKeySequence()},
    };
    for (const Case& c : cases) {
        const QAction* action = FindAction(c.menu, c.text);
        ASSERT_NE(action, nullptr) << c.text;
        EXPECT_EQ(action->shortcut(), c.keys) << c.text;
        EXPECT_TRUE(action->isEnabled()) << c.text;
    }
    QStringList titles;
    for (const QAction* menu : Window->menuBar()->actions())
        titles << menu->text().remove('&');
    EXPECT_EQ(titles, (QStringList{"File", "Edit", "Play", "Help"}));
    EXPECT_EQ(Window->menuBar()->cornerWidget(), Window->Notice()) << "the sound notice's corner";
}

TEST_F(MenuTest, KeysRunTheFormsHandlers) {
    // Play one Track from the keyboard, stopped by F8 typed while it plays.
    SongPatterns[0].fill(255);
    std::fill_n(SongPatterns[0].begin(), 20, 1);
    QTimer::singleShot(150, [this] { TypeKeys(QKeySequence("F8")); });
    TypeKeys(QKeySequence("F6"));
    EXPECT_EQ(StopRequested, 1);
    EXPECT_LT(Form->Label29->text().toInt(), 19) << "F8 ended the preview after its note";
    SongPatterns[0].fill(255);

    // The edit commands act as their buttons.
    FindAction(Window->EditMenu(), "Pause")->trigger();
    EXPECT_EQ(SongPatterns[0][0], 0);
    EXPECT_EQ(EditPoint, 1);
    FindAction(Window->EditMenu(), "Clear Song")->trigger();
    EXPECT_EQ(SongPatterns[0][0], 255);
    EXPECT_EQ(Cell(1, 1), "255");

    // The file commands open the form's own dialogs.
    QStringList opened;
    const auto note = [&](QWidget* dialog) {
        opened << dialog->objectName();
        CancelDialog()(dialog);
    };
    Form->OpenDialog1->setObjectName("OpenDialog1");
    Form->SaveDialog1->setObjectName("SaveDialog1");
    {
        ModalAnswers answers({note});
        TypeKeys(QKeySequence("Ctrl+O"));
    }
    {
        ModalAnswers answers({note});
        TypeKeys(QKeySequence("Ctrl+Shift+S"));
    }
    EXPECT_EQ(opened, (QStringList{"OpenDialog1", "SaveDialog1"}));

    {
        // The song was changed: closing asks first.
        ModalAnswers answers({[](QWidget* box) {
            qobject_cast<QMessageBox*>(box)->button(QMessageBox::Discard)->click();
        }});
        TypeKeys(QKeySequence("Ctrl+Q"));
    }
    EXPECT_FALSE(Window->isVisible());
    EXPECT_TRUE(Errors.isEmpty()) << Errors.join('\n').toStdString();
}

TEST_F(MenuTest, HelpShowsTheKeysAndTheVersion) {
    struct Case {
        const char* action;
        QString expected;
    };
    const Case cases[] = {
        {"Keys", "F6\tPlay one Track"},
        {"Keys", "Ctrl+Shift+S\tSave to File..."},
        {"About", "version " QMV_VERSION},
    };
    for (const Case& c : cases) {
        QString text;
        {
            ModalAnswers answers({[&](QWidget* dialog) {
                auto* box = qobject_cast<QMessageBox*>(dialog);
                ASSERT_NE(box, nullptr) << c.action;
                text = box->text();
                box->accept();
            }});
            FindAction(Window->HelpMenu(), c.action)->trigger();
        }
        EXPECT_TRUE(text.contains(c.expected)) << c.action << ": " << text.toStdString();
    }
}
