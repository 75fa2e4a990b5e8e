/*
 * Gives storage to the globals that module1.h declares extern, so that separate parts of the
 * program share one copy of each. The variables carry no lock of their own, and a reader sees
 * whatever was assigned last. scan_defaults refills the default_ values from the file named by
 * defaults_folder, so that path has to be set before it runs.
 */
#include "shared/module1.h"

#include "platform/pdf/pdf_engine.h"

namespace Module1 {

QString actual_product_name;
QString actual_product_version;
QString build_type;
QString defaults_folder;
QString pref_folder;
QString spot_folder;
// A blank one-page A4 PDF 1.5 file of 334 bytes.
const QString startpdf = QStringLiteral(
    "255044462D312E350D312030206F626A0D3C3C2F54797065202F436174616C6F67202F50616765732032203020523E3E"
    "0D656E646F626A0D322030206F626A0D3C3C2F436F756E7420312F547970652F50616765732F4B6964735B3320302052"
    "5D3E3E0D656E646F626A0D332030206F626A0D3C3C2F506172656E742032203020522F436F6E74656E7473205B5D2F4D"
    "65646961426F785B302E3020302E30203539352E3238203834312E38395D2F547970652F506167653E3E0D656E646F62"
    "6A0D787265660D3020340A303030303030303030302036353533352066200D3030303030303030303920303030303020"
    "6E200D30303030303030303536203030303030206E200D30303030303030313037203030303030206E200D747261696C"
    "65720D3C3C2F53697A652034202F526F6F742031203020523E3E0D7374617274787265660D3139340D2525454F46");
QString run_mode;
bool wait = false;
bool view_imposed = false;
QStringList openwindows;

QString pref_unit;
QStringList unit_array;
QList<pdf::PdfSysFont> sysfonts;
QStringList fonts;
QStringList font_types;
QString default_font;

// Entry i of a _val list is the record belonging to entry i of the _name list beside it, so both
// must change together.
QStringList default_group_name;
QStringList default_group_val;
QStringList default_plate_name;
QStringList default_plate_val;
QString default_sql_host;
QString default_sql_port;
QString default_sql_db;
QString default_sql_user;
QString default_sql_pass;

// Null until something assigns it; the cmyk_strip and page_rotate overloads that take no engine
// then do nothing.
std::shared_ptr<pdf::PdfEngine> pdfo;
QStringList files;

QString get_input_text;
QString var_text_template;
QString var_text_title;
QString user_input;
QString index_name;
QString cmyk;
QColor color_in_memory = QColor(0, 0, 0);
QString pdf_left;
QString pdf_top;
QString pdf_right;
QString pdf_bottom;

std::shared_ptr<QTextStream> script_file;
std::shared_ptr<QTextStream> script_file_out;
QString plate_desc_folder;

QStringList mf;
QStringList md;
QStringList d;

}  // namespace Module1
