/*
 * Keeps three parallel lists, for names, values and inks, whose index is the row of the popup.
 * Event_Open rebuilds them together, so a row number is valid for each of them. color_value
 * answers from the lists or runs the CMYK dialog, and ink_value falls back on it when a row has no
 * ink of its own.
 */
#include "controls/color_picker.h"

#include "controls/cmyk_values.h"
#include "settings/colour_list.h"
#include "shared/module1.h"

#include <QSignalBlocker>

namespace {

struct BuiltIn {
    const char* name;
    const char* value;
};

// The built-in rows of color_picker; color_picker_light has the first ten.
constexpr BuiltIn built_in[] = {
    {"None", "None"},         {"Black", "0 0 0 1"},   {"White", "0 0 0 0"},
    {"Red", "0 1 1 0"},       {"Green", "1 0 1 0"},   {"Blue", "1 1 0 0"},
    {"Cyan", "1 0 0 0"},      {"Magenta", "0 1 0 0"}, {"Yellow", "0 0 1 0"},
    {"Custom", "0 0 0 0"},    {"Gradient", "Gradient"}, {"Random", "Random"},
};

}  // namespace

color_picker::color_picker(QWidget* parent) : color_picker(false, parent) {}

color_picker::color_picker(bool light, QWidget* parent) : QComboBox(parent), light_(light)
{
    Event_Open();
}

void color_picker::Event_Open()
{
    cname_.clear();
    cvalue_.clear();
    cink_.clear();
    const int rows = light_ ? 10 : 12;
    for (int i = 0; i < rows; ++i) {
        cname_.append(QString::fromLatin1(built_in[i].name));
        cvalue_.append(QString::fromLatin1(built_in[i].value));
        cink_.append(QString());
    }

    // The colour list; a file that cannot be read leaves the built-in rows.
    QStringList lines;
    if (settings::read_spot_lines(Module1::spot_folder, &lines)) {
        // The rows keep the order of the file: lines A and B end up as Gradient, A, B, Random.
        for (const QString& line : lines) {
            const settings::SpotLine spot = settings::split_spot_line(line);
            QString name, value, ink;
            if (spot.type == u"0") {
                name = spot.name;
                value = spot.value;
            } else {
                // A spot colour named Gold gets "S-Gold" as both name and value; its CMYK text
                // goes to the ink list.
                name = value = QStringLiteral("S-") + spot.name;
                ink = spot.value;
            }
            // Each goes just before the last built-in row.
            cname_.insert(cname_.size() - 1, name);
            cvalue_.insert(cvalue_.size() - 1, value);
            cink_.insert(cink_.size() - 1, ink);
        }
    }

    {
        // Listeners must not see half-built rows. Filling the popup selects a row by itself, so
        // the selection is taken back to -1 and choosing row 0 below is a change that is
        // signalled.
        const QSignalBlocker block(this);
        clear();
        addItems(cname_);
        setCurrentIndex(-1);
    }
    setCurrentIndex(0);
}

QString color_picker::color_value(qint64 row)
{
    if (row < 0 || row >= cname_.size() || row >= cvalue_.size())
        return QString();
    // The name decides, not the position, so a list colour called Custom also opens the dialog.
    if (cname_[row].compare(u"Custom", Qt::CaseInsensitive) != 0)
        return cvalue_[row];
    if (Module1::run_mode.compare(u"R", Qt::CaseInsensitive) == 0)
        return QString();
    cmyk_values::show_modal();
    return Module1::cmyk;
}

QString color_picker::ink_value(qint64 row)
{
    if (row >= 0 && row < cink_.size() && !cink_[row].isEmpty())
        return cink_[row];
    return color_value(row);
}

void color_picker::set_color(const QString& name)
{
    for (qsizetype i = 0; i < cname_.size(); ++i) {
        if (cname_[i].compare(name, Qt::CaseInsensitive) == 0) {
            setCurrentIndex(int(i));
            return;
        }
    }
    setCurrentIndex(-1);
}

color_picker_light::color_picker_light(QWidget* parent) : color_picker(true, parent) {}
