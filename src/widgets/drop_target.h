#pragma once

// Drops of files on a control: the files a drag carries, in drop order,
// handed to the control's owner when a drag enters, moves over or leaves
// the control and when it is dropped (a drop ends the drag: the leave
// handler runs just before the drop handler). Every drag that carries files is
// accepted; which files count is the owner's decision.

#include <QObject>
#include <QStringList>
#include <functional>

class QWidget;

namespace vdlayout {

class DropTarget : public QObject {
    Q_OBJECT
public:
    struct Handlers {
        std::function<void(const QStringList&)> enter;  // also for every move
        std::function<void()> leave;
        std::function<void(const QStringList&)> drop;
    };
    // Makes the widget a drop target; the object belongs to the widget.
    static DropTarget* install(QWidget* widget, Handlers handlers);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    DropTarget(QWidget* widget, Handlers handlers);
    Handlers handlers_;
};

// True for a file whose name ends in "." and "pdf", letter case ignored.
bool is_pdf_name(const QString& file);

// The filter of the open dialogs of PDF files.
QString pdf_filter();

}  // namespace vdlayout
