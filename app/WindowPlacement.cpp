#include "WindowPlacement.h"

#include <QEvent>
#include <QGuiApplication>
#include <QScreen>
#include <algorithm>

namespace {

// The start of a span of length size that wants to begin at wanted within [first, first + room).
int FittedStart(int wanted, int size, int first, int room) {
    const int last = first + room - size;
    return std::max(first, std::min(wanted, last));
}

bool HasFrame(const QWidget* window) {
    return window->frameGeometry().size() != window->size();
}

void FitWindow(QWidget* window, const QPoint& wanted) {
    QScreen* screen = QGuiApplication::screenAt(wanted);
    if (screen == nullptr) {
        screen = window->screen();
    }
    const QRect frame(wanted, window->frameGeometry().size());
    window->move(screen != nullptr ? FittedWindowPosition(frame, screen->availableGeometry())
                                   : wanted);
}

// A window gets its frame from the window manager once it is shown; the frame's size is known
// only then, so the window is fitted once more at that moment.
class FitOnceFramed : public QObject {
  public:
    FitOnceFramed(QWidget* window, const QPoint& wanted) : QObject(window), FWanted(wanted) {
        window->installEventFilter(this);
    }

    bool eventFilter(QObject* watched, QEvent* event) override {
        auto* window = static_cast<QWidget*>(watched);
        const QEvent::Type type = event->type();
        if ((type == QEvent::Show || type == QEvent::Move) && HasFrame(window)) {
            window->removeEventFilter(this);
            FitWindow(window, FWanted);
            deleteLater();
        }
        return false;
    }

  private:
    QPoint FWanted;
};

} // namespace

QPoint FittedWindowPosition(const QRect& wanted, const QRect& available) {
    return {FittedStart(wanted.x(), wanted.width(), available.x(), available.width()),
            FittedStart(wanted.y(), wanted.height(), available.y(), available.height())};
}

void PlaceWindow(QWidget* window, const QPoint& wanted) {
    FitWindow(window, wanted);
    if (!HasFrame(window)) {
        new FitOnceFramed(window, wanted);
    }
}
