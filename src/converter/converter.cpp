/*
 * A window that converts Tamil text between TAM, TACE and Unicode and reads and writes it as text
 * files. Input comes from typing, Open File or a drop; convert_button_Action picks the routine by
 * the two encoding popups. The result is kept in o_text, as a string or as TAM bytes, and shown in
 * TextArea2_; a save writes o_text, not the text area. Changing the input or the target empties
 * o_text. Conversions run on the window's own thread and yield to the event loop, so converting_
 * bars a second start and holds back closing.
 */
#include "converter/converter.h"

#include "platform/files/file_names.h"
#include "platform/files/safe_file.h"
#include "services/file_types.h"
#include "services/tool_table.h"
#include "shared/dialogs.h"
#include "shared/encodings.h"
#include "shared/helpers.h"
#include "shared/module1.h"
#include "shared/text_reader.h"

#include <QCheckBox>
#include <QCloseEvent>
#include <QComboBox>
#include <QCoreApplication>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QFile>
#include <QFileInfo>
#include <QFontDatabase>
#include <QFrame>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMimeData>
#include <QMouseEvent>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QScrollBar>
#include <QSignalBlocker>
#include <QTabWidget>

#include <algorithm>
#include <climits>

const QString converter::tam_default_font = QStringLiteral("TAMu_Kadambri");
const QString converter::tace_default_font = QStringLiteral("TACE16");

namespace {

// The controls of a tab page lie on a panel of their own, placed in the
// tab panel below its tabs, so that they keep the window positions they are
// given whatever the style makes of the tabs.
const QPoint page_origin(20, 60);

bool same_text(const QString& a, const char* b) { return a.compare(QLatin1String(b), Qt::CaseInsensitive) == 0; }

QString text_filter() { return app::FileTypes1::Text().qt_filter(); }

// The single-byte encoding that shows TAM bytes for a file-encoding row:
// Windows Latin 1 for its own row, Mac OS Roman for every other.
encodings::Encoding tam_encoding(const QString& row) {
    return same_text(row, "WindowsLatin1") ? encodings::Encoding::WindowsLatin1 : encodings::Encoding::MacRoman;
}

// Tells the conversion which single-byte file its TAM bytes are meant for; both Unicode rows give
// Other.
tamil::TamFor tam_target(const QString& row) {
    if (same_text(row, "MacRoman")) return tamil::TamFor::MacRoman;
    if (same_text(row, "WindowsLatin1")) return tamil::TamFor::WindowsLatin1;
    return tamil::TamFor::Other;
}

// Only the family is replaced, so the pixel size given in create_controls stays.
void set_family(QWidget* area, const QString& family) {
    QFont f = area->font();
    f.setFamily(family);
    area->setFont(f);
}

// The files the input area accepts: every file type of the application.
QStringList accepted_files(const QMimeData* mime) {
    QStringList out;
    for (const QString& file : files::local_files(mime))
        if (app::accepts(app::FileTypes1::All(), file)) out << file;
    return out;
}

}  // namespace

// TAM and TACE have fixed fonts, named whether or not they are installed. For Unicode the first
// installed family of the three wins: with only Lohit Tamil present, that one is returned. With
// none present the name is Inaimathi, and an unknown encoding gives an empty name.
QString converter::default_font(const QString& encoding) {
    if (same_text(encoding, "TAM")) return tam_default_font;
    if (same_text(encoding, "TACE")) return tace_default_font;
    if (!same_text(encoding, "UNICODE")) return {};
    const QStringList installed = QFontDatabase::families();
    for (const char* name : {"Latha", "Inaimathi", "Lohit Tamil"})
        if (installed.contains(QLatin1String(name), Qt::CaseInsensitive)) return QLatin1String(name);
    return QStringLiteral("Inaimathi");
}

// The order matters: the controls are filled before they are connected, so no handler runs on a
// half-built window, and Event_Open comes after connecting because it relies on the popups' change
// handlers.
converter::converter(QWidget* parent) : QWidget(parent) {
    setObjectName(QStringLiteral("converter"));
    setWindowTitle(QStringLiteral("Tamil Encoding Converter"));
    setWindowFlags(Qt::Window | Qt::WindowTitleHint | Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint |
                   Qt::WindowMinimizeButtonHint | Qt::WindowMaximizeButtonHint);
    setMinimumSize(64, 64);
    setMaximumSize(32000, 32000);
    resize(770, 507);
    create_controls();
    connect_controls();
    Event_Open();
}

