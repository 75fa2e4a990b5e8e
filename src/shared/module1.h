#pragma once

// The shared module: the global state through which the windows exchange
// data, the settings read at start-up, the shared PDF object and the shared
// lists. The free functions of the module live in the other headers of this
// folder, all in namespace Module1.

#include <QColor>
#include <QList>
#include <QString>
#include <QStringList>
#include <QTextStream>
#include <memory>

#include "platform/pdf/pdf_records.h"

namespace pdf {
class PdfEngine;
}

namespace Module1 {

// The application and its files in the application-data folder.
extern QString actual_product_name;
extern QString actual_product_version;
extern QString build_type;       // " - 64 Bit": the end of the main window title
extern QString defaults_folder;  // "defaults.txt" (a path; the file need not exist)
extern QString pref_folder;      // "pref.txt"
extern QString spot_folder;      // "spot.txt"
extern const QString startpdf;   // the start PDF in upper-case hexadecimal
extern QString run_mode;         // "" interactive, "n" recording, "r" replaying
extern bool wait;                // replay paused until the running tool finishes
extern bool view_imposed;
extern QStringList openwindows;

// Units and fonts.
extern QString pref_unit;
extern QStringList unit_array;
extern QList<pdf::PdfSysFont> sysfonts;
extern QStringList fonts;
extern QStringList font_types;
extern QString default_font;

// Sheet sets, plate sets and the MySQL defaults.
extern QStringList default_group_name;
extern QStringList default_group_val;
extern QStringList default_plate_name;
extern QStringList default_plate_val;
extern QString default_sql_host;
extern QString default_sql_port;
extern QString default_sql_db;
extern QString default_sql_user;
extern QString default_sql_pass;

// The shared PDF object and the inputs of a tool run.
extern std::shared_ptr<pdf::PdfEngine> pdfo;
extern QStringList files;

// Dialog exchange.
extern QString get_input_text;
extern QString var_text_template;
extern QString var_text_title;
extern QString user_input;
extern QString index_name;
extern QString cmyk;
extern QColor color_in_memory;
// The margins the PDF viewer's "Save Margins" keeps (texts as shown there).
extern QString pdf_left;
extern QString pdf_top;
extern QString pdf_right;
extern QString pdf_bottom;

// Job settings and description files.
extern std::shared_ptr<QTextStream> script_file;
extern std::shared_ptr<QTextStream> script_file_out;
extern QString plate_desc_folder;

// Working lists and the constant.
extern QStringList mf;
extern QStringList md;
extern QStringList d;
inline constexpr double pi = 3.14159;

}  // namespace Module1
