#include "NoticeCorner.h"

#include <QCoreApplication>
#include <QHBoxLayout>
#include <QMenuBar>
#include <QResizeEvent>

NoticeCorner::NoticeCorner(QMenuBar* bar) : QWidget(bar), FBar(bar) {
    FNotices = new QHBoxLayout(this);
    FNotices->setContentsMargins(0, 0, 0, 0);
}

void NoticeCorner::AddNotice(QWidget* notice) {
    FNotices->addWidget(notice);
}

bool NoticeCorner::event(QEvent* event) {
    const bool handled = QWidget::event(event);
    // The layout has taken its new size by now; a resize of the bar to its own size is what
    // makes it place its menus and corner again.
    if (event->type() == QEvent::LayoutRequest && FBar->cornerWidget(Qt::TopRightCorner) == this) {
        QResizeEvent resize(FBar->size(), FBar->size());
        QCoreApplication::sendEvent(FBar, &resize);
    }
    return handled;
}
