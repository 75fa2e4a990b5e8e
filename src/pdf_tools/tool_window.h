#pragma once

// The window frame of a PDF tool: a fixed 900 x 600 window with a close and
// a minimise button, whose close event runs once however it closes (its
// close button, Escape, the main window at quit), and which refuses to
// close while the tool is busy with a job.

#include <QDialog>
#include <QRect>
#include <QString>

class QLabel;

namespace pdf_tools {

class tool_window : public QDialog {
    Q_OBJECT
public:
    // name: the window's name in the open-window list; title: its title.
    tool_window(const QString& name, const QString& title, QWidget* parent = nullptr);

    // The tool's close event: takes the window off the open-window list and
    // closes its help window.
    virtual void Event_Close() = 0;
    // True while a job runs: the window stays open.
    virtual bool busy() const { return false; }

    void reject() override;

protected:
    // The logo canvas "Canvas1" at its place: a transparent label that
    // takes no focus and shows the product logo scaled to its size.
    QLabel* make_logo_canvas(const QRect& at);

    void closeEvent(QCloseEvent* event) override;
    void showEvent(QShowEvent* event) override;

private:
    void closed();
    bool close_done_ = false;
};

}  // namespace pdf_tools
