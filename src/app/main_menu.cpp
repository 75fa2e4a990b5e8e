#include "app/main_menu.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QCloseEvent>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLabel>
#include <QLayout>
#include <QMenuBar>
#include <QMouseEvent>
#include <QPointer>
#include <QPushButton>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QTabWidget>
#include <exception>

#include "app/menu_bar.h"
#include "platform/files/safe_file.h"
#include "platform/pdf/pdf_engine.h"
#include "services/app_object.h"
#include "services/tool_table.h"
#include "shared/dialogs.h"
#include "shared/helpers.h"
#include "shared/module1.h"
#include "shared/page_list.h"
#include "shared/scan_defaults.h"
#include "shared/units.h"

namespace app {

namespace {

// Lets the other cooperative work run without taking user input, so that a
// second click cannot start anything while a step of ours is in progress.
void yield() { QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents); }

int index_of_unit(const QString& unit) {
    for (int i = 0; i < Module1::unit_array.size(); ++i)
        if (Module1::unit_array[i].compare(unit, Qt::CaseInsensitive) == 0) return i;
    return -1;
}

bool is_open(const QString& name) { return Module1::openwindows.contains(name, Qt::CaseInsensitive); }

}  // namespace

QString app_data_folder(const QString& product_name) {
    return QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation) + u'/' + product_name;
}

MainThread::MainThread(main_menu* window) : QThread(window), window_(window) {}

void MainThread::run() { window_->Thread1_Run(); }

// ---- Construction ---------------------------------------------------------

main_menu::main_menu(QWidget* parent) : QMainWindow(parent) {
    setObjectName(QStringLiteral("main_menu"));
    // The menu bar first, then the window's own properties.
    setMenuBar(MenuBar1());
    setWindowTitle(QStringLiteral("Kelvory Utilities"));
    setWindowFlags(Qt::Window | Qt::WindowTitleHint | Qt::WindowCloseButtonHint |
                   Qt::WindowMinimizeButtonHint | Qt::CustomizeWindowHint);
    content_ = new QWidget(this);
    content_->setObjectName(QStringLiteral("content"));
    content_->setFixedSize(900, 600);
    setCentralWidget(content_);
    create_controls();
    // Fixed size: the content area and the menu bar, nothing resizes.
    layout()->setSizeConstraint(QLayout::SetFixedSize);
    thread1_ = new MainThread(this);
    thread1_->setObjectName(QStringLiteral("Thread1"));
}

main_menu::~main_menu() {
    if (thread1_ && thread1_->isRunning()) thread1_->wait();
}

QPushButton* main_menu::make_tool_button(int index) {
    const Tool* tool = tool_by_index(index);
    auto* b = new QPushButton(tool->caption, content_);
    b->setObjectName(QStringLiteral("menu"));
    b->setProperty("index", index);
    b->setGeometry(tool->geometry);
    b->setFocusPolicy(Qt::NoFocus);
    b->setAutoDefault(false);
    b->setDefault(false);
    b->setCheckable(false);
    connect(b, &QPushButton::clicked, this, [this, index] { menu_Action(index); });
    menu_.insert(index, b);
    return b;
}

