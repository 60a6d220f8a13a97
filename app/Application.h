#pragma once
// The application object of the editor. It shows every exception that leaves an event handler
// in the standard error box and goes on with the event loop, and it runs the start-up: create
// the main window, run the loop until the window closes, and end with the loop's status, or
// with StartFailed when the start-up failed.

#include <QApplication>
#include <QString>
#include <functional>
#include <memory>

class TApplication : public QApplication {
  public:
    TApplication(int& argc, char** argv);

    // The window title of the error box.
    static QString Title();

    // Shows message in the error box, or hands it to ErrorHook when one is set.
    static void ShowException(const QString& message);
    // Replaces the error box, so that tests can capture the message without a modal box.
    static std::function<void(const QString& message)> ErrorHook;

    // The exit status of a start-up that failed: the window could not be made, or an exception
    // left the event loop.
    static constexpr int StartFailed = 1;

    // Creates the main window with createMainForm, shows it, calls started with it from the
    // event loop once the window is up (when given), and runs the event loop until the window
    // closes, returning the loop's status (0 when the window was closed); an exception on the
    // way is shown in the error box and returns StartFailed.
    int Run(const std::function<std::unique_ptr<QWidget>()>& createMainForm,
            const std::function<void(QWidget& mainForm)>& started = {});

    bool notify(QObject* receiver, QEvent* event) override;
};