// ---- Controls ----------------------------------------------------------------------

void converter::create_controls() {
    // Places a control at its window position, also when it lies on a page.
    const auto place = [this](QWidget* w, const char* name, int left, int top, int width, int height) {
        w->setObjectName(QLatin1String(name));
        // All positions are written in window coordinates. For a control on a page the page's
        // origin (20, 60) is taken off: Save File at 460, 106 lies at 440, 46 within its page.
        const QPoint origin = w->parentWidget() == this ? QPoint() : page_origin;
        w->setGeometry(left - origin.x(), top - origin.y(), width, height);
    };
    const auto popup = [&](QWidget* page, const char* name, const QStringList& rows, int left, int top,
                           int width, int height) {
        auto* p = new QComboBox(page);
        p->addItems(rows);
        place(p, name, left, top, width, height);
        return p;
    };
    const auto check = [&](QWidget* page, const char* name, const QString& caption, int left, int top,
                           int width, int height) {
        auto* c = new QCheckBox(caption, page);
        place(c, name, left, top, width, height);
        return c;
    };
    const auto button = [&](QWidget* page, const char* name, const QString& caption, int left, int top,
                            int width, int height) {
        auto* b = new QPushButton(caption, page);
        b->setAutoDefault(false);
        place(b, name, left, top, width, height);
        return b;
    };
    const auto label = [&](QWidget* page, const char* name, const QString& caption, Qt::Alignment align,
                           int left, int top, int width, int height) {
        auto* l = new QLabel(caption, page);
        l->setAlignment(align | Qt::AlignVCenter);
        l->setTextInteractionFlags(Qt::NoTextInteraction);
        place(l, name, left, top, width, height);
        return l;
    };
    const auto length_field = [&](QWidget* page, const char* name, int left, int top) {
        auto* f = new QLineEdit(QStringLiteral("0"), page);
        f->setReadOnly(true);
        f->setAlignment(Qt::AlignCenter);
        place(f, name, left, top, 80, 22);
        return f;
    };
    const auto text_area = [&](QWidget* page, const char* name, int left) {
        auto* a = new QPlainTextEdit(page);
        // Tab moves on to the next control instead of putting a tab character into the text.
        a->setTabChangesFocus(true);
        a->setLineWrapMode(QPlainTextEdit::WidgetWidth);
        a->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
        a->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        QFont f = a->font();
        f.setPixelSize(16);
        a->setFont(f);
        // The selection shows only while the area has the focus.
        QPalette p = a->palette();
        p.setColor(QPalette::Inactive, QPalette::Highlight, p.color(QPalette::Inactive, QPalette::Base));
        p.setColor(QPalette::Inactive, QPalette::HighlightedText, p.color(QPalette::Inactive, QPalette::Text));
        a->setPalette(p);
        place(a, name, left, 161, 280, 306);
        return a;
    };
    const QStringList file_encodings = {QStringLiteral("MacRoman"), QStringLiteral("WindowsLatin1"),
                                        QStringLiteral("UTF16"), QStringLiteral("UTF8")};

    Line1_ = new QFrame(this);
    Line1_->setFrameShape(QFrame::NoFrame);
    Line1_->setAutoFillBackground(true);
    QPalette red = Line1_->palette();
    red.setColor(QPalette::Window, QColor(255, 0, 0));
    Line1_->setPalette(red);
    place(Line1_, "Line1", 99, 949, 730, 1);

    TabPanel1_ = new QTabWidget(this);
    // The tab widget's own pages stay empty and supply only the tabs; the controls lie on the two
    // panels in pages_, which show_page switches.
    TabPanel1_->addTab(new QWidget, QStringLiteral("Convert"));
    TabPanel1_->addTab(new QWidget, QStringLiteral("Set Fonts"));
    TabPanel1_->setCurrentIndex(0);
    place(TabPanel1_, "TabPanel1", 20, 20, 730, 467);
    for (int i = 0; i < 2; ++i) {
        // Created after the tab panel as its sibling, so it is stacked above it. Its height of 487
        // - 60 = 427 ends at the panel's lower edge, 20 + 467 = 487.
        pages_[i] = new QWidget(this);
        pages_[i]->setObjectName(i == 0 ? QStringLiteral("page_convert") : QStringLiteral("page_set_fonts"));
        pages_[i]->setGeometry(page_origin.x(), page_origin.y(), 730, 487 - page_origin.y());
    }
    QWidget* const convert = pages_[0];
    QWidget* const fonts = pages_[1];

    in_filename_ = new QLineEdit(convert);
    place(in_filename_, "in_filename", 112, 73, 192, 22);
    infile_name_ = check(convert, "infile_name", QStringLiteral("Include Input File Name"), 483, 74, 169, 20);
    out_file_encoding_ = popup(convert, "out_file_encoding", file_encodings, 572, 106, 124, 19);
    save_file_ = button(convert, "save_file", QStringLiteral("Save File"), 460, 106, 100, 20);
    in_file_encoding_ = popup(convert, "in_file_encoding", file_encodings, 180, 107, 124, 19);
    in_encode_ = popup(convert, "in_encode", {QStringLiteral("UNICODE")}, 134, 132, 99, 20);
    out_encode_ = popup(convert, "out_encode", {QStringLiteral("TAM"), QStringLiteral("TACE")}, 529, 131, 99, 20);
    open_file_ = button(convert, "open_file", QStringLiteral("Open File"), 68, 107, 100, 20);
    Label3_ = label(convert, "Label3", QStringLiteral("Filename"), Qt::AlignRight, 38, 74, 62, 20);
    out_length_ = length_field(convert, "out_length", 344, 377);
    Label2_ = label(convert, "Label2", QStringLiteral("Output Length"), Qt::AlignHCenter, 334, 357, 100, 20);
    in_length_ = length_field(convert, "in_length", 344, 323);
    Label1_ = label(convert, "Label1", QStringLiteral("Input Length"), Qt::AlignHCenter, 334, 303, 100, 20);
    show_progress_ = check(convert, "show_progress", QStringLiteral("Show Progress"), 326, 218, 119, 20);
    completed_ = new QProgressBar(convert);
    completed_->setRange(0, 100);
    completed_->setValue(50);
    completed_->setTextVisible(false);
    place(completed_, "completed", 334, 278, 100, 20);
    convert_button_ = button(convert, "convert_button", QStringLiteral("Convert -->"), 339, 248, 90, 21);
    TextArea2_ = text_area(convert, "TextArea2", 446);
    TextArea1_ = text_area(convert, "TextArea1", 40);
    e_menu_ = popup(fonts, "e_menu", {}, 160, 132, 102, 20);
    font_menu_ = popup(fonts, "font_menu", {}, 274, 132, 309, 20);
    filter_text_ = new QLineEdit(fonts);
    place(filter_text_, "filter_text", 426, 100, 123, 22);
    begins_ = check(fonts, "begins", QStringLiteral("Filter Begins with"), 293, 101, 131, 20);
    PushButton1_ = button(fonts, "PushButton1", QStringLiteral("Set Font"), 325, 187, 80, 20);
    // The stored caption "Replace && with -" shows a single ampersand.
    replace_hyphen_ = check(convert, "replace_hyphen", QStringLiteral("Replace && with -"), 245, 133, 129, 20);

    // The keyboard's tab order within each page.
    QWidget* const convert_order[] = {in_filename_,   infile_name_, out_file_encoding_, save_file_,
                                      in_file_encoding_, in_encode_, out_encode_,    open_file_,
                                      out_length_,    in_length_,   show_progress_,     convert_button_,
                                      TextArea2_,     TextArea1_,   replace_hyphen_};
    for (std::size_t i = 1; i < std::size(convert_order); ++i)
        setTabOrder(convert_order[i - 1], convert_order[i]);
    QWidget* const fonts_order[] = {e_menu_, font_menu_, filter_text_, begins_, PushButton1_};
    for (std::size_t i = 1; i < std::size(fonts_order); ++i) setTabOrder(fonts_order[i - 1], fonts_order[i]);
    // Called directly because the first tab is already current and its signal is not connected
    // yet; without it both panels would be visible on top of each other.
    show_page(0);
}

