/*
 * Gives a test a Preferences window whose files lie in a temporary home and whose state is
 * Module1's process-wide variables. SetUp() points Module1 at that home and fills in units and
 * fonts, but opens nothing, so a test can write "defaults.txt" first and then call open(), which
 * reads it. The test then drives the controls and compares them with Module1 or with
 * defaults_bytes(). TearDown() empties what SetUp() filled, so nothing leaks into the next test.
 */
#pragma once

// A Preferences window over a private application-data folder, with the
// dialog seam scripted.

#include "controls/color_picker.h"
#include "controls/measure.h"
#include "controls/up_down_arrows.h"
#include "support/password_entry_lock.h"
#include "preferences/defaults.h"
#include "settings/mysql_password.h"
#include "shared/dialogs.h"
#include "shared/module1.h"

#include "support/test_support.h"

#include <QComboBox>
#include <QDir>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QTableWidget>
#include <gtest/gtest.h>

#include <memory>

inline QStringList list_rows(const QListWidget* list)
{
    QStringList out;
    for (int i = 0; i < list->count(); ++i)
        out << list->item(i)->text();
    return out;
}

class Prefs : public ::testing::Test {
protected:
    void SetUp() override
    {
        Module1::defaults_folder = home.app_data() + "/defaults.txt";
        Module1::spot_folder = home.app_data() + "/spot.txt";
        QDir().mkpath(home.app_data());
        Module1::pref_unit = "mm";
        Module1::unit_array = {"mm", "in", "cm", "pt"};
        Module1::fonts = {"Arial", "Courier", "Helvetica", "Times"};
        Module1::font_types = {"Normal", "Bold", "Italic", "BoldItalic"};
        Module1::default_font = "Helvetica";
        reset_globals();
        settings::reset_password_state();
    }
    void TearDown() override
    {
        // The window goes first, so that it never outlives the settings and sets it works on.
        window.reset();
        reset_globals();
        Module1::defaults_folder.clear();
        Module1::spot_folder.clear();
        Module1::pref_unit.clear();
        Module1::unit_array.clear();
        Module1::openwindows.clear();
        Module1::fonts.clear();
        Module1::font_types.clear();
        Module1::default_font.clear();
        settings::reset_password_state();
    }
    static void reset_globals()
    {
        Module1::default_group_name.clear();
        Module1::default_group_val.clear();
        Module1::default_plate_name.clear();
        Module1::default_plate_val.clear();
        Module1::default_sql_host.clear();
        Module1::default_sql_port.clear();
        Module1::default_sql_db.clear();
        Module1::default_sql_user.clear();
        Module1::default_sql_pass.clear();
    }

    defaults& open()
    {
        // The new window is built before the old one is destroyed. A reference from an earlier
        // open() dangles from here on.
        window = std::make_unique<defaults>();
        return *window;
    }

    // Fills the set fields and presses "Add/Update Setting".
    void add(const QString& name, const QString& plate_width = {}, const QString& sheet_width = "320.00",
             const QString& cut_color = "Black")
    {
        // Needs an earlier open(). The name is set first because changing it loads the matching
        // set, or a blank one, over the other fields. A plate width brings the fixed height 605
        // with it; without one both plate fields are emptied.
        defaults& w = *window;
        w.set_name()->setText(name);
        w.pl_wd()->setText(plate_width);
        w.pl_ht()->setText(plate_width.isEmpty() ? QString() : "605");
        w.sh_wd()->setText(sheet_width);
        w.sh_ht()->setText("475.00");
        w.prt_wd()->setText("315.00");
        w.prt_ht()->setText("450.00");
        w.bleed()->setText("0.00");
        w.bleed_length()->setText("1.00");
        w.bleed_offset()->setText("1.00");
        w.cut_color_picker()->set_color(cut_color);
        w.add_button()->click();
    }

    QByteArray defaults_bytes() const { return testsupport::read_file(Module1::defaults_folder); }

    // Saving writes the password entry of the credential store (an empty
    // password removes it), which test programs running at once share.
    PasswordEntryLock lock;
    testsupport::TempHome home;
    dialogs::ScriptedDialogs dialogs;
    std::unique_ptr<defaults> window;
};
