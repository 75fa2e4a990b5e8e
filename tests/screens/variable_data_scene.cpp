// The variable-data window opened from the main menu and filled with a
// mailing job: field rows of several types on "VARIABLE SETTING", a flyer
// previewed and measured on "VIEW TEMPLATE" (before it, the empty tab; after
// it, the page zoomed), a mailing list read and listed on "SELECT / VIEW
// DATA" (also sorted on the city and the postcode), and a grid of cards on
// "PRINT LAYOUT".

#include <QFile>
#include <QTabWidget>

#include "platform/pdf/pdf_engine.h"
#include "screens/scenes.h"
#include "shared/dialogs.h"
#include "shared/module1.h"
#include "support/mouse_events.h"
#include "variable_data/window/variable_data.h"

namespace {

const char* const mailing =
    "Name\tStreet\tCity\tPostcode\tMember since\tAmount\n"
    "Anna Berg\t12 Harbour Road\tBergen\t5003\t2019\t120.00\n"
    "Bruno Costa\t4 Rua Augusta\tLisboa\t1100\t2021\t75.50\n"
    "Chiara Russo\t88 Via Roma\tTorino\t10121\t2015\t310.00\n"
    "Dmitri Volkov\t7 Nevsky Prospekt\tSaint Petersburg\t191025\t2020\t45.00\n"
    "Elena Navarro\t21 Calle Mayor\tMadrid\t28013\t2018\t99.90\n"
    "Farid Haddad\t3 Rue Monge\tParis\t75005\t2022\t60.00\n"
    "Grace Okafor\t15 Marina Street\tLagos\t101241\t2017\t180.25\n"
    "Hannah Weber\t9 Lindenallee\tBerlin\t10115\t2016\t240.00\n"
    "Isabel Santos\t30 Avenida Paulista\tSao Paulo\t01310\t2023\t15.00\n"
    "Jonas Lind\t2 Drottninggatan\tStockholm\t11151\t2014\t410.75\n"
    "Keiko Tanaka\t1 Ginza\tTokyo\t1040061\t2019\t130.00\n"
    "Lars Nilsen\t18 Karl Johans gate\tOslo\t0154\t2021\t88.00\n"
    "Maria Pereira\t6 Rua das Flores\tPorto\t4050\t2020\t52.40\n"
    "Nikolaj Holm\t40 Strøget\tKøbenhavn\t1160\t2018\t205.00\n";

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

void select_tab(variable_data* w, const char* title) {
    for (int i = 0; i < w->TabPanel1()->count(); ++i)
        if (w->TabPanel1()->tabText(i) == QLatin1String(title)) w->TabPanel1()->setCurrentIndex(i);
}

// "+" with a field type, then the cells the operator would type.
void add_field(variable_data* w, const QString& type, const QStringList& cells) {
    w->variable_type()->setCurrentIndex(w->variable_type()->findText(type));
    w->PushButton1()->click();
    const int row = w->variable_box()->rowCount() - 1;
    for (int c = 0; c < cells.size(); ++c)
        if (!cells[c].isNull()) w->set_cell(row, c + 1, cells[c]);
}

}  // namespace

