/*
 * Turns the drag and drop events of one widget into calls of the owner's handlers by way of an
 * event filter, so the widget needs no subclass. A drag without local files is left to the widget
 * itself, and a handler that is empty is skipped.
 */
#include "widgets/drop_target.h"

#include <QDragEnterEvent>
#include <QDropEvent>
#include <QFileInfo>
#include <QMimeData>
#include <QWidget>

#include "platform/files/file_names.h"

namespace vdlayout {

// The widget is the QObject parent, so the filter is deleted with it. Without setAcceptDrops Qt
// would send the widget no drag events.
DropTarget::DropTarget(QWidget* widget, Handlers handlers) : QObject(widget), handlers_(std::move(handlers)) {
    widget->setAcceptDrops(true);
    widget->installEventFilter(this);
}

DropTarget* DropTarget::install(QWidget* widget, Handlers handlers) {
    return new DropTarget(widget, std::move(handlers));
}

bool DropTarget::eventFilter(QObject* watched, QEvent* event) {
    switch (event->type()) {
    case QEvent::DragEnter:
    case QEvent::DragMove: {
        // QDragEnterEvent derives from QDragMoveEvent, so this one cast serves both cases.
        auto* e = static_cast<QDragMoveEvent*>(event);
        const QStringList dragged = files::local_files(e->mimeData());
        if (dragged.isEmpty()) return false;
        if (handlers_.enter) handlers_.enter(dragged);
        e->acceptProposedAction();
        return true;
    }
    case QEvent::DragLeave:
        if (handlers_.leave) handlers_.leave();
        return true;
    case QEvent::Drop: {
        auto* e = static_cast<QDropEvent*>(event);
        const QStringList dropped = files::local_files(e->mimeData());
        if (dropped.isEmpty()) return false;
        e->acceptProposedAction();
        // The drop ends the drag as leaving would: no leave event follows it.
        if (handlers_.leave) handlers_.leave();
        if (handlers_.drop) handlers_.drop(dropped);
        return true;
    }
    default:
        return QObject::eventFilter(watched, event);
    }
}

bool is_pdf_name(const QString& file) {
    const QString name = QFileInfo(file).fileName();
    // Without a dot the result is -1 and the name is refused: "a.b.PDF" passes, "pdf" does not.
    const qsizetype dot = name.lastIndexOf(QLatin1Char('.'));
    return dot >= 0 && name.mid(dot + 1).compare(QLatin1String("pdf"), Qt::CaseInsensitive) == 0;
}

QString pdf_filter() { return QStringLiteral("PDF (*.pdf *.PDF)"); }

}  // namespace vdlayout
