// The PDF viewer on a customer's flyer: the first page shown with a distance
// measured, a zoomed part of the page, and a margins rectangle being dragged
// and then measured on a landscape page; then a damaged file.
#include <QApplication>
#include <QComboBox>
#include <QFile>
#include <QLineEdit>
#include <QMouseEvent>
#include <QScrollBar>
#include <QSlider>

#include "pdf_tools/pdf_view.h"
#include "platform/pdf/pdf_engine.h"
#include "screens/scenes.h"
#include "shared/dialogs.h"
#include "support/mouse_events.h"

namespace {

// Three pages: two A4 flyer pages and a landscape A5 order form.
bool make_flyer(const QString& file) {
    pdf::PdfEngine e;
    if (!e.CreateNewPDF(file)) return false;
    for (int page = 1; page <= 3; ++page) {
        e.Append();
        const bool form = page == 3;
        const double w = 595.276, h = form ? 419.528 : 841.89;
        e.SetPageWidth(w);
        e.SetPageHeight(h);
        e.SetFillColor(0.8, 0.2, 0, 0);
        e.Rectangle(0, h - 120, w, 120, 3);
        e.SetStrokeColor(0, 0, 0, 1);
        e.SetLineWidth(2);
        e.Rectangle(40, 40, w - 80, h - 200, 4);
        e.SetFont(QStringLiteral("DejaVu Sans"), 0, 34);
        e.SetFillColor(0, 0, 0, 0);
        e.WriteText(60, h - 80, form ? QStringLiteral("Order Form") : QStringLiteral("Spring Sale"));
        e.SetFillColor(0, 0, 0, 1);
        e.SetFont(QStringLiteral("DejaVu Sans"), 0, 18);
        e.WriteText(60, h - 200, QStringLiteral("All prices include printing, page %1").arg(page));
        e.WriteText(60, h - 240, QStringLiteral("Offer valid while stocks last."));
        e.EndPage();
    }
    return e.CloseFile();
}

void mouse(QWidget* canvas, QEvent::Type type, int x, int y) {
    const QPointF p(x, y);
    QMouseEvent e(type, p, canvas->mapToGlobal(p), Qt::LeftButton,
                  type == QEvent::MouseButtonRelease ? Qt::NoButton : Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(canvas, &e);
}

}  // namespace

KELVORY_SCENE(pdf_view) {
    auto* w = dynamic_cast<pdf_view*>(shots.open_tool(130));
    if (!w) return;
    const QString file = shots.scratch() + QStringLiteral("/Spring flyer.pdf");
    if (!make_flyer(file)) return;
    shots.shoot(QStringLiteral("pdf_view_empty"), w);
    w->panel()->pdf_view_button_DropObject({file});
    w->measure_mode()->setCurrentIndex(1);
    testsupport::click(w->pdf_canvas(), 40, 50);
    testsupport::click(w->pdf_canvas(), 280, 170);
    shots.shoot(QStringLiteral("pdf_view"), w);

    w->zoom()->setValue(300);
    w->hor()->setValue(-300);
    w->ver()->setValue(-500);
    shots.shoot(QStringLiteral("pdf_view_zoomed"), w);

    // The margins of the order form's frame, the rectangle held mid-drag.
    w->zoom()->setValue(100);
    w->last_button()->click();
    w->measure_mode()->setCurrentIndex(3);
    QWidget* canvas = w->pdf_canvas();
    mouse(canvas, QEvent::MouseButtonPress, 35, 75);
    mouse(canvas, QEvent::MouseMove, 200, 150);
    mouse(canvas, QEvent::MouseMove, 290, 195);
    shots.shoot(QStringLiteral("pdf_view_margins_drag"), w);
    mouse(canvas, QEvent::MouseButtonRelease, 290, 195);
    shots.shoot(QStringLiteral("pdf_view_margins"), w);

    // A damaged file opened after the flyer: its message answered, the
    // viewer left as it opened.
    QByteArray bytes;
    if (QFile in(file); in.open(QIODevice::ReadOnly)) bytes = in.readAll();
    bytes.truncate(bytes.size() / 3);
    const QString damaged = shots.scratch() + QStringLiteral("/damaged.pdf");
    if (QFile out(damaged); out.open(QIODevice::WriteOnly)) out.write(bytes);
    {
        dialogs::ScriptedDialogs answers;
        w->panel()->pdf_view_button_DropObject({damaged});
    }
    shots.shoot(QStringLiteral("pdf_view_unreadable"), w);
    w->close();
}
