#pragma once

// Small pieces that the window's lists and fields share: the cell delegate
// that rules each cell with a thin line along its left and top edges and
// gives an in-place editor, a handler run on a widget's focus or click, and
// the select-all of a field that has just got it.

#include <QEvent>
#include <QList>
#include <QLineEdit>
#include <QStyledItemDelegate>

#include <functional>

#include "shared/text_fields.h"

class QPainter;

namespace vd::window {

// The cells of a list: an in-place editor that reports every keystroke (when
// `typed` is set), a paint hook run over each painted cell, and long texts
// shown by their start.
class CellDelegate : public Module1::ShownPartDelegate {
public:
    using Typed = std::function<void(int, int, const QString&)>;
    using Paint = std::function<void(QPainter&, const QRect&, int, int)>;

    CellDelegate(QObject* parent, Typed typed, Paint paint);

    // Shows the cells (and the editor) of these columns right-aligned; the
    // style's text margin keeps the text off the cell's right edge.
    void set_right_aligned(QList<int> columns) { right_ = std::move(columns); }
    bool right_aligned(int column) const { return right_.contains(column); }

    QWidget* createEditor(QWidget* parent, const QStyleOptionViewItem&, const QModelIndex& index) const override;
    // The cell follows the editor at every keystroke; the editor is not
    // rewritten then, so the cursor stays where the operator types.
    void setEditorData(QWidget* editor, const QModelIndex& index) const override;
    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override;

protected:
    // Tab and Shift+Tab end the typing as Return does and open no other
    // cell: a cell opens for typing only through its list's click handler,
    // which decides what each column's editor is.
    bool eventFilter(QObject* editor, QEvent* event) override;
    void initStyleOption(QStyleOptionViewItem* option, const QModelIndex& index) const override;

private:
    Typed typed_;
    Paint paint_;
    QList<int> right_;
};

// Runs a handler when a widget receives an event of one type (the focus, a
// mouse press); the widget goes on with its own handling of the event.
class EventHook : public QObject {
public:
    EventHook(QObject* parent, QEvent::Type type, std::function<void()> handler);
    bool eventFilter(QObject* watched, QEvent* event) override;

    // Installs a hook on the widget (owned by it).
    static void install(QWidget* widget, QEvent::Type type, std::function<void()> handler);

private:
    QEvent::Type type_;
    std::function<void()> handler_;
};

// Selects the whole text now and again once the click that gave the focus
// has been handled (a mouse press would otherwise place the cursor).
void select_all(QLineEdit* field);

// The cell borders: the thinnest black line the screen shows crisply (one
// device pixel; a quarter of a pixel would draw as a faint grey), down the
// left edge and along the top.
void cell_borders(QPainter& g, const QRect& cell);

}  // namespace vd::window