void converter::connect_controls() {
    connect(TabPanel1_, &QTabWidget::currentChanged, this, &converter::show_page);
    connect(save_file_, &QPushButton::clicked, this, &converter::save_file_Action);
    connect(in_encode_, &QComboBox::currentIndexChanged, this, &converter::in_encode_Change);
    connect(out_encode_, &QComboBox::currentIndexChanged, this, &converter::out_encode_Change);
    connect(open_file_, &QPushButton::clicked, this, &converter::open_file_Action);
    connect(convert_button_, &QPushButton::clicked, this, &converter::convert_button_Action);
    connect(TextArea1_, &QPlainTextEdit::textChanged, this, [this] {
        // The flag is set before the handler runs, since the handler and input_text() use it to
        // choose between the area and the stored string. set_input_text blocks this signal, so
        // text set by the program does not count as an edit.
        input_edited_ = true;
        TextArea1_TextChange();
    });
    connect(TextArea2_, &QPlainTextEdit::textChanged, this, [this] {
        output_edited_ = true;
        TextArea2_TextChange();
    });
    connect(PushButton1_, &QPushButton::clicked, this, &converter::PushButton1_Action);
    // In a scroll area the viewport, not the area itself, receives mouse and drop events, so the
    // filter has to sit there.
    TextArea1_->viewport()->installEventFilter(this);
    filter_text_->installEventFilter(this);
}

