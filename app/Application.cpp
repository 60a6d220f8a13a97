#include "Application.h"

#include "ErrorTexts.h"
#include "HandlerGuard.h"
#include "Translations.h"
#include "WindowFont.h"
#include "WindowPlacement.h"
#include "WindowTitle.h"

#include <QFont>
#include <QIcon>
#include <QMessageBox>
#include <QTimer>
#include <exception>

std::function<void(const QString& message)> TApplication::ErrorHook;

TApplication::TApplication(int& argc, char** argv) : QApplication(argc, argv) {
    setApplicationName(QStringLiteral("qmv-editor"));
    InstallTranslations(InterfaceLocale());
    // Installed with the desktop entry into the icon theme; without it the window keeps the
    // platform's default icon.
    setWindowIcon(QIcon::fromTheme(QStringLiteral("qmv-editor")));
    // The window's font is named after a bitmap font of another desktop. Its stand-in is the
    // Arial-metric family of the font package the editor depends on (Liberation Sans; Arimo and
    // Arial have the same widths), else the Helvetica-metric one, which is close. Without any of
    // them fontconfig's default family is used; WindowFont sizes each one to fit.
    QFont::insertSubstitutions(WindowFontFamily(),
                               {QStringLiteral("Liberation Sans"), QStringLiteral("Arimo"),
                                QStringLiteral("Arial"), QStringLiteral("Nimbus Sans"),
                                QStringLiteral("Helvetica")});
}

QString TApplication::Title() {
    return WindowTitle();
}

void TApplication::ShowException(const QString& message) {
    if (ErrorHook) {
        ErrorHook(message);
        return;
    }
    QMessageBox::critical(activeWindow(), Title(), message);
}

namespace {

// The text of the exception being handled; one of no standard kind is still shown.
QString CurrentErrorText() {
    try {
        throw;
    } catch (const std::exception& error) {
        return ErrorText(error.what());
    } catch (...) {
        return QApplication::tr("An error of an unknown kind occurred.");
    }
}

} // namespace

int TApplication::Run(const std::function<std::unique_ptr<QWidget>()>& createMainForm,
                      const std::function<void(QWidget& mainForm)>& started) {
    try {
        const std::unique_ptr<QWidget> mainForm = createMainForm();
        PlaceWindow(mainForm.get(), mainForm->pos());
        mainForm->show();
        if (started) {
            QWidget* form = mainForm.get();
            QTimer::singleShot(0, form, [form, started] { RunHandler([&] { started(*form); }); });
        }
        return exec();
    } catch (...) {
        ShowException(CurrentErrorText());
    }
    return StartFailed;
}

bool TApplication::notify(QObject* receiver, QEvent* event) {
    try {
        if (event->type() == TExceptionEvent::EventType()) {
            std::rethrow_exception(static_cast<TExceptionEvent*>(event)->Exception());
        }
        return QApplication::notify(receiver, event);
    } catch (...) {
        ShowException(CurrentErrorText());
    }
    return false;
}
