/*
 * Supplies the delegate, event hooks and drawing helpers for the window's lists and line fields.
 * Each cell is painted by the base delegate first, then by the caller's paint function, which
 * draws in coordinates that start at the cell's own corner. An editor is created with the column's
 * alignment, filled from the edit role, and reports typing through the caller's function if one
 * was given. Hooks and delayed selections hang on the widget they serve, so they end with it.
 */
#include "variable_data/window/cell_hooks.h"

#include <QEvent>
#include <QKeyEvent>
#include <QPainter>
#include <QPersistentModelIndex>
#include <QTimer>

#include "shared/helpers.h"
#include "shared/text_fields.h"
#include "variable_data/job/data_reader.h"

namespace vd::window {

CellDelegate::CellDelegate(QObject* parent, Typed typed, Paint paint)
    : ShownPartDelegate(parent), typed_(std::move(typed)), paint_(std::move(paint)) {}

QWidget* CellDelegate::createEditor(QWidget* parent, const QStyleOptionViewItem&, const QModelIndex& index) const {
    auto* editor = new QLineEdit(parent);
    // A cell of a data record or a loaded job can be longer than a line
    // field holds by default; the editor must give it back whole.
    Module1::keep_whole_text(editor);
    editor->setFrame(false);
    if (right_aligned(index.column())) editor->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    if (typed_) {
        // A persistent index follows its cell when rows are inserted or removed under an open
        // editor and turns invalid when the cell goes, so a late keystroke is never reported for
        // the wrong row.
        const QPersistentModelIndex at(index);
        const Typed typed = typed_;
        QObject::connect(editor, &QLineEdit::textEdited, editor, [typed, at](const QString& text) {
            if (at.isValid()) typed(at.row(), at.column(), text);
        });
    }
    return editor;
}

void CellDelegate::setEditorData(QWidget* editor, const QModelIndex& index) const {
    auto* field = static_cast<QLineEdit*>(editor);
    const QString text = index.data(Qt::EditRole).toString();
    if (field->text() != text) field->setText(text);
}

void CellDelegate::paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const {
    QStyledItemDelegate::paint(painter, option, index);
    painter->save();
    // The paint functions draw from (0, 0), as cell_borders does. Save and restore keep this shift
    // and their pen from reaching the next cell.
    painter->translate(option.rect.topLeft());
    paint_(*painter, QRect(QPoint(0, 0), option.rect.size()), index.row(), index.column());
    painter->restore();
}

bool CellDelegate::eventFilter(QObject* editor, QEvent* event) {
    if (event->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent*>(event)->key();
        if (key == Qt::Key_Tab || key == Qt::Key_Backtab) {
            auto* field = qobject_cast<QWidget*>(editor);
            // The commit must come first, because it reads the text out of the editor that
            // closeEditor then dismisses.
            emit commitData(field);
            emit closeEditor(field, QAbstractItemDelegate::NoHint);
            return true;
        }
    }
    return QStyledItemDelegate::eventFilter(editor, event);
}

void CellDelegate::initStyleOption(QStyleOptionViewItem* option, const QModelIndex& index) const {
    QStyledItemDelegate::initStyleOption(option, index);
    if (right_aligned(index.column())) option->displayAlignment = Qt::AlignRight | Qt::AlignVCenter;
}

EventHook::EventHook(QObject* parent, QEvent::Type type, std::function<void()> handler)
    : QObject(parent), type_(type), handler_(std::move(handler)) {}

bool EventHook::eventFilter(QObject* watched, QEvent* event) {
    // The handler runs before the widget has handled the event itself; the base filter returns
    // false, so the event still reaches it.
    if (event->type() == type_) handler_();
    return QObject::eventFilter(watched, event);
}

void EventHook::install(QWidget* widget, QEvent::Type type, std::function<void()> handler) {
    widget->installEventFilter(new EventHook(widget, type, std::move(handler)));
}

void select_all(QLineEdit* field) {
    field->selectAll();
    QTimer::singleShot(0, field, &QLineEdit::selectAll);
}

void cell_borders(QPainter& g, const QRect& cell) {
    QPen pen(QColor(0, 0, 0), 1);
    pen.setCosmetic(true);
    g.setPen(pen);
    g.drawLine(QPointF(0, 0), QPointF(0, cell.height()));
    g.drawLine(QPointF(0, 0), QPointF(cell.width(), 0));
}

}  // namespace vd::window
