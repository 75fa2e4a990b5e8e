// The production run on the variable-data window: the action button, the job
// start and its settings snapshot, and the timer that follows the run and
// reports its result.

#include "variable_data/window/variable_data.h"

#include <QCloseEvent>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QFileInfo>
#include <QMimeData>
#include <QStandardPaths>

#include <cmath>

#include "platform/files/file_names.h"
#include "platform/pdf/pdf_engine.h"
#include "shared/dialogs.h"
#include "shared/module1.h"
#include "shared/units.h"
#include "variable_data/run/run_thread.h"

namespace {

double val(const QString& text) { return Module1::read_number(text); }

// Cuts a number towards zero, so 2.9 gives 2 and -2.9 gives -2. Infinity and NaN give 0, and
// values of 9.0e18 or more in size are held at that limit, because converting a double that does
// not fit in qint64 is undefined.
qint64 whole(double v)
{
    if (!std::isfinite(v)) return 0;
    if (std::fabs(v) >= 9.0e18) return v < 0 ? qint64(-9.0e18) : qint64(9.0e18);
    return static_cast<qint64>(std::trunc(v));
}

// Looks at the file name alone, so a dot in a folder name does not count, and takes what follows
// the last dot: "a.b.PDF" passes, "pdf" without a dot does not. The content of the file is not
// looked at.
bool is_pdf_name(const QString& file)
{
    const QString name = QFileInfo(file).fileName();
    const qsizetype dot = name.lastIndexOf(QLatin1Char('.'));
    return dot >= 0 && name.mid(dot + 1).compare(QLatin1String("pdf"), Qt::CaseInsensitive) == 0;
}

void set_caption(QPushButton* button, const QColor& colour)
{
    QPalette p = button->palette();
    p.setColor(QPalette::ButtonText, colour);
    button->setPalette(p);
}

}  // namespace

// Needs TabPanel1_ and action_button_ to exist already, since the new controls are placed on them.
void variable_data::build_run_controls() {
    QWidget* setting = TabPanel1_->widget(0);
    filter_ = make_field(setting, "filter");
    number_selected_ = make_check(setting, "number_selected", QStringLiteral("Number only selected pages"));
    save_number_ = make_check(setting, "save_number", QStringLiteral("Save Number"));
    ang_rad_ = make_field(setting, "ang_rad", QStringLiteral("0"));
    gradient_box_ = make_list(setting, "gradient_box", {"Color", "Loc"});
    progress_ = new QProgressBar(action_button_);
    progress_->setObjectName(QStringLiteral("progress"));
    progress_->setMaximum(100);
    progress_->setValue(0);
    // Drag and drop on the button is handled in eventFilter, which sees the button's events only
    // through this call.
    action_button_->installEventFilter(this);
    thread_timer_ = new window_timer(this, "thread_timer");
    thread_timer_->setSingleShot(false);
    thread_timer_->setInterval(1000);
    // The timer reaches the window only while the window exists.
    connect(thread_timer_, &QTimer::timeout, thread_timer_, [t = thread_timer_] {
        if (variable_data* w = t->Window()) w->thread_timer_Action();
    });
    connect(action_button_, &QPushButton::clicked, this, &variable_data::action_button_Action);
    // The timer runs from here on, before any run. Until one starts, job_status is empty and each
    // tick merely resets and hides the progress bar.
    thread_timer_->start();
}

// ---- Action button ---------------------------------------------------------

void variable_data::action_button_Action() {
    const QStringList chosen = dialogs::seam().open_files(
        QStringLiteral("Select Template PDF file"), QStringLiteral("PDF (*.pdf *.PDF)"),
        QStandardPaths::writableLocation(QStandardPaths::DesktopLocation));
    // A cancelled dialog leaves the earlier file list as it was; the list is replaced only once
    // something has been chosen.
    if (chosen.isEmpty()) return;
    Module1::files.clear();
    for (const QString& file : chosen) Module1::files.append(file);
    do_action();
}

// The caption goes back to black first, because Qt sends no DragLeave after a drop and the drag
// colour would otherwise stay. Only the first file is tested, as it is the one load_memory takes
// for the template. A refused drop returns before the file list is cleared.
void variable_data::action_button_DropObject(const QStringList& files) {
    set_caption(action_button_, QColor(0, 0, 0));
    if (files.isEmpty()) return;
    if (!is_pdf_name(files.first())) {
        dialogs::seam().message(QStringLiteral("Template is not a PDF file."));
        return;
    }
    Module1::files.clear();
    for (const QString& file : files) Module1::files.append(file);
    do_action();
}

// Green tells that the first file would be taken, red that it would be refused. The caption is the
// whole effect: eventFilter ignores the result.
bool variable_data::action_button_DragEnter(const QStringList& files) {
    if (!files.isEmpty())
        set_caption(action_button_, is_pdf_name(files.first()) ? QColor(0, 255, 0) : QColor(255, 0, 0));
    return false;
}

