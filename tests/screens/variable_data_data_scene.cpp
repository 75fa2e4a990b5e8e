// The data tab of the variable-data window with a mailing list read and
// listed: the first screen of records, a record clicked, and the list after
// a sort on the city and the postcode. The window is made directly (its
// main-menu button and its own size come with the rest of the window).
#include <QFile>
#include <QHeaderView>
#include <QTabWidget>

#include "screens/scenes.h"
#include "shared/dialogs.h"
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

}  // namespace

KELVORY_SCENE(variable_data_data) {
    dialogs::ScriptedDialogs dialogs;
    auto* w = variable_data::create();
    w->setAttribute(Qt::WA_DeleteOnClose);
    w->resize(900, 600);
    w->TabPanel1()->setGeometry(50, 23, 800, 525);
    for (int i = 0; i < w->TabPanel1()->count(); ++i)
        if (w->TabPanel1()->tabText(i) == QLatin1String("SELECT / VIEW DATA")) w->TabPanel1()->setCurrentIndex(i);

    const QString file = shots.scratch() + QStringLiteral("/mailing list.txt");
    QFile out(file);
    if (!out.open(QIODevice::WriteOnly)) return;
    out.write(mailing);
    out.close();
    dialogs.answer_file(file);
    dialogs.answer_yes_no(true);
    w->data_button()->click();
    shots.shoot(QStringLiteral("variable_data_data_read"), w);

    w->view_data_button()->click();
    emit w->data_list()->clicked(w->data_list()->model()->index(3, 1));
    shots.shoot(QStringLiteral("variable_data_data_view"), w);

    w->sort_fields()->setText(QStringLiteral("3;4,0"));
    w->sort_button()->click();
    shots.shoot(QStringLiteral("variable_data_data_sorted"), w);
    w->close();
}