void main_menu::create_controls() {
    // The controls in their creation (and stacking) order. Every position is
    // in the content area, also for the controls that lie on the tab panel.
    menu_panel_ = new QTabWidget(content_);
    menu_panel_->setObjectName(QStringLiteral("menu_panel"));
    menu_panel_->setGeometry(50, 46, 800, 508);
    menu_panel_->addTab(new QWidget(menu_panel_), QStringLiteral("Kelvory Utilities"));
    menu_panel_->setCurrentIndex(0);
    menu_panel_->setFocusPolicy(Qt::NoFocus);

    for (int index : {102, 115, 114, 106, 101}) make_tool_button(index);

    canvas1_ = new QLabel(content_);
    canvas1_->setObjectName(QStringLiteral("Canvas1"));
    canvas1_->setGeometry(425, 85, 50, 50);
    canvas1_->setAttribute(Qt::WA_TranslucentBackground);
    canvas1_->setScaledContents(true);
    canvas1_->setFocusPolicy(Qt::NoFocus);

    for (int index : {121, 123, 127, 128}) make_tool_button(index);

    unit_menu_ = new QComboBox(content_);
    unit_menu_->setObjectName(QStringLiteral("unit_menu"));
    unit_menu_->setGeometry(125, 106, 61, 20);
    unit_menu_->addItems({QStringLiteral("mm"), QStringLiteral("in"), QStringLiteral("cm")});
    unit_menu_->setCurrentIndex(0);
    connect(unit_menu_, &QComboBox::currentIndexChanged, this, [this] { unit_menu_Change(); });

    label1_ = new QLabel(QStringLiteral("Units"), content_);
    label1_->setObjectName(QStringLiteral("Label1"));
    label1_->setGeometry(79, 106, 39, 20);
    label1_->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    label1_->setTextInteractionFlags(Qt::NoTextInteraction);

    view_imposed_pdf_ = new QCheckBox(QStringLiteral("View Imposed PDF"), content_);
    view_imposed_pdf_->setObjectName(QStringLiteral("view_imposed_pdf"));
    view_imposed_pdf_->setGeometry(199, 107, 147, 20);
    view_imposed_pdf_->setChecked(false);
    connect(view_imposed_pdf_, &QCheckBox::toggled, this, [this] { view_imposed_pdf_Action(); });

    ignore_bookmarks_ = new QCheckBox(QStringLiteral("Ignore Bookmarks"), content_);
    ignore_bookmarks_->setObjectName(QStringLiteral("ignore_bookmarks"));
    ignore_bookmarks_->setGeometry(199, 84, 147, 20);
    ignore_bookmarks_->setChecked(false);
    connect(ignore_bookmarks_, &QCheckBox::toggled, this, [this] { ignore_bookmarks_Action(); });

    for (int index : {129, 130, 131, 107, 132}) make_tool_button(index);

    build_date_ = new QLabel(content_);
    build_date_->setObjectName(QStringLiteral("build_date"));
    build_date_->setGeometry(759, 566, 84, 20);
    build_date_->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    {
        QPalette p = build_date_->palette();
        p.setColor(QPalette::WindowText, QColor(118, 121, 120));
        build_date_->setPalette(p);
    }
    build_date_->installEventFilter(this);

    push_button1_ = new QPushButton(QStringLiteral("QUIT"), content_);
    push_button1_->setObjectName(QStringLiteral("PushButton1"));
    push_button1_->setGeometry(748, 22, 100, 28);
    {
        QFont f = push_button1_->font();
        f.setBold(true);
        push_button1_->setFont(f);
    }
    push_button1_->setAutoDefault(false);
    push_button1_->setDefault(false);
    connect(push_button1_, &QPushButton::clicked, this, [this] { PushButton1_Action(); });

    copyright_label_ = new QLabel(content_);
    copyright_label_->setObjectName(QStringLiteral("copyright_label"));
    copyright_label_->setGeometry(705, 560, 141, 20);
    copyright_label_->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    copyright_label_->setTextInteractionFlags(Qt::NoTextInteraction);
}

bool main_menu::eventFilter(QObject* watched, QEvent* event) {
    if (watched == build_date_ && event->type() == QEvent::MouseButtonPress) {
        auto* m = static_cast<QMouseEvent*>(event);
        return build_date_MouseDown(build_date_, m->position().toPoint().x(), m->position().toPoint().y());
    }
    return QMainWindow::eventFilter(watched, event);
}

// ---- Menu item accessors ----------------------------------------------------

QAction* main_menu::EditMenu() const { return menu_item(menuBar(), QStringLiteral("EditMenu")); }
QAction* main_menu::EditSelectAll() const { return menu_item(menuBar(), QStringLiteral("EditSelectAll")); }
QAction* main_menu::UntitledMenu0() const { return menu_item(menuBar(), QStringLiteral("UntitledMenu0")); }
QAction* main_menu::EditClear() const { return menu_item(menuBar(), QStringLiteral("EditClear")); }
QAction* main_menu::EditPaste() const { return menu_item(menuBar(), QStringLiteral("EditPaste")); }
QAction* main_menu::EditCopy() const { return menu_item(menuBar(), QStringLiteral("EditCopy")); }
QAction* main_menu::EditCut() const { return menu_item(menuBar(), QStringLiteral("EditCut")); }
QAction* main_menu::UntitledMenu1() const { return menu_item(menuBar(), QStringLiteral("UntitledMenu1")); }
QAction* main_menu::EditUndo() const { return menu_item(menuBar(), QStringLiteral("EditUndo")); }

// ---- Opening ----------------------------------------------------------------

