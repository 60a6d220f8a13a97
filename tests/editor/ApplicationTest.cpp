/*
 * Checks that an exception escaping a handler, an event or the start-up ends as a shown message
 * and not as a crash. The fixture points TApplication::ErrorHook at a list, so its tests compare
 * recorded texts instead of answering a box. Exceptions come by three routes: a callable passed to
 * RunHandler, an event sent to an object that throws, and the window factory given to Run. The
 * last test uses another fixture and clears the hook, so that the real message box opens and is
 * answered.
 */
#include "EditorTestSupport.h"

#include "Exceptions.h"
#include "HandlerGuard.h"

#include <QMessageBox>
#include <QPushButton>
#include <functional>
#include <stdexcept>

namespace {

// The cast is unchecked: the process must have created its application object as a TApplication
// before a test calls this.
TApplication& Application() {
    return *static_cast<TApplication*>(QCoreApplication::instance());
}

// Throws from its event handler, as a handler of the editor would.
class ThrowingObject : public QObject {
  public:
    bool event(QEvent* event) override {
        if (event->type() == QEvent::User) {
            throw platform::EConvertError("'x' is not a valid integer value");
        }
        if (event->type() == QEvent::User + 1) {
            throw std::runtime_error("plain failure");
        }
        if (event->type() == QEvent::User + 2) {
            throw 42;
        }
        return QObject::event(event);
    }
};

class ApplicationTest : public ::testing::Test {
  protected:
    void SetUp() override {
        TApplication::ErrorHook = [this](const QString& message) { FErrors << message; };
    }
    // The hook captures this fixture, which dies after the test; left set, a later error would
    // write into a destroyed list.
    void TearDown() override { TApplication::ErrorHook = nullptr; }

    QStringList FErrors;
};

} // namespace

TEST_F(ApplicationTest, ExceptionsOfHandlersAreShownAndEventsGoOn) {
    QPushButton button;
    int clicks = 0;
    QObject::connect(&button, &QPushButton::clicked, [&] {
        RunHandler([&] {
            // Counted before the throw, so both clicks show in the total although neither run of
            // the handler finishes.
            ++clicks;
            if (clicks == 1) {
                throw platform::EIniFileException("Unable to write to /x.snd");
            }
            throw std::runtime_error("second");
        });
    });
    button.click();
    button.click();
    EXPECT_EQ(clicks, 2);
    EXPECT_EQ(FErrors, (QStringList{"Unable to write to /x.snd", "second"}));

    ThrowingObject object;
    QEvent first(QEvent::User);
    // The exception must stop inside sendEvent, which then reports the event as not handled.
    EXPECT_FALSE(QCoreApplication::sendEvent(&object, &first));
    QEvent second(static_cast<QEvent::Type>(QEvent::User + 1));
    EXPECT_FALSE(QCoreApplication::sendEvent(&object, &second));
    // An exception of no standard kind, from an event and from a handler, is shown too.
    QEvent third(static_cast<QEvent::Type>(QEvent::User + 2));
    EXPECT_FALSE(QCoreApplication::sendEvent(&object, &third));
    RunHandler([] { throw 'c'; });
    // mid(2) skips the two messages of the button clicks; the four left stand in the order of the
    // throws above.
    EXPECT_EQ(FErrors.mid(2), (QStringList{"'x' is not a valid integer value", "plain failure",
                                           "An error of an unknown kind occurred.",
                                           "An error of an unknown kind occurred."}));
}

TEST_F(ApplicationTest, StartUpErrorIsShownAndEndsWithAFailure) {
    struct Case {
        const char* Name;
        std::function<std::unique_ptr<QWidget>()> Create;
        QString Message;
    };
    const Case cases[] = {
        {"the platform's exception",
         []() -> std::unique_ptr<QWidget> { throw platform::EReadError("Stream read error"); },
         "Stream read error"},
        {"an exception of no standard kind", []() -> std::unique_ptr<QWidget> { throw 7; },
         "An error of an unknown kind occurred."},
    };
    for (const Case& c : cases) {
        // The cases share the list, and each must add exactly one message to it.
        FErrors.clear();
        const int code = Application().Run(c.Create);
        EXPECT_NE(code, 0) << c.Name;
        EXPECT_EQ(FErrors, QStringList{c.Message}) << c.Name;
    }
}

TEST_F(ApplicationTest, StartUpShowsTheEditorUntilItCloses) {
    // Zeroed first, so that the 255 expected below must have been written after this point.
    SongPatterns = {};
    QString shownTitle;
    bool wasVisible = false;
    QTimer closer;
    // Run does not return while the window is open, so the check and the closing happen from a
    // timer inside its event loop. The timer repeats, and ticks before the window is visible do
    // nothing.
    QObject::connect(&closer, &QTimer::timeout, [&] {
        for (QWidget* window : QApplication::topLevelWidgets()) {
            if (dynamic_cast<MainWindow*>(window) != nullptr && window->isVisible()) {
                shownTitle = window->windowHandle()->title();
                wasVisible = true;
                window->close();
            }
        }
    });
    closer.start(20);
    const int code = Application().Run([] { return std::make_unique<MainWindow>(); });
    EXPECT_EQ(code, 0);
    EXPECT_TRUE(wasVisible);
    EXPECT_EQ(shownTitle, "Q-MV Soundfile Editor");
    EXPECT_EQ(SongPatterns[2][249], 255) << "the window's creation emptied the song";
    EXPECT_TRUE(FErrors.isEmpty()) << FErrors.join('\n').toStdString();
}

TEST_F(EditorTest, ErrorBoxAppearsWithTheMessageAndTheApplicationGoesOn) {
    TApplication::ErrorHook = nullptr;
    QTemporaryDir folder;
    QString title;
    QString text;
    QMessageBox::Icon icon = QMessageBox::NoIcon;
    {
        // Two modal dialogs follow one click, so the answers must be in place before it: the first
        // types a missing file's name, the second reads the error box and presses Ok.
        ModalAnswers answers({TypeFileName(folder.filePath("none.snd")), [&](QWidget* dialog) {
                                  auto* box = qobject_cast<QMessageBox*>(dialog);
                                  ASSERT_NE(box, nullptr) << "no message box";
                                  title = box->windowTitle();
                                  text = box->text();
                                  icon = box->icon();
                                  QTest::mouseClick(box->button(QMessageBox::Ok), Qt::LeftButton);
                              }});
        QTest::mouseClick(FForm->Button3, Qt::LeftButton);
    }
    EXPECT_EQ(title, "Q-MV Soundfile Editor");
    EXPECT_EQ(text, "none.snd cannot be read: No such file or directory");
    EXPECT_EQ(icon, QMessageBox::Critical);
    // A key click that still enters its note at step 0 shows that editing works after the error.
    ClickKey(FForm->Panel1);
    EXPECT_EQ(SongPatterns[0][0], 1);
}