KELVORY_SCENE(variable_data) {
    dialogs::ScriptedDialogs dialogs;
    auto* w = qobject_cast<variable_data*>(shots.open_tool(127));
    if (!w) return;
    const QString folder = shots.scratch();
    const QString flyer = folder + QStringLiteral("/flyer.pdf");
    const QString list = folder + QStringLiteral("/mailing list.txt");
    QFile out(list);
    if (!make_flyer(flyer) || !out.open(QIODevice::WriteOnly)) return;
    out.write(mailing);
    out.close();

    // The data file, read on the data tab.
    select_tab(w, "SELECT / VIEW DATA");
    dialogs.answer_file(list);
    dialogs.answer_yes_no(true);
    w->data_button()->click();

    // The field rows.
    select_tab(w, "VARIABLE SETTING");
    const QString keep;  // a cell left as "+" wrote it
    add_field(w, QStringLiteral("Text"), {"20", "250", keep, keep, keep, keep, "Dear [Name],"});
    add_field(w, QStringLiteral("Text Para"),
              {"20", "230", keep, keep, "80", keep, "[Street]|[Postcode] [City]"});
    add_field(w, QStringLiteral("Code 128"), {"-20", "30", keep, keep, "45", "12", "[Postcode]"});
    add_field(w, QStringLiteral("Image"), {"-20", "-20", keep, keep, "30", "40", "[Name].jpg"});
    w->variable_header()->setCurrentIndex(1);
    add_field(w, QStringLiteral("Text"), {keep, "280", keep, keep, keep, keep, "Members' Spring Sale"});
    w->variable_header()->setCurrentIndex(0);
    w->num_start()->setText(QStringLiteral("1001"));
    w->digits()->setText(QStringLiteral("6"));
    w->prefix_text()->setText(QStringLiteral("No. "));
    w->filter()->setText(QStringLiteral("[Amount]>50"));
    w->qty_per_file()->setText(QStringLiteral("500"));
    // The barcode row clicked: its headings and editors.
    w->variable_box()->setCurrentCell(2, 0);
    emit w->variable_box()->cellClicked(2, 0);
    shots.shoot(QStringLiteral("variable_data_setting"), w);

    // A page previewed with a distance measured, then an angle on the zoomed
    // page.
    w->variable_box()->setCurrentCell(0, 0);
    emit w->variable_box()->cellClicked(0, 0);
    select_tab(w, "VIEW TEMPLATE");
    shots.settle(100);
    shots.shoot(QStringLiteral("variable_data_view_template_empty"), w);
    w->preview()->pdf_view_button_DropObject({flyer});
    w->measure_mode()->setCurrentIndex(2);
    testsupport::click(w->pdf_canvas(), 40, 280);
    testsupport::click(w->pdf_canvas(), 250, 330);
    shots.shoot(QStringLiteral("variable_data_view_template"), w);
    w->zoom()->setValue(250);
    w->hor()->setValue(-200);
    w->measure_mode()->setCurrentIndex(3);
    testsupport::click(w->pdf_canvas(), 20, 60);
    testsupport::click(w->pdf_canvas(), 300, 20);
    shots.shoot(QStringLiteral("variable_data_view_template_zoomed"), w);
    // A damaged file dropped after it: the preview as before any document.
    QByteArray bytes;
    if (QFile in(flyer); in.open(QIODevice::ReadOnly)) bytes = in.readAll();
    bytes.truncate(bytes.size() / 3);
    const QString damaged = folder + QStringLiteral("/damaged.pdf");
    if (QFile broken(damaged); broken.open(QIODevice::WriteOnly)) broken.write(bytes);
    w->preview()->pdf_view_button_DropObject({damaged});
    shots.shoot(QStringLiteral("variable_data_view_template_unreadable"), w);
    w->preview()->pdf_view_button_DropObject({flyer});

    // The records listed with one clicked, then sorted.
    select_tab(w, "SELECT / VIEW DATA");
    w->view_data_button()->click();
    emit w->data_list()->clicked(w->data_list()->model()->index(3, 1));
    shots.shoot(QStringLiteral("variable_data_data"), w);
    w->sort_fields()->setText(QStringLiteral("3;4,0"));
    w->sort_button()->click();
    shots.shoot(QStringLiteral("variable_data_data_sorted"), w);

    // A grid of cards on a sheet, cut and stacked.
    select_tab(w, "PRINT LAYOUT");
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

    // A Text field given a long first line of a file through "Read text
    // from file": the cell shows its start.
    select_tab(w, "VARIABLE SETTING");
    const QString long_line = folder + QStringLiteral("/long line.txt");
    QFile line(long_line);
    if (!line.open(QIODevice::WriteOnly)) return;
    line.write("Dear [Name], " + QByteArray(300000, 'w') + "\nsecond line\n");
    line.close();
    add_field(w, QStringLiteral("Text"), {"20", "200", keep, keep, keep, keep, "x"});
    w->crow = w->variable_box()->rowCount() - 1;
    dialogs.answer_file(long_line);
    w->reat_text()->click();
    shots.shoot(QStringLiteral("variable_data_setting_long_text"), w);
}
