// The Preferences window with a shop's sheet sets, its colour list and its
// MySQL defaults, one picture per page; and a help window.

#include "help/help_windows.h"
#include "preferences/defaults.h"
#include "screens/scenes.h"
#include "settings/defaults_file.h"
#include "settings/set_records.h"
#include "settings/text_files.h"
#include "shared/module1.h"

#include <QLineEdit>
#include <QListWidget>
#include <QTabWidget>

namespace {

// Fills the defaults file and the colour file with sample data, opens the Preferences window on
// them and takes one picture per tab page; a second scene does the same for two help windows. Both
// files are written before open_tool, so the window finds them when it opens. The sheet records
// differ in name, sizes and cut mark colour, while the bleed values and the unit are the same in
// all of them.
QString sheet_record(const QString& name, const char* w, const char* h, const char* pw, const char* ph,
                     const char* colour = "Black")
{
    settings::SetFields f;
    f.sh_wd = QString::fromLatin1(w);
    f.sh_ht = QString::fromLatin1(h);
    f.prt_wd = QString::fromLatin1(pw);
    f.prt_ht = QString::fromLatin1(ph);
    f.bleed = QStringLiteral("3.00");
    f.bleed_length = QStringLiteral("5.00");
    f.bleed_offset = QStringLiteral("2.00");
    f.cut_mark_color = QString::fromLatin1(colour);
    return settings::build_set_record(name, f, QStringLiteral("mm"));
}

}  // namespace

KELVORY_SCENE(defaults) {
    const QStringList records = {
        sheet_record(QStringLiteral("SRA3"), "320.00", "450.00", "310.00", "440.00"),
        sheet_record(QStringLiteral("A3 Plus"), "330.00", "483.00", "320.00", "470.00"),
        sheet_record(QStringLiteral("13x19 Digital"), "330.20", "482.60", "320.00", "470.00", "Cyan"),
        sheet_record(QStringLiteral("Visiting cards 12-up"), "320.00", "450.00", "300.00", "430.00"),
    };
    settings::write_text_file(
        Module1::defaults_folder,
        settings::defaults_file_text(Module1::default_font, QStringLiteral("Normal"), 10,
                                     QStringLiteral("192.168.1.20"), QStringLiteral("3306"),
                                     QStringLiteral("print_jobs"), QStringLiteral("press"), records, {}));
    // A line holds a name, a bar, 0 or 1, a dash and four numbers split by spaces; the last line
    // has no line break after it.
    settings::write_text_file(Module1::spot_folder,
                              QStringLiteral("Pantone 485 C|1-0 .95 1 0\nRich Black|0-.6 .4 .4 1\n"
                                             "Corporate Blue|0-1 .7 0 .1"));

    auto* w = qobject_cast<defaults*>(shots.open_tool(101));
    if (!w) return;
    // Rows count from 0, so in the order written this is "13x19 Digital", the one record whose
    // colour is not Black. Its sheet is 13 x 25.4 = 330.20 by 19 x 25.4 = 482.60 mm.
    w->paper_names()->setCurrentRow(2);
    shots.shoot(QStringLiteral("defaults"), w);
    w->TabPanel1()->setCurrentIndex(1);
    shots.shoot(QStringLiteral("defaults_colors"), w);
    w->TabPanel1()->setCurrentIndex(2);
    shots.shoot(QStringLiteral("defaults_sql"), w);
    // The scene leaves the window open, so it goes back to the first page.
    w->TabPanel1()->setCurrentIndex(0);
}

KELVORY_SCENE(help_windows) {
    help_defaults& d = help_defaults::instance();
    shots.shoot(QStringLiteral("help_defaults"), &d);
    // Closed before the next one is made, so the two help windows are not open together.
    d.Close();
    help_ups& u = help_ups::instance();
    shots.shoot(QStringLiteral("help_ups"), &u);
    u.Close();
}