void converter::show_page(int page) {
    pages_[0]->setVisible(page == 0);
    pages_[1]->setVisible(page == 1);
}

// Returning true uses the event up; leaving the switch passes it on to the control. Thus files are
// taken over here, while dragged text and ordinary clicks keep the text area's usual behaviour.
bool converter::eventFilter(QObject* watched, QEvent* event) {
    if (watched == TextArea1_->viewport()) {
        switch (event->type()) {
        case QEvent::DragEnter:
        case QEvent::DragMove: {
            // Enter, move and drop events share the base class QDropEvent, so one cast serves
            // them. Moves are accepted as well as the entry, so that the area does not refuse the
            // files on the way.
            auto* e = static_cast<QDropEvent*>(event);
            if (accepted_files(e->mimeData()).isEmpty()) break;
            e->acceptProposedAction();
            return true;
        }
        case QEvent::Drop: {
            auto* e = static_cast<QDropEvent*>(event);
            const QStringList dropped = accepted_files(e->mimeData());
            if (dropped.isEmpty()) break;  // text: the area inserts it as usual
            e->acceptProposedAction();
            TextArea1_DropObject(dropped);
            return true;
        }
        case QEvent::MouseButtonPress: {
            const auto* e = static_cast<QMouseEvent*>(event);
            const QPoint at = e->position().toPoint();
            if (TextArea1_MouseDown(at.x(), at.y())) return true;
            break;
        }
        default: break;
        }
    } else if (watched == filter_text_ && event->type() == QEvent::KeyPress) {
        if (filter_text_KeyDown(static_cast<QKeyEvent*>(event)->text())) return true;
    }
    return QWidget::eventFilter(watched, event);
}

// ---- Opening and closing -------------------------------------------------------

void converter::Event_Open() {
    // These two lists run in parallel and give e_menu_ its row order: 0 is TAM, 1 UNICODE, 2 TACE.
    // PushButton1_Action uses the popup's row as an index into encoding_font. Both are appended
    // to, so this method is meant to run once per window.
    encoding_list << QStringLiteral("TAM") << QStringLiteral("UNICODE") << QStringLiteral("TACE");
    encoding_font << tam_default_font << default_font(QStringLiteral("UNICODE")) << tace_default_font;
    for (QComboBox* p : {in_encode_, out_encode_}) {
        const QSignalBlocker block(p);
        p->clear();
    }
    {
        const QSignalBlocker block_in(in_encode_);
        const QSignalBlocker block_out(out_encode_);
        in_encode_->addItem(QStringLiteral("UNICODE"));
        out_encode_->addItems({QStringLiteral("TAM"), QStringLiteral("TACE")});
        // A popup selects its first row by itself when it is filled. Going back to -1 makes the
        // later choice of row 0 a real change; otherwise no signal would come and the handlers
        // would not run.
        in_encode_->setCurrentIndex(-1);
        out_encode_->setCurrentIndex(-1);
    }
    // Choosing the first rows runs their change handling: the text areas
    // get their fonts and the file-encoding popups their rows.
    in_encode_->setCurrentIndex(0);
    out_encode_->setCurrentIndex(0);
    infile_name_->setChecked(false);
    // There is no input file name to include until read_input has loaded a file.
    infile_name_->setEnabled(false);
    TextArea1_->setAcceptDrops(true);
    completed_->setValue(0);
    completed_->hide();
    {
        const QSignalBlocker block(e_menu_);
        e_menu_->clear();
        e_menu_->addItems(encoding_list);
    }
    // The full list is kept because the popup may show only part of it: filter_text_KeyDown always
    // selects from this list, so a wider filter brings families back.
    font_list = QFontDatabase::families();
    {
        const QSignalBlocker block(font_menu_);
        font_menu_->clear();
        font_menu_->addItems(font_list);
    }
    font_menu_->setCurrentIndex(0);
    e_menu_->setCurrentIndex(0);
}