bool main_menu::Event_Open() {
    // 1. Notice.
    copyright_label_->setText(copyright_notice());

    // 2. Name and version.
    const VersionData& v = version_data();
    Module1::build_type = QStringLiteral(" - 64 Bit");
    Module1::actual_product_name = QStringLiteral("Kelvory").trimmed();
    Module1::actual_product_version =
        QString::number(v.major) + u'.' + QString::number(v.minor) + u'.' + QString::number(v.bug);

    // 3. Title, and the tab's caption.
    const QString middle = v.stage == stage_final ? QStringLiteral(" Utilities - Version : ")
                                                  : QStringLiteral(" Utilities - Beta Version : ");
    setWindowTitle(Module1::actual_product_name + middle + Module1::actual_product_version +
                   Module1::build_type);
    menu_panel_->setTabText(0, windowTitle());

    // 4. Application-data folder.
    const QString folder = app_data_folder(Module1::actual_product_name);
    if (!QFileInfo(folder).isDir()) QDir().mkpath(folder);
    if (!QFileInfo(folder).isDir()) {
        dialogs::seam().message(QStringLiteral("Unable to install application."));
        QGuiApplication::setQuitOnLastWindowClosed(true);
        close();
        return false;
    }

    // 5. Paths.
    Module1::defaults_folder = folder + QStringLiteral("/defaults.txt");
    Module1::pref_folder = folder + QStringLiteral("/pref.txt");
    Module1::spot_folder = folder + QStringLiteral("/spot.txt");
    start_pdf_folder = folder + QStringLiteral("/start_pdfo.pdf");
    // The job description file that the imposition and single-copy windows
    // share.
    Module1::plate_desc_folder = folder + QStringLiteral("/job_desc.txt");

    // 6. Start PDF, when missing. Written whole or not at all.
    if (!QFileInfo::exists(start_pdf_folder))
        files::write_file_safely(start_pdf_folder, QByteArray::fromHex(Module1::startpdf.toLatin1()));

    // 7. Open windows.
    Module1::openwindows.clear();

    // 8. Defaults: afterwards default_font is empty unless "defaults.txt"
    // names a default font.
    Module1::default_font.clear();
    Module1::scan_defaults();

    // 9. Preferences.
    read_pref(Module1::pref_folder);

    // 10. Units.
    fill_units();

    // 11. Logo.
    do_variant();

    // 12. Run mode.
    Module1::run_mode.clear();

    // 13. Shared PDF object, then the font list read from it. The thread must
    // have stored the object before the list is read, so wait for it.
    thread1_->start(QThread::NormalPriority);
    thread1_->wait();
    read_fonts();
    return true;
}

void main_menu::read_pref(const QString& path) {
    // Every key the file can set starts from its default, whether or not
    // the file exists or names it: the unit "mm", the view option off and
    // "Ignore Bookmarks" unchecked.
    Module1::pref_unit = QStringLiteral("mm");
    Module1::view_imposed = false;
    ignore_bookmarks_->setChecked(false);
    QFile f(path);
    if (!QFileInfo::exists(path) || !f.open(QIODevice::ReadOnly)) return;
    // Only the first line counts.
    const QByteArray bytes = f.readAll();
    f.close();
    QString line = QString::fromUtf8(bytes);
    const qsizetype end = line.indexOf(QRegularExpression(QStringLiteral("[\r\n]")));
    if (end >= 0) line.truncate(end);
    if (line.isEmpty()) return;

    for (const QString& item : line.split(u'|')) {
        const QStringList parts = item.split(u'~');
        const QString key = parts.value(0);
        const QString value = parts.size() > 1 ? parts[1] : QString();
        if (key.compare(QLatin1String("ignore_bookmarks"), Qt::CaseInsensitive) == 0) {
            ignore_bookmarks_->setChecked(Module1::true_false(value));
            ignore_bookmarks_->update();
        } else if (key.compare(QLatin1String("view_imposed"), Qt::CaseInsensitive) == 0) {
            Module1::view_imposed = Module1::true_false(value);
        } else if (key.compare(QLatin1String("pref_unit"), Qt::CaseInsensitive) == 0) {
            // A unit that is none of the four would make every length empty
            // or 0: such a value keeps the unit in force.
            if (!value.isEmpty() && Module1::is_unit_name(value)) Module1::pref_unit = value;
        }
        yield();
    }
}

void main_menu::fill_units() {
    Module1::unit_array = {QStringLiteral("mm"), QStringLiteral("in"), QStringLiteral("cm"),
                           QStringLiteral("pt")};
    {
        // Rebuilding the rows selects nothing and changes no setting.
        QSignalBlocker block(unit_menu_);
        unit_menu_->clear();
        for (const QString& u : Module1::unit_array) {
            unit_menu_->addItem(u);
            yield();
        }
        unit_menu_->setCurrentIndex(-1);
    }
    // Selecting the preferred unit runs the change handler, which takes over
    // the row's letter case.
    unit_menu_->setCurrentIndex(index_of_unit(Module1::pref_unit));

    // The check box shows the view option in force.
    QSignalBlocker block(view_imposed_pdf_);
    view_imposed_pdf_->setChecked(Module1::view_imposed);
}

void main_menu::do_variant() {
    const QPixmap logo = KelvorySmall();
    canvas1_->setPixmap(logo);
}