void variable_data::action_button_DragExit() { set_caption(action_button_, QColor(0, 0, 0)); }

QColor variable_data::action_caption_colour() const {
    return action_button_->palette().color(QPalette::ButtonText);
}

bool variable_data::eventFilter(QObject* watched, QEvent* event) {
    if (watched == action_button_) {
        switch (event->type()) {
        case QEvent::DragEnter: {
            auto* e = static_cast<QDragEnterEvent*>(event);
            action_button_DragEnter(files::local_files(e->mimeData()));
            // Accepted even when the caption turns red: without it Qt would deliver no Drop, and
            // the message about a wrong template could not appear.
            e->acceptProposedAction();
            return true;
        }
        case QEvent::DragLeave:
            action_button_DragExit();
            return true;
        case QEvent::Drop: {
            auto* e = static_cast<QDropEvent*>(event);
            e->acceptProposedAction();
            action_button_DropObject(files::local_files(e->mimeData()));
            return true;
        }
        default:
            break;
        }
    }
    return QDialog::eventFilter(watched, event);
}

// ---- Job start ---------------------------------------------------------------

void variable_data::do_action() {
    // A handler that is set takes the place of the whole run, checks included.
    if (do_action_handler) {
        do_action_handler();
        return;
    }
    // One run at a time: a second start would change the inputs of the run
    // in progress.
    if (run_active()) {
        dialogs::seam().message(QStringLiteral("A production run is already in progress."));
        return;
    }
    // 1. Orientation list against the grid.
    if (layout_->isChecked() && orientation_->rowCount() > 0 &&
        double(orientation_->rowCount()) != val(cols_->text()) * val(rows_->text())) {
        dialogs::seam().message(QStringLiteral("Imporper Orientation details"));
        return;
    }
    // 2. Quantity per file against the set.
    if (val(qty_per_file_->text()) > 0 && val(pg_set_->text()) > 0) {
        // The set size is columns x rows x pages per set. With 2 x 5 x 10 it is 100, so 250 per
        // file leaves 50 over and is refused, while 300 passes. The test of n against 0 guards the
        // remainder below: 1 x 1 x 0.5 is cut to 0.
        const qint64 n = whole(val(cols_->text()) * val(rows_->text()) * val(pg_set_->text()));
        if (n != 0 && whole(val(qty_per_file_->text())) % n > 0) {
            dialogs::seam().message(
                QStringLiteral("Quantity per file is not an exact multiple of Quantity per set."));
            return;
        }
    }
    // 3. Snapshot.
    load_memory();
    // 5. Cards the progress bar counts to.
    sides = whole(val(run_settings.m_pg_qty));
    // 6. A document open in the preview is closed and its navigation
    // disabled.
    preview_->close_document();
    // 7. Data check.
    if (!check_data()) return;
    // Copied after check_data, so the run gets the two values as they stand once that call is
    // over; load_memory has just put run_settings back to its defaults.
    run_settings.v_start = v_start;
    run_settings.v_end = v_end;
    // 8. Progress bar.
    progress_->setMaximum(static_cast<int>(std::clamp<qint64>(sides, 0, INT_MAX)));
    progress_->setValue(0);
    cv = 0;
    progress_->setVisible(true);
    // 9. Status.
    run_progress = std::make_shared<vd::run::RunProgress>();
    run_progress->status.store(static_cast<int>(vd::run::JobStatus::Start));
    // 10. Timer.
    thread_timer_->start();
    // 11. The production thread, with the inputs locked until it has
    // reported.
    set_run_inputs_enabled(false);
    create_variable_ = std::make_unique<vd::run::RunThread>(run_settings, run_progress);
    create_variable_->start(QThread::NormalPriority);
}