void converter::Event_Close() { app::remove_open_window(QStringLiteral("converter")); }

void converter::closeEvent(QCloseEvent* event) {
    // A conversion yields to the event loop while it runs; the window stays
    // until it has finished and then closes.
    if (held_close_.hold(event, converting_)) return;
    Event_Close();
    event->accept();
}

// ---- Text areas ------------------------------------------------------------------

QString converter::input_text() const { return input_edited_ ? TextArea1_->toPlainText() : input_; }

// As for the input, the stored string is returned until the operator edits the area.
QString converter::output_text() const { return output_edited_ ? TextArea2_->toPlainText() : output_; }

// Keeps the exact string beside the area, because toPlainText() does not return everything as it
// was set: a no-break space comes back as an ordinary space. For TAM input, where each character
// stands for a byte, that would alter the data.
void converter::set_input_text(const QString& text) {
    // Compared before input_ is replaced, as input_text() would otherwise return the new text
    // already.
    const bool changed = input_text() != text;
    {
        const QSignalBlocker block(TextArea1_);
        TextArea1_->setPlainText(text);
    }
    input_ = text;
    input_edited_ = false;
    // The handler reads input_ and the flag, so it runs after both are set. Loading the same text
    // again skips it, and the result made from that text stays.
    if (changed) TextArea1_TextChange();
}

// Works like set_input_text for the output side. It does not touch o_text, so the callers decide
// whether the result is kept or emptied.
void converter::set_output_text(const QString& text) {
    const bool changed = output_text() != text;
    {
        const QSignalBlocker block(TextArea2_);
        TextArea2_->setPlainText(text);
    }
    output_ = text;
    output_edited_ = false;
    if (changed) TextArea2_TextChange();
}

void converter::TextArea1_TextChange() {
    set_output_text(QString());
    // A result belongs to the input it was made from: a save after the input
    // changed must not write it under the new input's name.
    o_text = QString();
    // The document counts one closing paragraph mark besides the text, so "abc" gives 4 - 1 = 3.
    // Counting this way avoids building the whole string at each keystroke.
    const qsizetype length = input_edited_ ? TextArea1_->document()->characterCount() - 1 : input_.size();
    show_progress_->setEnabled(length > 0);
    // Convert is available only with some input, so an empty area cannot be converted from the
    // button.
    convert_button_->setEnabled(length > 0);
    in_length_->setText(QString::number(length));
}

void converter::TextArea2_TextChange() {
    const qsizetype length = output_edited_ ? TextArea2_->document()->characterCount() - 1 : output_.size();
    out_length_->setText(QString::number(length));
}

// False leaves the press to the text area, which places the cursor and starts selections as usual.
bool converter::TextArea1_MouseDown(int, int) { return false; }

// ---- Conversions -------------------------------------------------------------------

