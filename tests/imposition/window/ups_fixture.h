#pragma once

// The "IMPOSE FOLD && FUSE" window for the tests: a private home with the
// job description file and the colour list in it, fresh globals, sheet and
// plate sets as the Preferences window writes them, scripted dialogs, input
// PDFs and drags of files onto the action button.

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMimeData>
#include <QProgressBar>
#include <QPushButton>
#include <QUrl>

#include <gtest/gtest.h>

#include <functional>
#include <memory>

#include "controls/color_picker.h"
#include "controls/measure.h"
#include "imposition/window/ups.h"
#include "platform/pdf/pdf_engine.h"
#include "shared/dialogs.h"
#include "shared/module1.h"
#include "shared/open_document.h"
#include "support/qstring_print.h"
#include "support/test_support.h"

namespace upstest {

// A sheet set record as the Preferences window writes it: the "type" line,
// then each key with its value, lines ended by CR.
inline QString set_record(const QString& name, const QList<QPair<QString, QString>>& lines,
                          const QString& type = QStringLiteral("sheet"))
{
    QString r = name + QStringLiteral(":type:") + type;
    for (const auto& [key, value] : lines) r += u'\r' + name + u':' + key + u':' + value;
    return r;
}

// The scripted dialogs, with a probe run whenever a message is shown (the
// job's summary is shown while the job still runs).
class ProbedDialogs : public dialogs::ScriptedDialogs {
public:
    std::function<void(const QString&)> on_message;
    void message(const QString& text) override
    {
        if (on_message) on_message(text);
        ScriptedDialogs::message(text);
    }
};

class UpsTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        folder = home.path() + QStringLiteral("/jobs");
        QDir().mkpath(folder);
        QDir().mkpath(home.app_data());
        reset_globals();
        Module1::default_font = QStringLiteral("DejaVu Sans");
        Module1::plate_desc_folder = home.app_data() + QStringLiteral("/job_desc.txt");
        Module1::spot_folder = home.app_data() + QStringLiteral("/spot.txt");
        Module1::set_document_opener([this](const QString& f) { opened << f; });
    }
    void TearDown() override
    {
        window.reset();
        Module1::set_document_opener({});
        Module1::pdfo.reset();
        reset_globals();
    }
    static void reset_globals()
    {
        Module1::pref_unit = QStringLiteral("mm");
        Module1::run_mode.clear();
        Module1::wait = false;
        Module1::view_imposed = false;
        Module1::files.clear();
        Module1::openwindows.clear();
        Module1::default_group_name.clear();
        Module1::default_group_val.clear();
        Module1::default_plate_name.clear();
        Module1::default_plate_val.clear();
        Module1::plate_desc_folder.clear();
        Module1::spot_folder.clear();
    }

    ups& open()
    {
        window = std::make_unique<ups>();
        return *window;
    }
    void add_sheet_set(const QString& name, const QList<QPair<QString, QString>>& lines)
    {
        Module1::default_group_name << name;
        Module1::default_group_val << set_record(name, lines);
    }
    void add_plate_set(const QString& name, const QList<QPair<QString, QString>>& lines)
    {
        Module1::default_plate_name << name;
        Module1::default_plate_val << set_record(name, lines, QStringLiteral("plate"));
    }
    QString path(const QString& name) const { return folder + u'/' + name; }
    // An input PDF of A6 pages.
    QString input(const QString& name, int pages = 2)
    {
        const QString p = path(name);
        pdf::PdfEngine e;
        EXPECT_TRUE(e.CreateNewPDF(p));
        for (int i = 0; i < pages; ++i) {
            e.Append();
            e.SetPageWidth(297.64);
            e.SetPageHeight(419.53);
            e.SetFillColor(0, 0, 0, 1);
            e.Rectangle(40, 40, 100, 100, 3);
            e.EndPage();
        }
        EXPECT_TRUE(e.CloseFile());
        return p;
    }
    static QMimeData* file_drag(const QStringList& files)
    {
        auto* m = new QMimeData;
        QList<QUrl> urls;
        for (const QString& f : files) urls << QUrl::fromLocalFile(f);
        m->setUrls(urls);
        return m;
    }
    // Drags the files onto the action button: true when the button takes
    // the drag.
    bool drag_enter(const QStringList& files)
    {
        std::unique_ptr<QMimeData> m(file_drag(files));
        QDragEnterEvent e(QPoint(10, 10), Qt::CopyAction, m.get(), Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(window->action_button(), &e);
        return e.isAccepted();
    }
    void drag_leave()
    {
        QDragLeaveEvent e;
        QApplication::sendEvent(window->action_button(), &e);
    }
    void drop(const QStringList& files)
    {
        drag_enter(files);
        std::unique_ptr<QMimeData> m(file_drag(files));
        QDropEvent e(QPointF(10, 10), Qt::CopyAction, m.get(), Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(window->action_button(), &e);
    }

    testsupport::TempHome home;
    ProbedDialogs dialogs;
    QString folder;
    QStringList opened;
    std::unique_ptr<ups> window;
};

}  // namespace upstest
