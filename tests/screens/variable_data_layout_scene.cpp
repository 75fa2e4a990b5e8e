// The variable-data window's "VIEW TEMPLATE" tab with a page previewed and a
// point measured, zoomed, and its "PRINT LAYOUT" tab with a grid of cards.

#include "platform/pdf/pdf_engine.h"
#include "screens/scenes.h"
#include "shared/module1.h"
#include "support/mouse_events.h"
#include "variable_data/window/variable_data.h"

namespace {

// A two-page flyer template: a tinted band, a frame and a few lines.
bool make_flyer(const QString& file) {
    pdf::PdfEngine e;
    if (!e.CreateNewPDF(file)) return false;
    for (int page = 1; page <= 2; ++page) {
        e.Append();
        e.SetPageWidth(595.276);
        e.SetPageHeight(841.89);
        e.SetFillColor(0.8, 0.2, 0, 0);
        e.Rectangle(0, 700, 595.276, 141.89, 3);
        e.SetStrokeColor(0, 0, 0, 1);
        e.SetLineWidth(2);
        e.Rectangle(40, 40, 515.276, 620, 4);
        e.SetFont(QStringLiteral("DejaVu Sans"), 0, 36);
        e.SetFillColor(0, 0, 0, 0);
        e.WriteText(60, 750, QStringLiteral("Spring Sale"));
        e.SetFillColor(0, 0, 0, 1);
        e.SetFont(QStringLiteral("DejaVu Sans"), 0, 18);
        e.WriteText(60, 600, QStringLiteral("Dear customer, page %1").arg(page));
        e.WriteText(60, 560, QStringLiteral("Your voucher number is printed below."));
        e.EndPage();
    }
    return e.CloseFile();
}

}  // namespace

KELVORY_SCENE(variable_data_layout) {
    const QString flyer = shots.scratch() + QStringLiteral("/flyer.pdf");
    if (!make_flyer(flyer)) return;
    auto* w = variable_data::create();
    w->setAttribute(Qt::WA_DeleteOnClose);
    // The window's frame as the tool opens it.
    w->resize(900, 600);
    w->TabPanel1()->setGeometry(50, 29, 800, 519);
    w->show();
    shots.settle(200);

    // A field row to measure into, and a page previewed.
    const int row = w->add_field_row();
    for (int c = 0; c < 12; ++c)
        w->set_cell(row, c, QStringList{"Text", "10", "10", "L", "0", "", "", "Voucher [$number]", "DejaVu Sans",
                                        "12", "0 0 0 1", ""}[c]);
    w->crow = row;
    w->measure_mode_Change();
    w->TabPanel1()->setCurrentIndex(1);
    shots.settle(100);
    w->preview()->pdf_view_button_DropObject({flyer});
    w->measure_mode()->setCurrentIndex(2);
    testsupport::click(w->pdf_canvas(), 40, 280);
    testsupport::click(w->pdf_canvas(), 250, 330);
    shots.shoot(QStringLiteral("variable_data_view_template"), w);
    // An angle measured on the zoomed page.
    w->zoom()->setValue(250);
    w->hor()->setValue(-200);
    w->measure_mode()->setCurrentIndex(3);
    testsupport::click(w->pdf_canvas(), 20, 60);
    testsupport::click(w->pdf_canvas(), 300, 20);
    shots.shoot(QStringLiteral("variable_data_view_template_zoomed"), w);

    // A grid of cards on a sheet.
    w->TabPanel1()->setCurrentIndex(3);
    w->layout()->setChecked(true);
    w->sheetx()->setText(QStringLiteral("320.00"));
    w->sheety()->setText(QStringLiteral("450.00"));
    w->printx()->setText(QStringLiteral("310.00"));
    w->printy()->setText(QStringLiteral("440.00"));
    w->cardx()->setText(QStringLiteral("90.00"));
    w->cardy()->setText(QStringLiteral("50.00"));
    w->gutterx()->setText(QStringLiteral("5.00"));
    w->guttery()->setText(QStringLiteral("3.00"));
    w->max_button_Action();
    w->cut_stack()->setChecked(true);
    w->pg_set()->setText(QStringLiteral("10"));
    shots.shoot(QStringLiteral("variable_data_print_layout"), w);
}
