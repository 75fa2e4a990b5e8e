#pragma once

// A fresh variable-data window on the offscreen platform, with scripted
// dialogs and the shared globals it reads put into a known state.

#include "variable_data/window/variable_data.h"

#include "shared/dialogs.h"
#include "shared/module1.h"
#include "support/test_support.h"

#include <QFile>
#include <QTextStream>
#include <gtest/gtest.h>
#include <memory>

class WindowTest : public ::testing::Test {
protected:
    void SetUp() override {
        Module1::run_mode.clear();
        Module1::files.clear();
        Module1::pref_unit = QStringLiteral("mm");
        Module1::fonts = {"Arial", "Courier", "Times"};
        Module1::font_types = {"Normal", "Bold"};
        Module1::default_font = QStringLiteral("Courier");
        Module1::default_group_name.clear();
        Module1::default_group_val.clear();
        Module1::script_file.reset();
        Module1::script_file_out.reset();
        variable_data::wait_flag() = false;
        dialogs = std::make_unique<dialogs::ScriptedDialogs>();
        window.reset(variable_data::create());
    }
    void TearDown() override {
        window.reset();
        dialogs.reset();
        Module1::script_file.reset();
        variable_data::wait_flag() = false;
        Module1::run_mode.clear();
        Module1::files.clear();
    }

    QString path(const QString& name) const { return home.file(name); }

    void write_text(const QString& file, const QString& text) {
        ASSERT_TRUE(testsupport::write_file(file, text.toUtf8()));
    }

    // Saves the design through the Save button into the named file and
    // returns the file's text.
    QString save(variable_data& w, const QString& name = QStringLiteral("job.txt")) {
        dialogs->answer_file(path(name));
        w.save_settings_Action();
        return QString::fromUtf8(testsupport::read_file(path(name)));
    }

    // Loads the file through the Load button.
    void load(variable_data& w, const QString& file) {
        dialogs->answer_file(file);
        w.load_settings_Action();
    }

    // A job file of the header and one item line.
    QString job_file(const QString& items, const QString& name = QStringLiteral("in.txt")) {
        const QString file = path(name);
        write_text(file, QStringLiteral("variable_data\n") + items + QLatin1Char('\n'));
        return file;
    }

    // The design as the writer sees it, for comparing whole windows.
    QString design(variable_data& w) {
        QString text;
        Module1::script_file_out = std::make_shared<QTextStream>(&text);
        w.write_script();
        Module1::script_file_out->flush();
        Module1::script_file_out.reset();
        return text;
    }

    void add_row(variable_data& w, const QStringList& cells) {
        const int r = w.add_field_row();
        for (int c = 0; c < cells.size(); ++c) w.set_cell(r, c, cells.at(c));
    }

    testsupport::TempHome home;
    std::unique_ptr<dialogs::ScriptedDialogs> dialogs;
    std::unique_ptr<variable_data> window;
};
