#pragma once
// Event handlers of the window run through RunHandler. An exception that leaves a handler is
// not allowed to unwind through the toolkit's own frames (they are built without exception
// support and would skip their clean-up); it is caught at the handler's edge and sent to the
// application object as a TExceptionEvent, whose notify() raises it again and shows it. Without
// such an application object the exception is dropped.

#include <QCoreApplication>
#include <QEvent>
#include <exception>
#include <utility>

class TExceptionEvent : public QEvent {
  public:
    explicit TExceptionEvent(std::exception_ptr exception)
        : QEvent(EventType()), FException(std::move(exception)) {}

    static QEvent::Type EventType();
    const std::exception_ptr& Exception() const { return FException; }

  private:
    std::exception_ptr FException;
};

template <class Handler> void RunHandler(Handler&& handler) {
    try {
        std::forward<Handler>(handler)();
    } catch (...) {
        TExceptionEvent event(std::current_exception());
        if (QCoreApplication* application = QCoreApplication::instance()) {
            QCoreApplication::sendEvent(application, &event);
        }
    }
}