void converter::convert_button_Action() {
    // The progress function lets events through during a conversion, so this can be reached again
    // before the first run has finished.
    if (converting_) return;
    const QString from = in_encode_->currentText();
    const QString to = out_encode_->currentText();
    // A pair without a routine, such as the same encoding on both sides, does nothing and leaves
    // the output as it is.
    if (same_text(from, "TAM")) {
        if (same_text(to, "TACE")) tam_tac();
        else if (same_text(to, "UNICODE")) tam_tau();
    } else if (same_text(from, "TACE")) {
        if (same_text(to, "TAM")) tac_tam();
        else if (same_text(to, "UNICODE")) tac_tau();
    } else if (same_text(from, "UNICODE")) {
        if (same_text(to, "TACE")) tau_tac();
        else if (same_text(to, "TAM")) tau_tam();
    }
}

// Opens a conversion and must be paired with end_conversion; otherwise converting_ stays set,
// Convert no longer responds and closing stays held back. The length is in the unit the progress
// function later reports, bytes for TAM input and characters for text.
void converter::begin_conversion(qint64 length) {
    converting_ = true;
    set_output_text(QString());
    // Paints the emptied area at once; a normal update would wait for the event loop while the
    // conversion keeps the thread busy.
    TextArea2_->viewport()->repaint();
    o_text = QString();
    if (show_progress_->isChecked()) {
        // The progress bar takes int values, so longer inputs are capped at INT_MAX, here and in
        // progress() alike.
        completed_->setMaximum(int(std::min<qint64>(length, INT_MAX)));
        completed_->show();
    }
}

tamil::Progress converter::progress() {
    // The function keeps a pointer to the window, so it may only be used while the window exists;
    // closing is held back until the conversion has ended.
    return [this](qint64 done) {
        if (show_progress_->isChecked()) {
            completed_->setValue(int(std::min<qint64>(done, INT_MAX)));
            completed_->repaint();
        }
        // Timers and paints go on; the operator's input waits for the end.
        QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
    };
}

// Shows the result, resets the bar and only then ends the busy state. The release of a held close
// comes last: while converting_ was still set, the close would just be held again.
void converter::end_conversion(const QString& shown) {
    set_output_text(shown);
    completed_->setValue(0);
    completed_->repaint();
    completed_->hide();
    converting_ = false;
    held_close_.release(this);
}

// In a TAM input each character shown stands for one byte, so encoding the text in its single-byte
// encoding gives the bytes back.
QByteArray converter::input_tam() const {
    return encodings::encode(input_text(), tam_encoding(in_file_encoding_->currentText()));
}

void converter::tam_tac() { convert_tam(&tamil::tam_tac); }
void converter::tam_tau() { convert_tam(&tamil::tam_tau); }
void converter::tau_tac() { convert_text(&tamil::tau_tac); }
void converter::tac_tau() { convert_text(&tamil::tac_tau); }
void converter::tau_tam() { convert_to_tam(&tamil::tau_tam); }
void converter::tac_tam() { convert_to_tam(&tamil::tac_tam); }

// Shared path of the two routines that start from TAM bytes: the routine is passed in, and both
// yield text.
void converter::convert_tam(QString (*convert)(const QByteArray&, bool, const tamil::Progress&)) {
    const QByteArray tam = input_tam();
    begin_conversion(tam.size());
    i_text = tam;
    o_text = convert(tam, replace_hyphen_->isChecked(), progress());
    // o_text has just been given a QString, so this get cannot fail. Showing the text does not
    // empty o_text, which stays ready for Save File.
    end_conversion(std::get<QString>(o_text));
}

// Shared path of the routines from text to text. The input is copied before begin_conversion, so
// the routine works on a fixed string while events are let through.
void converter::convert_text(QString (*convert)(const QString&, bool, const tamil::Progress&)) {
    const QString text = input_text();
    begin_conversion(text.size());
    i_text = text;
    o_text = convert(text, same_text(in_file_encoding_->currentText(), "UTF16"), progress());
    end_conversion(std::get<QString>(o_text));
}

// TAM output is shown read in the single-byte encoding it is meant for.
void converter::convert_to_tam(
    QByteArray (*convert)(const QString&, bool, tamil::TamFor, const tamil::Progress&)) {
    const QString text = input_text();
    begin_conversion(text.size());
    i_text = text;
    // The row is read once and used for both the bytes and their display, so the two agree even
    // though the conversion yields to the event loop in between.
    const QString row = out_file_encoding_->currentText();
    const QByteArray tam = convert(text, same_text(in_file_encoding_->currentText(), "UTF16"), tam_target(row),
                                   progress());
    // The bytes themselves are kept, not the shown text, so that a single-byte file can be written
    // from them without another conversion.
    o_text = tam;
    end_conversion(encodings::decode(tam, tam_encoding(row)));
}

