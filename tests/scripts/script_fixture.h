#pragma once

// The base of the tool script tests: a private home, fresh globals, the
// program's launch table, scripted dialogs, a recording folder and a replay
// folder, and helpers that record a run, replay a script until it ends, and
// compare two PDFs by their pages, boxes and rendering.

#include <QAbstractButton>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTextStream>
#include <QTimer>
#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <memory>
#include <string>

#include "platform/pdf/pdf_engine.h"
#include "scripts/driver.h"
#include "scripts/script_line.h"
#include "services/tool_table.h"
#include "shared/dialogs.h"
#include "shared/module1.h"
#include "shared/open_document.h"
#include "support/fixture_pdfs.h"
#include "support/qstring_print.h"
#include "support/test_support.h"

namespace app {
void install_tool_windows();  // tool_windows.cpp
}

namespace scriptstest {

class ScriptTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(QDir().mkpath(rec()));
        ASSERT_TRUE(QDir().mkpath(rep()));
        ASSERT_TRUE(QDir().mkpath(home.app_data()));
        reset_globals();
        Module1::pdfo = std::make_shared<pdf::PdfEngine>();
        Module1::default_font = QStringLiteral("DejaVu Sans");
        Module1::plate_desc_folder = home.app_data() + QStringLiteral("/job_desc.txt");
        Module1::spot_folder = home.app_data() + QStringLiteral("/spot.txt");
        Module1::set_document_opener([this](const QString& f) { opened << f; });
        app::clear_tool_windows();
        app::install_tool_windows();
    }
    void TearDown() override {
        player.reset();
        // Windows left open by a test go, with their deletion.
        for (const app::Tool& t : app::tools())
            if (t.window)
                if (QWidget* w = t.window(false)) w->close();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        app::clear_tool_windows();
        Module1::set_document_opener({});
        reset_globals();
        Module1::pdfo.reset();
    }
    static void reset_globals() {
        Module1::pref_unit = QStringLiteral("mm");
        Module1::run_mode.clear();
        Module1::wait = false;
        Module1::view_imposed = false;
        Module1::files.clear();
        Module1::openwindows.clear();
        Module1::script_file.reset();
        Module1::script_file_out.reset();
        Module1::script_key.clear();
        Module1::script_var.clear();
        Module1::default_group_name.clear();
        Module1::default_group_val.clear();
        Module1::default_plate_name.clear();
        Module1::default_plate_val.clear();
    }

    // The recording folder, where the recorded run's input and output lie,
    // and the replay folder, where the replay works on a fresh copy.
    QString rec(const QString& name = {}) const { return home.file(QStringLiteral("rec/") + name); }
    QString rep(const QString& name = {}) const { return home.file(QStringLiteral("rep/") + name); }
    QString script() const { return home.file(QStringLiteral("job.sts")); }

    // A copy of a file in the replay folder.
    QString copy_to_replay(const QString& file) const {
        const QString to = rep(QFileInfo(file).fileName());
        QFile::remove(to);
        EXPECT_TRUE(QFile::copy(file, to));
        return to;
    }

    // Opens a tool as its main-menu button does: its name on the open-window
    // list, then its window, shown.
    template <class W>
    W& open_tool(int index) {
        const app::Tool* tool = app::tool_by_index(index);
        EXPECT_TRUE(tool && tool->window);
        Module1::openwindows.append(tool->name);
        auto* w = qobject_cast<W*>(tool->window(true));
        EXPECT_NE(w, nullptr);
        w->show();
        return *w;
    }
    // Closes a window as its close button does, and lets it go.
    static void close_window(QWidget* w) {
        w->close();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }

    // Records the run into the script file: the recording starts, `run`
    // runs, the recording stops. The script's lines.
    QStringList record(const std::function<void()>& run) {
        scripts::Recorder recorder;
        QString error;
        EXPECT_TRUE(recorder.start(script(), &error)) << error.toStdString();
        run();
        EXPECT_TRUE(recorder.stop(&error)) << error.toStdString();
        EXPECT_TRUE(Module1::run_mode.isEmpty());
        return script_lines();
    }
    QStringList script_lines() const {
        QString text = QString::fromUtf8(testsupport::read_file(script()));
        if (text.endsWith(u'\n')) text.chop(1);
        return text.isEmpty() ? QStringList() : text.split(u'\n');
    }
    void write_script(const QStringList& lines) const {
        ASSERT_TRUE(testsupport::write_file(script(), (lines.join(u'\n') + u'\n').toUtf8()));
    }

    // The step a window writes as it stands.
    template <class W>
    static QStringList step_of(W& w) {
        QByteArray bytes;
        const std::shared_ptr<QTextStream> recording = Module1::script_file_out;
        Module1::script_file_out = std::make_shared<QTextStream>(&bytes, QIODevice::WriteOnly);
        w.write_script();
        Module1::script_file_out = recording;
        QString text = QString::fromUtf8(bytes);
        if (text.endsWith(u'\n')) text.chop(1);
        return text.split(u'\n');
    }
    // A window opened afresh in the replay mode on this tool script line
    // (and then left in the interactive mode, so that it does not run).
    template <class W>
    static std::unique_ptr<W> replayed(const QString& line) {
        Module1::run_mode = QStringLiteral("r");
        Module1::script_file = std::make_shared<QTextStream>(line.toUtf8());
        auto w = std::make_unique<W>();
        Module1::script_file.reset();
        Module1::run_mode.clear();
        return w;
    }

    // Starts the replay of the script on the inputs.
    scripts::Player& start_replay(const QStringList& inputs) {
        player = std::make_unique<scripts::Player>();
        QString error;
        EXPECT_TRUE(player->start(script(), inputs, &error)) << error.toStdString();
        return *player;
    }
    // Replays the script on the inputs until it ends; false when it did not
    // end within the time.
    bool replay(const QStringList& inputs, int ms = 10000) {
        start_replay(inputs);
        return wait_for([this] { return !player->playing(); }, ms);
    }

    // Replays the script on the inputs with the pause flag set: the first
    // step's window once it waits for the operator (its action button reads
    // "RESUME"); nullptr when it does not.
    template <class W>
    W* paused_replay(const QStringList& inputs) {
        Module1::wait = true;
        start_replay(inputs);
        W* w = nullptr;
        const bool paused = wait_for([&] {
            w = qobject_cast<W*>(player->window());
            return w && w->action_button()->text() == QLatin1String("RESUME");
        });
        return paused ? w : nullptr;
    }
    // The operator presses the waiting window's action button; true when the
    // replay then ends.
    template <class W>
    bool resume(W& w) {
        w.action_button()->click();
        return wait_for([this] { return !player->playing(); });
    }

    // Lets events run until the condition holds; false when it did not
    // within the time.
    static bool wait_for(const std::function<bool()>& condition, int ms = 10000) {
        QElapsedTimer t;
        t.start();
        while (!condition()) {
            if (t.elapsed() > ms) return false;
            QEventLoop loop;
            QTimer::singleShot(10, &loop, &QEventLoop::quit);
            loop.exec();
        }
        return true;
    }
    // Lets the window's timer and queued events run for about ms.
    static void settle(int ms) {
        QEventLoop loop;
        QTimer::singleShot(ms, &loop, &QEventLoop::quit);
        loop.exec();
    }

    // What the operator sees of a window's controls beyond their settings:
    // for every named control, whether it is enabled and shown, and the
    // caption of labels and buttons. The action button, the file name and
    // the progress bar, which show the job, are left out.
    static std::map<std::string, std::string> looks(const QWidget& w) {
        std::map<std::string, std::string> out;
        for (QWidget* c : w.findChildren<QWidget*>()) {
            const QString name = c->objectName();
            if (name.isEmpty() || name == QLatin1String("action_button") || name == QLatin1String("pdf_file") ||
                name == QLatin1String("progress") || name.startsWith(QLatin1String("qt_")))
                continue;
            std::string look = c->isEnabled() ? "enabled" : "disabled";
            look += c->isHidden() ? " hidden" : " shown";
            if (auto* l = qobject_cast<QLabel*>(c)) look += " \"" + l->text().toStdString() + '"';
            if (auto* b = qobject_cast<QAbstractButton*>(c)) look += " \"" + b->text().toStdString() + '"';
            std::string key = name.toStdString();
            const QVariant index = c->property("Index").isValid() ? c->property("Index") : c->property("index");
            if (index.isValid()) key += '(' + index.toString().toStdString() + ')';
            out[key] = look;
        }
        return out;
    }

    // Two PDFs with the same pages: the same count, boxes and rotation on
    // every page, and the same picture of every page.
    static void expect_same_pdf(const QString& a, const QString& b) {
        ASSERT_TRUE(QFileInfo::exists(a)) << a.toStdString();
        ASSERT_TRUE(QFileInfo::exists(b)) << b.toStdString();
        EXPECT_TRUE(testsupport::qpdf_check(b));
        const int pages = testsupport::page_count(a);
        ASSERT_GT(pages, 0);
        ASSERT_EQ(testsupport::page_count(b), pages);
        for (int p = 1; p <= pages; ++p) {
            SCOPED_TRACE(p);
            const testsupport::PageBoxes x = testsupport::page_boxes(a, p), y = testsupport::page_boxes(b, p);
            EXPECT_EQ(x.media, y.media);
            EXPECT_EQ(x.crop, y.crop);
            EXPECT_EQ(x.rotate, y.rotate);
            EXPECT_EQ(testsupport::page_text(a, p), testsupport::page_text(b, p));
            EXPECT_EQ(testsupport::differing_pixels(testsupport::render_page(a, p, 36), testsupport::render_page(b, p, 36)),
                      0);
        }
    }

    testsupport::TempHome home;
    dialogs::ScriptedDialogs dialogs;
    std::unique_ptr<scripts::Player> player;
    QStringList opened;
};

}  // namespace scriptstest
