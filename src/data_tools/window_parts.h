#pragma once

// What the data tools' windows share: their controls made at their design
// places, a table whose open cell editor can be committed, the busy state
// that keeps a second click from starting a run inside a run, and the
// plain-text filter of their file dialogs.

#include <QRect>
#include <QString>
#include <QTableWidget>
#include <functional>

class QCheckBox;
class QLabel;
class QLineEdit;
class QPushButton;

namespace data_tools {

// A table whose open cell editor can be committed and closed before the
// table is read or another cell is opened (a view opens no editor while one
// is open). The Tab key moves the focus on to the window's next control,
// as over any control; the arrows move between the cells.
class CellTable : public QTableWidget {
public:
    CellTable(int rows, int columns, QWidget* parent) : QTableWidget(rows, columns, parent) {
        setTabKeyNavigation(false);
    }
    void commit_edit();
};

// The window's inputs are off while a tool runs, so no second click can
// start another run in the middle of one. running, when given, is true for
// as long (the window's close waits for the run's end meanwhile: see
// app::HeldClose).
class Busy {
public:
    explicit Busy(QWidget* w, bool* running = nullptr);
    ~Busy();
    Busy(const Busy&) = delete;
    Busy& operator=(const Busy&) = delete;

private:
    QWidget* w_;
    bool* running_;
};

// Lets the window paint during a long run; input stays out.
void keep_painting();
// The same for a loop that calls it on every pass: it lets the window paint
// once every 50 ms at most.
std::function<void()> paint_now_and_then();

// The filter of the open and save dialogs for data files (plain text).
QString text_filter();

// Controls at their design place, named for their accessor. Fields are
// right-aligned unless left is set; labels take no text selection; buttons
// are never the default button.
QLineEdit* make_field(QWidget* parent, const char* name, const char* text, const QRect& place,
                      bool left = false);
QLabel* make_label(QWidget* parent, const char* name, const char* text, const QRect& place,
                   Qt::Alignment align = Qt::AlignRight);
QCheckBox* make_check(QWidget* parent, const char* name, const char* text, const QRect& place);
QPushButton* make_button(QWidget* parent, const char* name, const char* text, const QRect& place);

}  // namespace data_tools