void variable_data::load_memory() {
    vd::run::RunSettings& s = run_settings;
    // Starting from defaults matters for the lists below, which are filled with push_back and
    // would otherwise grow with every run.
    s = vd::run::RunSettings{};
    // A box with nothing chosen gives an empty string, even if it is editable and holds text.
    auto popup = [](QComboBox* box) { return box->currentIndex() < 0 ? QString() : box->currentText(); };
    s.m_num_start = num_start_->text();
    s.m_digits = digits_->text();
    s.m_skip = skip_->text();
    s.m_of_pages = of_pages_->isChecked();
    s.m_prefix_text = prefix_text_->text();
    s.m_suffix_text = suffix_text_->text();
    s.m_number_selected = number_selected_->isChecked();
    s.m_save_number = save_number_->isChecked();
    s.m_use_as_template = use_as_template_->isChecked();
    s.m_place_template = place_template_->isChecked();
    s.m_pg_qty = pg_qty_->text();
    s.m_qty_per_file = qty_per_file_->text();
    s.m_qty_field_name = qty_field_name_->text();
    s.m_multiples = multiples_->text();
    s.m_start = popup(start_);
    s.m_colrow = popup(colrow_);
    s.m_reverse = reverse_->isChecked();
    s.m_pg_no = pg_no_->text();
    s.m_filter = filter_->text();
    s.m_ang_rad = ang_rad_->text();
    s.m_layout = layout_->isChecked();
    s.m_sheetx = sheetx_->text();
    s.m_sheety = sheety_->text();
    s.m_printx = printx_->text();
    s.m_printy = printy_->text();
    s.m_cols = cols_->text();
    s.m_rows = rows_->text();
    s.m_cardx = cardx_->text();
    s.m_cardy = cardy_->text();
    s.m_gutterx = gutterx_->text();
    s.m_guttery = guttery_->text();
    s.m_marginl = marginl_->text();
    s.m_marginb = marginb_->text();
    s.m_cut_stack = cut_stack_->isChecked();
    s.m_pg_set = pg_set_->text();
    s.m_bleed = bleed_->text();
    s.m_reg_mark = popup(reg_mark_);
    s.m_rm_width = rm_width_->text();
    s.m_rm_height = rm_height_->text();
    s.m_rm_offset = rm_offset_->text();
    s.m_rm_align = popup(rm_align_);
    s.m_rm_stroke = val(rm_stroke_->text());
    s.m_var_start = var_start_->text();
    s.m_var_end = var_end_->text();
    s.m_ignore_linebreak = ignore_linebreak_->isChecked();
    s.m_missing_glyph = missing_glyph_->text();

    // Field table, twelve cells a row.
    m_var.clear();
    for (int r = 0; r < variable_box_->rowCount(); ++r) {
        QStringList cells;
        for (int c = 0; c < 12; ++c) cells << cell(r, c);
        m_var.append(cells);
        s.m_var.push_back(cells);
    }
    // The index of the last row rather than a count: 3 rows give 2, an empty table gives -1.
    v_count = variable_box_->rowCount() - 1;
    // Gradient stops.
    for (int r = 0; r < gradient_box_->rowCount(); ++r) {
        const QTableWidgetItem* a = gradient_box_->item(r, 0);
        const QTableWidgetItem* b = gradient_box_->item(r, 1);
        s.m_gbox.push_back({a ? a->text() : QString(), b ? b->text() : QString()});
    }
    // Constants: a later row of the same name wins.
    konstant.clear();
    for (int r = 0; r < konstants_->rowCount(); ++r) {
        const QTableWidgetItem* a = konstants_->item(r, 0);
        const QTableWidgetItem* b = konstants_->item(r, 1);
        const QString name = a ? a->text() : QString();
        const QString value = b ? b->text() : QString();
        // Names are compared without regard to case, so after rows "Size" and "SIZE" only the
        // second is left. erase already returns the next entry, which is why the iterator is
        // advanced only in the other branch.
        for (auto it = konstant.begin(); it != konstant.end();) {
            if (it.key().compare(name, Qt::CaseInsensitive) == 0) it = konstant.erase(it);
            else ++it;
        }
        konstant.insert(name, value);
        s.konstant.set(name, value);
    }
    // Orientation of each sheet position.
    if (layout_->isChecked() && orientation_->rowCount() > 0) {
        for (int r = 0; r < orientation_->rowCount(); ++r) {
            // The value is taken from the second column; a cell without an item is read as empty
            // text.
            const QTableWidgetItem* a = orientation_->item(r, 1);
            s.m_orient.push_back(whole(val(a ? a->text() : QString())));
        }
    } else if (layout_->isChecked()) {
        // With the layout on but no orientation listed, each position gets 0: 4 rows by 3 columns
        // add 12 zeros. The limit of 1000000 keeps a huge entry from filling memory.
        const double positions = val(rows_->text()) * val(cols_->text());
        for (qint64 m = 1; double(m) <= positions && m <= 1000000; ++m) s.m_orient.push_back(0);
    } else {
        s.m_orient.push_back(0);
    }
    m_var_start = s.m_var_start;
    m_var_end = s.m_var_end;

    // The run's own copy of its inputs.
    s.template_pdf = Module1::files.value(0);
    s.filedata = filedata;
    s.head = head;
    s.data_file = data_file;
    s.pref_unit = Module1::pref_unit;
    s.spot_file = QFileInfo::exists(Module1::spot_folder) ? Module1::spot_folder : QString();
}

// ---- Progress and result ------------------------------------------------------