// ---- Files -----------------------------------------------------------------------

bool converter::read_input(const QString& path) {
    // A file that changed while it was read is not the text of one file; nor
    // are UTF-16 bytes that are no UTF-16 text. Its mark is a character of
    // the text, which the conversions pass over.
    encodings::ReadFault fault;
    // An empty optional means the file could not be read, with the reason in fault. Decoding below
    // reports through the same text_read flag, so both failures meet in one test.
    const std::optional<QByteArray> bytes = encodings::TextReader::read_bytes(path, &fault);
    bool text_read = bytes.has_value();
    QString text;
    if (text_read) {
        text = encodings::decode(*bytes, encodings::from_name(in_file_encoding_->currentText()), &text_read);
        if (!text_read) fault = encodings::ReadFault::of(encodings::ReadFault::Kind::NotUtf16);
    }
    if (!text_read) {
        // Nothing in the window has changed up to here, so a refused file leaves the former text,
        // name and result in place.
        dialogs::seam().message(Module1::read_refusal(path, fault));
        return false;
    }
    in_file = path;
    in_filename_->setText(QFileInfo(path).fileName());
    infile_name_->setChecked(true);
    infile_name_->setEnabled(true);
    set_input_text(text);
    in_length_->setText(QString::number(text.size()));
    return true;
}

void converter::open_file_Action() {
    const QString path = dialogs::seam().open_file(QStringLiteral("Open File"), text_filter());
    if (path.isEmpty()) {
        // Cancelling the dialog forgets the input file but leaves its text in the area; suggested
        // output names then begin with "output_".
        in_file.clear();
        infile_name_->setChecked(false);
        infile_name_->setEnabled(false);
        return;
    }
    read_input(path);
}

void converter::TextArea1_DropObject(const QStringList& files) {
    if (files.isEmpty()) return;
    // Only the first accepted file is read; others dropped with it are ignored.
    read_input(files.first());
}

// Builds the suggested name from stem, target and file encoding. With letter.txt loaded and its
// name included, TAM in MacRoman gives letter_tam_macroman.txt; without an input name, TACE in
// UTF16 gives output_tace_utf16.txt.
QString converter::output_name() const {
    const QString stem = !in_file.isEmpty() && infile_name_->isChecked()
                             ? files::NameWithoutExtension(in_file) + QLatin1Char('_')
                             : QStringLiteral("output_");
    return stem + out_encode_->currentText().toLower() + QLatin1Char('_') +
           out_file_encoding_->currentText().toLower() + QStringLiteral(".txt");
}

// Turns o_text into file bytes for the chosen row. TAM bytes either go out as they are or become
// text first; from there on both kinds of result take the same path.
QByteArray converter::output_bytes() const {
    const QString row = out_file_encoding_->currentText();
    const encodings::Encoding encoding = encodings::from_name(row);
    const bool single_byte =
        encoding == encodings::Encoding::MacRoman || encoding == encodings::Encoding::WindowsLatin1;
    QString text;
    if (const auto* tam = std::get_if<QByteArray>(&o_text)) {
        // Glyph bytes go into a single-byte file unchanged; a Unicode file
        // holds them as they are shown, read in Mac OS Roman.
        if (single_byte) return *tam;
        text = encodings::decode(*tam, encodings::Encoding::MacRoman);
    } else {
        text = std::get<QString>(o_text);
    }
    // Only the UTF-16 file gets a leading mark before its text; the UTF-8 file, the case left at
    // the end, starts with the text itself.
    if (encoding == encodings::Encoding::Utf16)
        return encodings::encode(tamil::bit16(u"feff") + text, encodings::Encoding::Utf16);
    if (single_byte) return encodings::encode(text, encoding);
    return text.toUtf8();
}

