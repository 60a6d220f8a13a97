#include "EditorTestSupport.h"

#include "Exceptions.h"
#include "HandlerGuard.h"

#include <QMessageBox>
#include <QPushButton>
#include <stdexcept>

namespace {

TApplication& Application() {
    return *static_cast<TApplication*>(QCoreApplication::instance());
}

// Throws from its event handler, as a handler of the editor would.
class ThrowingObject : public QObject {
  public:
    bool event(QEvent* event) override {
        if (event->type() == QEvent::User)
            throw platform::EConvertError("'x' is not a valid integer value");
        if (event->type() == QEvent::User + 1)
            throw std::runtime_error("plain failure");
        return QObject::event(event);
    }
};

class ApplicationTest : public ::testing::Test {
  protected:
    void SetUp() override {
        TApplication::ErrorHook = [this](const QString& message) { Errors << message; };
    }
    void TearDown() override { TApplication::ErrorHook = nullptr; }

    QStringList Errors;
};

} // namespace

TEST_F(ApplicationTest, ExceptionsOfHandlersAreShownAndEventsGoOn) {
    QPushButton button;
    int clicks = 0;
    QObject::connect(&button, &QPushButton::clicked, [&] {
        RunHandler([&] {
            ++clicks;
            if (clicks == 1)
                throw platform::EIniFileException("Unable to write to /x.snd");
            throw std::runtime_error("second");
        });
    });
    button.click();
    button.click();
    EXPECT_EQ(clicks, 2);
    EXPECT_EQ(Errors, (QStringList{"Unable to write to /x.snd", "second"}));

    ThrowingObject object;
    QEvent first(QEvent::User);
    EXPECT_FALSE(QCoreApplication::sendEvent(&object, &first));
    QEvent second(static_cast<QEvent::Type>(QEvent::User + 1));
    EXPECT_FALSE(QCoreApplication::sendEvent(&object, &second));
    EXPECT_EQ(Errors.mid(2), (QStringList{"'x' is not a valid integer value", "plain failure"}));
}

TEST_F(ApplicationTest, StartUpErrorIsShownAndEndsWithZero) {
    const int code = Application().Run(
        []() -> std::unique_ptr<QWidget> { throw platform::EReadError("Stream read error"); });
    EXPECT_EQ(code, 0);
    EXPECT_EQ(Errors, QStringList{"Stream read error"});
}

TEST_F(ApplicationTest, StartUpShowsTheEditorUntilItCloses) {
    SongPatterns = {};
    QString shownTitle;
    bool wasVisible = false;
    QTimer closer;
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
    EXPECT_TRUE(Errors.isEmpty()) << Errors.join('\n').toStdString();
}

TEST_F(EditorTest, ErrorBoxAppearsWithTheMessageAndTheApplicationGoesOn) {
    TApplication::ErrorHook = nullptr;
    QTemporaryDir folder;
    QString title;
    QString text;
    QMessageBox::Icon icon = QMessageBox::NoIcon;
    {
        ModalAnswers answers({TypeFileName(folder.filePath("none.snd")), [&](QWidget* dialog) {
                                  auto* box = qobject_cast<QMessageBox*>(dialog);
                                  ASSERT_NE(box, nullptr) << "no message box";
                                  title = box->windowTitle();
                                  text = box->text();
                                  icon = box->icon();
                                  QTest::mouseClick(box->button(QMessageBox::Ok), Qt::LeftButton);
                              }});
        QTest::mouseClick(Form->Button3, Qt::LeftButton);
    }
    EXPECT_EQ(title, "Q-MV Soundfile Editor");
    EXPECT_EQ(text, "'' is not a valid integer value");
    EXPECT_EQ(icon, QMessageBox::Critical);
    ClickKey(Form->Panel1);
    EXPECT_EQ(SongPatterns[0][0], 1);
}