void main_menu::Thread1_Run() {
    Module1::pdfo = std::make_shared<pdf::PdfEngine>();
    // A start PDF that is missing or damaged is not reported; the shared
    // object stays in use without that import file.
    (void)Module1::pdfo->OpenImportFile(start_pdf_folder, 0, QString());
}

QStringList font_families(const QList<pdf::PdfSysFont>& sysfonts) {
    QStringList families;
    for (const pdf::PdfSysFont& f : sysfonts) {
        const QString& family = f.FamilyName;
        if (!family.isEmpty() && !family.startsWith(u'.') && !families.contains(family, Qt::CaseInsensitive))
            families << family;
        yield();
    }
    return families;
}

QString default_font_for(const QStringList& fonts) {
    for (const char* name : {"Helvetica", "Arial", "Courier"})
        if (fonts.contains(QLatin1String(name), Qt::CaseInsensitive)) return QString::fromLatin1(name);
    // With no font family at all, the standard PDF font.
    return fonts.isEmpty() ? QStringLiteral("Helvetica") : fonts.front();
}

void main_menu::read_fonts() {
    Module1::fonts.clear();
    Module1::font_types.clear();
    Module1::sysfonts = Module1::pdfo ? Module1::pdfo->GetSysFontInfos() : QList<pdf::PdfSysFont>();
    Module1::fonts = font_families(Module1::sysfonts);
    // A default font from "defaults.txt" stays, installed or not.
    if (Module1::default_font.isEmpty()) Module1::default_font = default_font_for(Module1::fonts);
    Module1::font_types << QStringLiteral("Normal") << QStringLiteral("Bold") << QStringLiteral("Italic")
                        << QStringLiteral("BoldItalic");
}

// ---- Tool launch and quit -----------------------------------------------------

void main_menu::menu_Action(int index) {
    const Tool* tool = tool_by_index(index);
    if (!tool || !tool->window) return;  // no such tool, or its window is still to come
    if (is_open(tool->name)) return;     // already open: nothing happens
    QString failure;
    QWidget* w = open_tool_window(*tool, &failure);
    if (!w) {
        if (!failure.isEmpty()) dialogs::seam().message(failure);
        return;
    }
    w->show();
    w->raise();
    w->activateWindow();
}

bool main_menu::close_app() {
    if (Module1::openwindows.isEmpty()) return false;
    if (!Module1::clarification(QStringLiteral("There are Open Windows. Do you wish to close them?")))
        return true;
    const qsizetype count = Module1::openwindows.size();
    for (qsizetype i = count - 1; i >= 0; --i) {
        if (i < Module1::openwindows.size()) {
            const Tool* tool = tool_by_name(Module1::openwindows[i]);
            if (tool && tool->window) {
                if (QWidget* w = tool->window(false)) w->close();
            }
        }
        yield();
    }
    return false;
}

void main_menu::PushButton1_Action() {
    if (close_app()) return;
    close();
}

bool main_menu::Event_CancelClose(bool app_quitting) { return close_app(); }

void main_menu::Event_Close() { QGuiApplication::setQuitOnLastWindowClosed(true); }

void main_menu::closeEvent(QCloseEvent* event) {
    if (Event_CancelClose(false)) {
        event->ignore();
        return;
    }
    event->accept();
    Event_Close();
}

// ---- Units and options ----------------------------------------------------------

void main_menu::unit_menu_Change() {
    if (unit_menu_->currentIndex() < 0) return;  // no row selected: nothing to take over
    const QString t = unit_menu_->currentText();
    if (t.compare(Module1::pref_unit, Qt::CaseInsensitive) == 0 || Module1::openwindows.isEmpty()) {
        Module1::pref_unit = t;
        return;
    }
    dialogs::seam().message(QStringLiteral("Please close all open windows before changing units."));
    unit_menu_->setCurrentIndex(index_of_unit(Module1::pref_unit));
}

void main_menu::view_imposed_pdf_Action() { Module1::view_imposed = view_imposed_pdf_->isChecked(); }

void main_menu::ignore_bookmarks_Action() {
    // The state stays in the check box; nothing else reads it.
}

bool main_menu::build_date_MouseDown(QLabel*, int, int) { return false; }

QString main_menu::get_page_list(const QString& text, qint64 count) const {
    QString t = text;
    t.remove(u' ');
    if (t.compare(QLatin1String("Others"), Qt::CaseInsensitive) == 0) return Module1::get_page_list(QStringLiteral("All"), count);
    return Module1::get_page_list(text, count);
}

main_menu* main_menu_window() {
    static QPointer<main_menu> instance;
    if (!instance) {
        instance = new main_menu();
        instance->setAttribute(Qt::WA_DeleteOnClose);
        if (instance->Event_Open()) instance->show();
    }
    return instance;
}

}  // namespace app
