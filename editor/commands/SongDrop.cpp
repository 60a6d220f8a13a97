#include "SongDrop.h"

#include "HandlerGuard.h"
#include "Mainfrm.h"

#include <QDragEnterEvent>
#include <QDragMoveEvent>
#include <QDropEvent>
#include <QFile>
#include <QMimeData>
#include <QTimer>
#include <QUrl>

TSongDrop::TSongDrop(QWidget& window, TForm1& form)
    : QObject(&window), FWindow(window), FForm(form) {
    // The boxes that take dropped text would take a song's name as text.
    for (QWidget* child : window.findChildren<QWidget*>()) {
        if (child->acceptDrops()) {
            child->installEventFilter(this);
        }
    }
    window.setAcceptDrops(true);
    window.installEventFilter(this);
}

QString TSongDrop::SongFileOf(const QMimeData* data) {
    if (data == nullptr || !data->hasUrls() || data->urls().size() != 1) {
        return {};
    }
    const QUrl url = data->urls().first();
    if (!url.isLocalFile() ||
        !url.fileName().endsWith(QStringLiteral(".snd"), Qt::CaseInsensitive)) {
        return {};
    }
    return url.toLocalFile();
}

bool TSongDrop::eventFilter(QObject* watched, QEvent* event) {
    // Anything but a song is the window's to refuse, and a box's own to take.
    const bool window = watched == &FWindow;
    switch (event->type()) {
    case QEvent::DragEnter:
    case QEvent::DragMove: {
        auto* drag = static_cast<QDragMoveEvent*>(event);
        if (!SongFileOf(drag->mimeData()).isEmpty()) {
            drag->acceptProposedAction();
        } else if (window) {
            drag->ignore();
        } else {
            return false;
        }
        return true;
    }
    case QEvent::Drop: {
        auto* drop = static_cast<QDropEvent*>(event);
        const QString path = SongFileOf(drop->mimeData());
        if (path.isEmpty()) {
            if (!window) {
                return false;
            }
            drop->ignore();
            return true;
        }
        drop->acceptProposedAction();
        // Loaded once the drop has returned: the program it came from waits for that, and a
        // damaged song's error box would keep it waiting.
        QTimer::singleShot(0, &FForm,
                           [form = &FForm, file = QFile::encodeName(path).toStdString()] {
                               RunHandler([&] {
                                   if (form->MayReplaceSong()) {
                                       form->LoadSongFile(file);
                                   }
                               });
                           });
        return true;
    }
    default:
        return false;
    }
}