void converter::save_file_Action() {
    const QString path = dialogs::seam().save_file(QStringLiteral("Save File"), output_name(), text_filter());
    if (path.isEmpty()) return;
    if (!in_file.isEmpty()) {
        const QFileInfo out(path);
        const QFileInfo in(in_file);
        // Canonical paths resolve links and different spellings of one file, but they are empty
        // for a file that does not exist. So they are compared only when both exist, and absolute
        // paths otherwise.
        const bool same = out.exists() && in.exists() ? out.canonicalFilePath() == in.canonicalFilePath()
                                                      : out.absoluteFilePath() == in.absoluteFilePath();
        if (same) {
            dialogs::seam().message(QStringLiteral("The output ") + out.fileName() +
                                    QStringLiteral(" would replace the input file."));
            return;
        }
    }
    // The file is replaced only once it is written whole.
    int code = 0;
    // Success is silent; a failure reports the path together with the code the writer returned.
    if (!files::write_file_safely(path, output_bytes(), nullptr, &code))
        dialogs::seam().message(Module1::io_error(QStringLiteral("Unable to save "), path, code));
}

// ---- Encodings and fonts -------------------------------------------------------

void converter::in_encode_Change() {
    // The former text was read under the other encoding, so name and text are cleared. If the area
    // held text, its change handler also empties the output and o_text.
    in_filename_->setText(QString());
    set_input_text(QString());
    const QString shown = in_encode_->currentText();
    for (const char* name : {"TAM", "UNICODE", "TACE"})
        if (same_text(shown, name)) {
            set_family(TextArea1_, default_font(shown));
            // The rows follow file_encodings in create_controls: 0 is MacRoman, for the TAM glyph
            // bytes, and 2 is UTF16, for the other two. Reordering that list would break these
            // numbers, here and in out_encode_Change.
            in_file_encoding_->setCurrentIndex(same_text(shown, "TAM") ? 0 : 2);
            return;
        }
}

void converter::out_encode_Change() {
    // Only the result goes; the input stays, so it can be converted again for the new target.
    set_output_text(QString());
    // The result was made for the other target: it is no longer saved under
    // this one's name.
    o_text = QString();
    const QString shown = out_encode_->currentText();
    for (const char* name : {"TAM", "UNICODE", "TACE"})
        if (same_text(shown, name)) {
            set_family(TextArea2_, default_font(shown));
            out_file_encoding_->setCurrentIndex(same_text(shown, "TAM") ? 0 : 2);
            return;
        }
}

// Acts on Enter only and returns false in each case, so the field still handles the key itself.
// With "tam" typed, Begins with keeps Tamil MN but not Lohit Tamil; without it both remain. An
// empty filter lists every family.
bool converter::filter_text_KeyDown(const QString& key) {
    if (key != QStringLiteral("\r")) return false;
    const QString filter = filter_text_->text();
    const bool from_start = begins_->isChecked();
    {
        const QSignalBlocker block(font_menu_);
        font_menu_->clear();
        for (const QString& name : font_list)
            if (filter.isEmpty() || (from_start ? name.startsWith(filter, Qt::CaseInsensitive)
                                                : name.contains(filter, Qt::CaseInsensitive)))
                font_menu_->addItem(name);
    }
    // If no family matched, the popup is empty and its index stays -1, which PushButton1_Action
    // tests for.
    font_menu_->setCurrentIndex(0);
    return false;
}

void converter::PushButton1_Action() {
    // With no font left by the filter there is nothing to set.
    if (font_menu_->currentIndex() < 0) return;
    const QString encoding = e_menu_->currentText();
    const QString font = font_menu_->currentText();
    if (!Module1::confirm(QStringLiteral("Set font for ") + encoding + QStringLiteral(" to ") + font)) return;
    const int at = e_menu_->currentIndex();
    // The font is recorded under the row of the chosen encoding; for example, row 1 changes the
    // entry for UNICODE.
    if (at >= 0 && at < encoding_font.size()) encoding_font[at] = font;
    font_change = true;
    // A text area changes at once only if its popup currently shows this encoding; one font can
    // thus apply to either area, both or neither.
    if (in_encode_->currentText().compare(encoding, Qt::CaseInsensitive) == 0) set_family(TextArea1_, font);
    if (out_encode_->currentText().compare(encoding, Qt::CaseInsensitive) == 0) set_family(TextArea2_, font);
    dialogs::seam().message(QStringLiteral("Font for ") + encoding + QStringLiteral(" set to ") + font);
}
