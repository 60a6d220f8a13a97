#include "Application.h"

#include "Exceptions.h"
#include "HandlerGuard.h"
#include "WindowTitle.h"

#include <QFont>
#include <QIcon>
#include <QMessageBox>
#include <exception>

std::function<void(const QString& message)> TApplication::ErrorHook;

TApplication::TApplication(int& argc, char** argv) : QApplication(argc, argv) {
    setApplicationName(QStringLiteral("qmv-editor"));
    // Installed with the desktop entry into the icon theme; without it the window keeps the
    // platform's default icon.
    setWindowIcon(QIcon::fromTheme(QStringLiteral("qmv-editor")));
    // The window's font is named after a bitmap font of another desktop; these have about its
    // metrics.
    QFont::insertSubstitutions(QStringLiteral("MS Sans Serif"),
                               {QStringLiteral("Nimbus Sans"), QStringLiteral("Liberation Sans"),
                                QStringLiteral("Arial"), QStringLiteral("Helvetica"),
                                QStringLiteral("DejaVu Sans")});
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

int TApplication::Run(const std::function<std::unique_ptr<QWidget>()>& createMainForm) {
    try {
        const std::unique_ptr<QWidget> mainForm = createMainForm();
        mainForm->show();
        exec();
    } catch (const std::exception& error) {
        ShowException(QString::fromStdString(error.what()));
    }
    return 0;
}

bool TApplication::notify(QObject* receiver, QEvent* event) {
    try {
        if (event->type() == TExceptionEvent::EventType())
            std::rethrow_exception(static_cast<TExceptionEvent*>(event)->Exception());
        return QApplication::notify(receiver, event);
    } catch (const platform::Exception& error) {
        ShowException(QString::fromStdString(error.what()));
    } catch (const std::exception& error) {
        ShowException(QString::fromStdString(error.what()));
    }
    return false;
}