QString variable_data::job_status() const {
    if (!run_progress) return {};
    switch (run_progress->job_status()) {
    case vd::run::JobStatus::Start: return QStringLiteral("START");
    case vd::run::JobStatus::Error: return QStringLiteral("ERROR");
    case vd::run::JobStatus::End: return QStringLiteral("END");
    default: return {};
    }
}

// From the start until the timer has reported the result (or the run was
// stopped): a finished run whose result is not yet shown still counts.
bool variable_data::run_active() const { return create_variable_ != nullptr; }

// Returns true when there is no run or the thread has ended in time, false when the time ran out.
// -1 waits without limit. The run stays registered either way, so run_active does not change here.
bool variable_data::wait_for_run(int milliseconds) {
    return !create_variable_ || create_variable_->wait(QDeadlineTimer(milliseconds));
}

void variable_data::reset_progress() {
    cv = 0;
    progress_->setValue(0);
    progress_->setVisible(false);
}

void variable_data::set_run_inputs_enabled(bool enabled) {
    TabPanel1_->setEnabled(enabled);
    script_button_->setEnabled(enabled);
}

// Runs once per tick, and also directly from closeEvent. While the status is START it only moves
// the bar and returns; ERROR or END is reported once and the run is taken down.
void variable_data::thread_timer_Action() {
    const QString status = job_status();
    if (status == QLatin1String("START")) {
        cv = run_progress->cv.load();
        const qint64 known = run_progress->sides.load();
        // The thread's own count replaces the estimate taken from the quantity field: with a
        // maximum of 100 and 250 reported, the bar now counts to 250.
        if (known > 0 && known != progress_->maximum())
            progress_->setMaximum(static_cast<int>(std::min<qint64>(known, INT_MAX)));
        // QProgressBar ignores a value outside its range, so a count of 260 against 250 is held at
        // 250 instead of leaving the bar where it was.
        progress_->setValue(static_cast<int>(std::clamp<qint64>(cv, 0, progress_->maximum())));
        return;
    }
    if (status == QLatin1String("ERROR") || status == QLatin1String("END")) {
        // The thread has set its status as its last step; its files are closed.
        wait_for_run(-1);
        // Stopped before the message, so that ticks do not go on while it is up; do_action starts
        // the timer again for the next run.
        thread_timer_->stop();
        QString report;
        if (status == QLatin1String("ERROR")) {
            report = run_progress->message();
        } else {
            cv = run_progress->cv.load();
            progress_->setValue(static_cast<int>(std::clamp<qint64>(cv, 0, progress_->maximum())));
            const qint64 errors = run_progress->error_count.load();
            const QString out = QFileInfo(run_progress->pdf_out()).fileName();
            if (errors != 0) {
                report = out + QStringLiteral(" created with ") + QString::number(errors) +
                         QStringLiteral(" errors. Please check ") + QFileInfo(run_progress->fe()).fileName() +
                         QStringLiteral(" for details.");
            } else {
                // With no errors counted, the error file has nothing to tell and is removed. Its
                // name comes from run_progress, so this and the report text must be done before
                // the reset below.
                QFile::remove(run_progress->fe());
                report = out + QStringLiteral(" created.");
            }
        }
        // The run is over before the message shows, so that nothing of it is
        // left to touch should the window close while the message is up.
        run_progress.reset();
        create_variable_.reset();
        set_run_inputs_enabled(true);
        // Turns null if the window is deleted while the message is up; the progress bar would then
        // be gone too, and reset_progress must not run.
        const QPointer<variable_data> self(this);
        dialogs::seam().message(report);
        if (!self) return;
    }
    reset_progress();
}

// ---- Stopping -------------------------------------------------------------------

void variable_data::stop_run() {
    if (!create_variable_) return;
    if (run_progress) run_progress->stop_requested = true;
    // The flag only asks; the thread ends in its own time, and destroying a QThread that is still
    // running would bring the program down. The wait therefore comes before both resets.
    create_variable_->wait();
    create_variable_.reset();
    run_progress.reset();
    if (thread_timer_) thread_timer_->stop();
    if (progress_) reset_progress();
    if (TabPanel1_) set_run_inputs_enabled(true);
}

void variable_data::closeEvent(QCloseEvent* event) {
    // A replayed job closes the window right after starting its run: the run
    // is finished and reported first. Otherwise the run stops at the next
    // card and its files are closed before the window goes.
    if (run_active() && Module1::run_mode.compare(QLatin1String("r"), Qt::CaseInsensitive) == 0) {
        // The wait makes the status final, so the direct call below can report at once without a
        // timer tick. It also clears create_variable_, and stop_run then finds nothing to stop.
        wait_for_run(-1);
        thread_timer_Action();
    }
    stop_run();
    QDialog::closeEvent(event);
    if (event->isAccepted()) closed();
}

void variable_data::reject() {
    // Escape closes the window as its close box does.
    stop_run();
    QDialog::reject();
    closed();
}
