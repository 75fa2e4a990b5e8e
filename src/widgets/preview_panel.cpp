/*
 * Builds the preview and measuring panel from a PanelSetup and runs it. A chosen or dropped file
 * goes through take_file into an engine of its own; paging ends in render_page, which leaves a
 * picture in pdf_page and has scale_pic fit the canvas, scroll bars and frame to it. Zoom and
 * scroll bars change only the view state z_value, pc_x and pc_y, from which the paint picks the
 * visible part. Clicks are converted with that same state, fill the point fields according to
 * c_point and the measuring mode, and may be passed on to the host's sink. Places are given in
 * window coordinates and shifted by origin_.
 */
#include "widgets/preview_panel.h"

#include <QEvent>
#include <QFileInfo>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QAbstractItemView>
#include <QStandardPaths>
#include <QStyleOptionComboBox>
#include <QStylePainter>

#include <cmath>

#include "controls/type_size.h"
#include "platform/pdf/pdf_engine.h"
#include "shared/dialogs.h"
#include "shared/module1.h"
#include "shared/pdf_helpers.h"
#include "shared/units.h"
#include "widgets/drop_target.h"

namespace vdlayout {

namespace {

const QColor kBlack(0, 0, 0);
// The caption colour of the point that the next click will not set.
const QColor kGrey(160, 160, 160);

// The import flags of the preview's page import.
constexpr uint32_t kPreviewImportFlags = 0x80000000u;

// A popup whose closed face shows a row too long for it cut with an ellipsis;
// its list is as wide as its longest row.
class EllipsisPopup : public QComboBox {
public:
    using QComboBox::QComboBox;

protected:
    // The rows are measured at each opening, so later changes of rows or font count. The list is
    // never narrower than the closed popup; a widest text of 150 pixels asks for at least 190.
    void showPopup() override {
        int widest = width();
        for (int i = 0; i < count(); ++i)
            widest = std::max(widest, fontMetrics().horizontalAdvance(itemText(i)) + 40);
        view()->setMinimumWidth(widest);
        QComboBox::showPopup();
    }
    void paintEvent(QPaintEvent*) override {
        // Frame and label are drawn separately so that the text can be shortened in between. Only
        // the copy in the style option is cut; the row itself keeps its full text.
        QStylePainter g(this);
        QStyleOptionComboBox option;
        initStyleOption(&option);
        g.drawComplexControl(QStyle::CC_ComboBox, option);
        const QRect text = style()->subControlRect(QStyle::CC_ComboBox, &option, QStyle::SC_ComboBoxEditField, this);
        option.currentText = fontMetrics().elidedText(option.currentText, Qt::ElideRight, text.width());
        g.drawControl(QStyle::CE_ComboBoxLabel, option);
    }
};

}  // namespace

// The page canvas: paints through the panel and hands it its mouse presses,
// first as a click on the page and then as the host window's own press.
class PdfCanvas : public QWidget {
public:
    explicit PdfCanvas(preview_panel* panel) : QWidget(panel), panel_(panel) {
        // A click on the canvas leaves the keyboard focus in the field that has it.
        setFocusPolicy(Qt::NoFocus);
        setAttribute(Qt::WA_OpaquePaintEvent, false);
    }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter g(this);
        panel_->pdf_canvas_Paint(g);
    }
    // The order matters: the click is measured first, in canvas coordinates, and may move c_point
    // on to 2. If the same press then starts a rubber band, Event_MouseDown sets c_point back to
    // 1.
    void mousePressEvent(QMouseEvent* e) override {
        const QPoint p = e->position().toPoint();
        panel_->pdf_canvas_MouseDown(p.x(), p.y());
        const QPoint w = panel_->canvas_to_window(p);
        panel_->band_ = panel_->Event_MouseDown(w.x(), w.y());
    }
    // Mouse tracking is not turned on here, and without it Qt sends moves only while a button is
    // held.
    void mouseMoveEvent(QMouseEvent* e) override {
        const QPoint p = e->position().toPoint();
        panel_->pdf_canvas_MouseMove(p.x(), p.y());
        if (panel_->band_) {
            const QPoint w = panel_->canvas_to_window(p);
            panel_->Event_MouseDrag(w.x(), w.y());
        }
    }
    void mouseReleaseEvent(QMouseEvent* e) override {
        // band_ is shared with the panel's own mouse handlers; a release with no band running has
        // nothing to finish.
        if (!panel_->band_) return;
        panel_->band_ = false;
        const QPoint w = panel_->canvas_to_window(e->position().toPoint());
        panel_->Event_MouseUp(w.x(), w.y());
    }

private:
    preview_panel* panel_;
};

// build() reads setup_, so the setup has to be stored first. The handlers are connected last, so
// the rows, ticks and slider values set while building run none of them.
preview_panel::preview_panel(PanelSetup setup, QWidget* parent) : QWidget(parent), setup_(std::move(setup)) {
    setObjectName(QStringLiteral("preview_panel"));
    cmax_w = setup_.cmax_w;
    cmax_h = setup_.cmax_h;
    build();
    connect_handlers();
}

preview_panel::~preview_panel() = default;

QWidget* preview_panel::pdf_canvas() const { return pdf_canvas_; }

// ---- Building ---------------------------------------------------------------------

void preview_panel::build() {
    // The object name is also the key into the setup: it finds the control's place and tells
    // whether it starts hidden. A control whose name is not in places keeps Qt's default geometry,
    // so the names here and in the host's setup must match exactly. clear_page looks places up by
    // the same names.
    const auto name = [this](QWidget* w, const QString& n) {
        w->setObjectName(n);
        if (setup_.places.contains(n)) set_place(w, setup_.places.value(n));
        if (setup_.hidden.contains(n)) w->setVisible(false);
    };
    const auto field = [&](const QString& n, const QString& text, bool read_only) {
        auto* f = new QLineEdit(text, this);
        f->setAlignment(Qt::AlignRight);
        f->setReadOnly(read_only);
        name(f, n);
        return f;
    };
    const auto label = [&](const QString& n, const QString& text, Qt::Alignment align) {
        auto* l = new QLabel(text, this);
        l->setAlignment(align | Qt::AlignVCenter);
        name(l, n);
        return l;
    };
    const auto button = [&](const QString& n, const QString& caption) {
        auto* b = new QPushButton(caption, this);
        // In a dialog an auto-default button could be set off by Return pressed elsewhere.
        b->setAutoDefault(false);
        name(b, n);
        return b;
    };
    const auto check = [&](const QString& n, const QString& caption, bool ticked) {
        auto* c = new QCheckBox(caption, this);
        c->setChecked(ticked);
        name(c, n);
        return c;
    };

    // The first part of the tab, in the order of their creation.
    anchor_ = new QComboBox(this);
    anchor_->addItems(setup_.anchor_rows);
    anchor_->setCurrentIndex(setup_.anchor_row);
    anchor_->setEnabled(setup_.anchor_enabled);
    name(anchor_, QStringLiteral("anchor"));
    zoom_ = new QSlider(Qt::Horizontal, this);
    // The slider counts per cent: zoom_ValueChanged divides by 100, so z_value runs from 1 to 10.
    zoom_->setRange(100, 1000);
    zoom_->setValue(100);
    zoom_->setSingleStep(1);
    zoom_->setPageStep(50);
    zoom_->setTracking(false);
    zoom_->setTickPosition(QSlider::TicksBelow);
    zoom_->setTickInterval(100);
    name(zoom_, QStringLiteral("zoom"));
    live_ = check(QStringLiteral("live"), QStringLiteral("LIve Zoom"), true);
    // Rows 1 and 2 hold the two points and row 3 the result; row 0, made further down, holds the
    // paper size. The number is both the array index and the end of the object name. All are
    // read-only because the panel writes them itself.
    for (int i : {1, 2, 3}) {
        px_[i] = field(QStringLiteral("px_%1").arg(i), QString(), true);
        py_[i] = field(QStringLiteral("py_%1").arg(i), QString(), true);
    }
    p1_label_ = label(QStringLiteral("p1_label"), QStringLiteral("Point 1"), Qt::AlignRight);
    p2_label_ = label(QStringLiteral("p2_label"), QStringLiteral("Point 2"), Qt::AlignRight);
    Label6_ = label(QStringLiteral("Label6"), QStringLiteral("Distance"), Qt::AlignRight);
    px_[0] = field(QStringLiteral("px_0"), QString(), true);
    py_[0] = field(QStringLiteral("py_0"), QString(), true);
    Label7_ = label(QStringLiteral("Label7"), QStringLiteral("Paper Size"), Qt::AlignRight);
    clear_button_ = button(QStringLiteral("clear_button"), QStringLiteral("C"));
    hor_ = new QScrollBar(Qt::Horizontal, this);
    ver_ = new QScrollBar(Qt::Vertical, this);
    for (QScrollBar* s : {hor_, ver_}) {
        // The range at rest, which clear_page restores. Zooming a shown page replaces it with one
        // that is symmetric about 0.
        s->setRange(0, 100);
        s->setValue(0);
        s->setSingleStep(5);
        s->setTracking(true);
        s->setFocusPolicy(Qt::StrongFocus);
    }
    hor_->setPageStep(1);
    ver_->setPageStep(20);
    name(hor_, QStringLiteral("hor"));
    name(ver_, QStringLiteral("ver"));
    // Read at each render_page, so a new resolution takes effect with the next page shown or with
    // "GO". Until then rendered_res keeps the value the shown picture was made with.
    view_res_ = field(QStringLiteral("view_res"), QStringLiteral("150"), false);
    Label13_ = label(QStringLiteral("Label13"), QStringLiteral("Resolution"), Qt::AlignLeft);
    pdf_file1_ = field(QStringLiteral("pdf_file1"), QString(), false);
    pdf_file1_->setAlignment(Qt::AlignLeft);
    pdf_file1_->setEnabled(false);
    Label2_ = label(QStringLiteral("Label2"), QStringLiteral("PDF Filename"), Qt::AlignRight);
    page_field_ = field(QStringLiteral("page_field"), QStringLiteral("1"), false);
    Prev_button_ = button(QStringLiteral("Prev_button"), QStringLiteral("<"));
    first_button_ = button(QStringLiteral("first_button"), QStringLiteral("<<"));
    next_button_ = button(QStringLiteral("next_button"), QStringLiteral(">"));
    last_button_ = button(QStringLiteral("last_button"), QStringLiteral(">>"));

    // The rest of the tab.
    go_button_ = button(QStringLiteral("go_button"), QStringLiteral("GO"));
    unit_label_ = label(QStringLiteral("unit_label"), QStringLiteral("Units : mm"), Qt::AlignHCenter);
    Label28_ = label(QStringLiteral("Label28"),
                     QStringLiteral("Drop pdf files into the above button or Click the button to select pdf files"),
                     Qt::AlignHCenter);
    // 11-point type, smaller where the system's font would not keep the
    // hint to one line of its width.
    controls::fit_type_size(Label28_, 11);
    Label28_->setWordWrap(true);
    pdf_view_button_ = button(QStringLiteral("pdf_view_button"), QStringLiteral("Select PDF"));
    set_text_colour(pdf_view_button_, QPalette::ButtonText, kBlack);
    Label38_ = label(QStringLiteral("Label38"), QStringLiteral("X"), Qt::AlignHCenter);
    Label39_ = label(QStringLiteral("Label39"), QStringLiteral("Y"), Qt::AlignHCenter);
    measure_mode_ = new EllipsisPopup(this);
    measure_mode_->addItems(setup_.mode_rows);
    measure_mode_->setCurrentIndex(setup_.mode_row);
    name(measure_mode_, QStringLiteral("measure_mode"));
    // Siblings stack in the order of their creation, so the canvas has to exist before the lines
    // that lie over it.
    pdf_canvas_ = new PdfCanvas(this);
    name(pdf_canvas_, QStringLiteral("pdf_canvas"));
    // The line arrays lie over the canvas, hidden until they are placed.
    for (int i = 3; i >= 0; --i) {
        box_line_[i] = new LineControl(this);
        box_line_[i]->setObjectName(QStringLiteral("box_line"));
        // The four lines share one object name; this property tells them apart.
        box_line_[i]->setProperty("index", i);
        box_line_[i]->setVisible(false);
    }
    for (int i = 0; i < 4; ++i) {
        frame_[i] = new LineControl(this);
        frame_[i]->setObjectName(QStringLiteral("frame"));
        frame_[i]->setProperty("index", i);
        frame_[i]->setVisible(false);
    }
    PushButton8_ = button(QStringLiteral("PushButton8"), QStringLiteral("Button"));
    enter_x_ = check(QStringLiteral("enter_x"), QStringLiteral("Enter X"), true);
    enter_y_ = check(QStringLiteral("enter_y"), QStringLiteral("Enter Y"), true);
    copied_color_ = new ColorBox(this);
    copied_color_->set_fill_color(Qt::white);
    name(copied_color_, QStringLiteral("copied_color"));
    copy_color_ = check(QStringLiteral("copy_color"), QStringLiteral("Copy Color"), false);
    enter_a_ = check(QStringLiteral("enter_a"), QStringLiteral("Enter Angle"), true);
    // Without colour picking both controls disappear, whatever the hidden list says.
    // pdf_canvas_MouseDown tests the same flag before it picks a colour.
    if (!setup_.colour_picking) {
        copy_color_->setVisible(false);
        copied_color_->setVisible(false);
    }
    // Moves labels that the widened popup would cover, so it needs the labels and their places to
    // be set already.
    fit_mode_popup();
}

// The mode popup is as wide as its longest row needs in the system's font,
// never narrower than its place; a caption beside it on its right gives way
// (its right edge stays).
void preview_panel::fit_mode_popup() {
    // Under AdjustToContents the size hint covers every row. The policy is switched for the
    // measuring alone and then put back.
    const QComboBox::SizeAdjustPolicy policy = measure_mode_->sizeAdjustPolicy();
    measure_mode_->setSizeAdjustPolicy(QComboBox::AdjustToContents);
    const int needed = measure_mode_->sizeHint().width();
    measure_mode_->setSizeAdjustPolicy(policy);
    QRect popup = measure_mode_->geometry();
    if (needed <= popup.width()) return;
    popup.setWidth(needed);
    measure_mode_->setGeometry(popup);
    for (QObject* child : children()) {
        auto* caption = qobject_cast<QLabel*>(child);
        if (!caption || !caption->geometry().intersects(popup)) continue;
        QRect r = caption->geometry();
        // setLeft moves the left edge only. For a popup at x 410 that is now 170 wide, right() is
        // 579, so a caption from 542 to 656 starts at 584 and shrinks to 73 pixels.
        r.setLeft(popup.right() + 5);
        caption->setGeometry(r);
    }
}

// The lambdas drop the signals' arguments; the handlers read the controls themselves and can
// therefore also be called directly, as do_view_action does with first_button_Action.
void preview_panel::connect_handlers() {
    connect(anchor_, &QComboBox::currentIndexChanged, this, [this] { anchor_Change(); });
    connect(zoom_, &QSlider::valueChanged, this, [this] { zoom_ValueChanged(); });
    connect(live_, &QCheckBox::toggled, this, [this] { live_Action(); });
    connect(clear_button_, &QPushButton::clicked, this, [this] { clear_button_Action(); });
    connect(hor_, &QScrollBar::valueChanged, this, [this] { hor_ValueChanged(); });
    connect(ver_, &QScrollBar::valueChanged, this, [this] { ver_ValueChanged(); });
    connect(Prev_button_, &QPushButton::clicked, this, [this] { Prev_button_Action(); });
    connect(first_button_, &QPushButton::clicked, this, [this] { first_button_Action(); });
    connect(next_button_, &QPushButton::clicked, this, [this] { next_button_Action(); });
    connect(last_button_, &QPushButton::clicked, this, [this] { last_button_Action(); });
    connect(go_button_, &QPushButton::clicked, this, [this] { go_button_Action(); });
    connect(pdf_view_button_, &QPushButton::clicked, this, [this] { pdf_view_button_Action(); });
    connect(measure_mode_, &QComboBox::currentIndexChanged, this, [this] { measure_mode_Change(); });
    connect(PushButton8_, &QPushButton::clicked, this, [this] { PushButton8_Action(); });
    connect(enter_y_, &QCheckBox::toggled, this, [this] { enter_y_Action(); });
    connect(enter_a_, &QCheckBox::toggled, this, [this] { enter_a_Action(); });
    connect(copy_color_, &QCheckBox::toggled, this, [this] { copy_color_Action(); });
    // Labels and the swatch have no clicked signal, so their presses are caught in eventFilter.
    // The page field is watched for its Return key.
    for (QWidget* w : std::initializer_list<QWidget*>{p1_label_, p2_label_, copied_color_, page_field_})
        w->installEventFilter(this);
    DropTarget::install(pdf_view_button_, {[this](const QStringList& f) { pdf_view_button_DragEnter(f); },
                                           [this] { pdf_view_button_DragExit(); },
                                           [this](const QStringList& f) { pdf_view_button_DropObject(f); }});
    // The canvas shows no reaction while a drag is over it, so the enter and leave handlers stay
    // empty; DropTarget tests each before calling it.
    DropTarget::install(pdf_canvas_, {{}, {}, [this](const QStringList& f) { pdf_canvas_DropObject(f); }});
}

bool preview_panel::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() == QEvent::MouseButtonPress) {
        const QPoint p = static_cast<QMouseEvent*>(event)->position().toPoint();
        // The captions and the swatch never take the press: it goes on to
        // the panel as the window's own press.
        if (watched == p1_label_) p1_label_MouseDown(p.x(), p.y());
        else if (watched == p2_label_) p2_label_MouseDown(p.x(), p.y());
        else if (watched == copied_color_) copied_color_MouseDown(p.x(), p.y());
        return false;
    }
    if (watched == page_field_ && (event->type() == QEvent::KeyPress || event->type() == QEvent::KeyRelease)) {
        auto* k = static_cast<QKeyEvent*>(event);
        const bool enter = k->key() == Qt::Key_Return || k->key() == Qt::Key_Enter;
        if (event->type() == QEvent::KeyRelease) {
            // Both Return keys are passed as "\r", the one text that page_field_KeyUp acts on;
            // other keys pass the text they type.
            page_field_KeyUp(enter ? QStringLiteral("\r") : k->text());
            return false;
        }
        // Return acts when released; its press must not reach the window's
        // default button.
        return enter;
    }
    return QWidget::eventFilter(watched, event);
}

// ---- Places --------------------------------------------------------------------------

QRect preview_panel::place(const QWidget* control) const { return control->geometry().translated(origin_); }

// The inverse of place(). With origin_ at (12, 30) the window place (60, 67) becomes the panel
// position (48, 37). While origin_ is still (0, 0) the two are equal, and update_origin makes up
// the difference later.
void preview_panel::set_place(QWidget* control, const QRect& window_rect) {
    control->setGeometry(window_rect.translated(-origin_));
}

// With the canvas at (60, 67) in the window, canvas position (10, 10) becomes (70, 77).
QPoint preview_panel::canvas_to_window(const QPoint& p) const { return p + place(pdf_canvas_).topLeft(); }

// After these events the panel may stand elsewhere in its window. update_origin returns at once if
// it does not, so calling it too often costs little.
bool preview_panel::event(QEvent* e) {
    switch (e->type()) {
    case QEvent::Show:
    case QEvent::Resize:
    case QEvent::Move:
    case QEvent::ParentChange:
        update_origin();
        break;
    default:
        break;
    }
    return QWidget::event(e);
}

// Controls stand at their places in the host window, wherever the panel
// itself stands in it: when the panel's position in the window changes, every
// control moves by the opposite amount.
void preview_panel::update_origin() {
    // mapTo needs an ancestor to map to; a panel that is itself the window has its origin at (0,
    // 0).
    const QPoint o = window() == this ? QPoint() : mapTo(window(), QPoint(0, 0));
    if (o == origin_) return;
    // When the origin goes from (0, 0) to (12, 30), delta is (-12, -30). Child position plus
    // origin_ stays the same, which keeps place() true for each control.
    const QPoint delta = origin_ - o;
    origin_ = o;
    for (QObject* child : children()) {
        // A line keeps its end points besides its geometry and paints from them, so both points
        // are shifted and the geometry is set anew. Moving the widget alone would leave the points
        // behind.
        if (auto* line = qobject_cast<LineControl*>(child)) {
            const QPoint a = line->start() + delta, b = line->end() + delta;
            line->set_points(a.x(), a.y(), b.x(), b.y());
        } else if (auto* w = qobject_cast<QWidget*>(child)) {
            w->move(w->pos() + delta);
        }
    }
}

// Starts from the widget's current palette, so the other roles keep their colours.
void preview_panel::set_text_colour(QWidget* w, QPalette::ColorRole role, const QColor& c) {
    QPalette p = w->palette();
    p.setColor(role, c);
    w->setPalette(p);
}

// ---- Choosing the document ---------------------------------------------------------------

void preview_panel::pdf_view_button_Action() {
    const QStringList chosen = dialogs::seam().open_files(
        QStringLiteral("Select PDF"), pdf_filter(), QStandardPaths::writableLocation(QStandardPaths::DesktopLocation));
    // An empty choice returns before take_file and so keeps the current preview.
    if (chosen.isEmpty()) return;
    take_file(chosen.first(), TakenBy::Dialog);
}

// Returns true when the file is to be turned away. Only the name is judged here; take_file finds
// out whether the content can be read. An empty message in the setup makes the refusal silent.
bool preview_panel::refuse_not_pdf(const QString& file) {
    if (is_pdf_name(file)) return false;
    if (!setup_.not_pdf_message.isEmpty()) dialogs::seam().message(setup_.not_pdf_message);
    return true;
}

// The name is checked before take_file closes anything, so a refused drop leaves the open document
// alone. Of several files only the first counts.
void preview_panel::pdf_view_button_DropObject(const QStringList& files) {
    if (files.isEmpty() || refuse_not_pdf(files.first())) return;
    take_file(files.first(), TakenBy::ButtonDrop);
}

// Differs from a drop on the button in the TakenBy value: a ButtonDrop also turns the colour
// swatch white.
void preview_panel::pdf_canvas_DropObject(const QStringList& files) {
    if (files.isEmpty() || refuse_not_pdf(files.first())) return;
    take_file(files.first(), TakenBy::CanvasDrop);
}

// Also runs at every move of the drag. The caption turns green when the first file has a PDF name
// and red when the drop would be refused.
bool preview_panel::pdf_view_button_DragEnter(const QStringList& files) {
    if (!files.isEmpty())
        set_text_colour(pdf_view_button_, QPalette::ButtonText,
                        is_pdf_name(files.first()) ? QColor(0, 255, 0) : QColor(255, 0, 0));
    return false;
}

// DropTarget also calls this just before the drop handler, so the caption is black again by the
// time a dropped file is taken.
void preview_panel::pdf_view_button_DragExit() { set_text_colour(pdf_view_button_, QPalette::ButtonText, kBlack); }

QColor preview_panel::pdf_view_caption_colour() const {
    return pdf_view_button_->palette().color(QPalette::ButtonText);
}

// A choice ends the current preview first. The file then opens in an
// engine of its own; one that cannot be read leaves no document: nothing to
// page through and no page shown. A readable file stays open as the
// engine's import file, whose pages are rendered from it: a long PDF loads
// without a copy of every page.
void preview_panel::take_file(const QString& file, TakenBy how) {
    close_document();
    // The engine stays in a local until the file has passed the checks. On the early return it is
    // destroyed here and engine_ remains empty.
    auto e = std::make_unique<pdf::PdfEngine>();
    e->SetImportFlags(kPreviewImportFlags);
    const bool ok = e->OpenImportFile(file, 0, QString()) >= 0;
    // The rule every PDF tool reads a file by: a sound page tree.
    if (!ok || e->GetInPageCount() < 1 || !e->InPageTreeSound()) {
        // close_document leaves the old picture standing, since a readable file replaces it soon.
        // When none follows, it has to be removed here.
        clear_page();
        // Not left to close_document, which returns early, without touching the buttons, when
        // nothing was being viewed.
        disable_nav();
        dialogs::seam().message(QStringLiteral("Unable to read ") + QFileInfo(file).fileName());
        return;
    }
    engine_ = std::move(e);
    // 0 means that the engine holds no page copy yet; page_in_document fills it in.
    document_page_ = 0;
    viewing_ = true;
    view_pdf_ = file;
    // The slider emits no signal if it already stands at 100, and zoom_ValueChanged returns early
    // while there is no picture. z_value is therefore also set by hand.
    zoom_->setValue(100);
    z_value = 1.0;
    if (how == TakenBy::ButtonDrop) copied_color_->set_fill_color(Qt::white);
    // Runs while the new document is open and before its first page is rendered.
    document_taken(how);
    do_view_action();
}

// Expects engine_ and viewing_ to be set: the page count comes from the engine, and
// first_button_Action does nothing unless viewing_ is true.
void preview_panel::do_view_action() {
    const qint64 n = page_count();
    pdf_view_button_->setText(n == 1 ? QStringLiteral("PDF Loaded - 1 page")
                                     : QStringLiteral("PDF Loaded - ") + QString::number(n) + QStringLiteral(" pages"));
    enable_nav();
    first_button_Action();
}

// Can be called at any time; a second call finds viewing_ false and returns. The picture, the
// point fields and the zoom are not touched, which is the work of clear_page.
void preview_panel::close_document() {
    if (!viewing_) return;
    if (engine_) {
        engine_->CloseFile();
        engine_->FreePDF();
        engine_.reset();
        document_page_ = 0;
    }
    viewing_ = false;
    disable_nav();
}

void preview_panel::clear_page() {
    // A null picture switches off page drawing, measuring and zooming. The slider reset below then
    // runs into the early return of zoom_ValueChanged, so z_value and the scroll ranges are reset
    // separately.
    pdf_page = QImage();
    rendered_res = 0;
    for (LineControl* line : frame_) line->setVisible(false);
    // What the page shown before set goes with it, as before any document:
    // no paper size, the page field at 1, no zoom, the page area and its
    // scroll bars at their places and at rest.
    px_[0]->clear();
    py_[0]->clear();
    page_field_->setText(QStringLiteral("1"));
    pdf_width = pdf_height = 0;
    // With both sizes at 0 the paint draws neither the white area nor its border.
    img_width = img_height = 0;
    zoom_->setValue(100);
    z_value = 1.0;
    for (QScrollBar* s : {hor_, ver_}) {
        s->setRange(0, 100);
        s->setValue(0);
    }
    // scale_pic has resized the canvas and moved the bars to fit the last page. The setup still
    // holds their first places, in window coordinates, and set_place converts them.
    for (QWidget* w : std::initializer_list<QWidget*>{pdf_canvas_, hor_, ver_})
        if (const auto p = setup_.places.constFind(w->objectName()); p != setup_.places.cend()) set_place(w, *p);
    pdf_view_button_->setText(QStringLiteral("Select PDF"));
    pdf_canvas_->update();
}

// Lists the same controls as disable_nav; a control added to one list belongs in the other too.
void preview_panel::enable_nav() {
    for (QWidget* w : std::initializer_list<QWidget*>{first_button_, Prev_button_, next_button_, last_button_,
                                                       go_button_, page_field_})
        w->setEnabled(true);
}

void preview_panel::disable_nav() {
    for (QWidget* w : std::initializer_list<QWidget*>{first_button_, Prev_button_, next_button_, last_button_,
                                                       go_button_, page_field_})
        w->setEnabled(false);
}

// ---- Pages -------------------------------------------------------------------------------

qint64 preview_panel::page_count() const { return engine_ ? engine_->GetInPageCount() : 0; }

// Makes the engine's document hold a copy of the given page, as its page 1, and reuses a copy that
// is already there. document_page_ is 0 while the copy is being made and is set only after the
// import succeeds, so a failed import is not mistaken for the page later.
bool preview_panel::page_in_document(qint64 page) {
    if (!engine_) return false;
    if (document_page_ == page && engine_->HasDocument()) return true;
    document_page_ = 0;
    if (engine_->HasDocument()) engine_->CloseFile();
    if (!engine_->CreateNewPDF() || engine_->ImportPDFPage(page) != 1) return false;
    document_page_ = page;
    return true;
}

double preview_panel::field_number(const QLineEdit* field) const { return Module1::read_number(field->text()); }

// The new picture is stored only once it exists. A resolution that is not above 0, a page outside
// 1 to page_count() or a failed rendering therefore leaves the page shown before, with its
// lengths, as it was.
void preview_panel::render_page(qint64 page) {
    const double r = field_number(view_res_);
    if (!viewing_ || !engine_ || !(r > 0) || page < 1 || page > page_count()) return;
    const auto media = engine_->GetInBBox(page, 4);
    const auto crop = engine_->GetInBBox(page, 2);
    const auto size = Module1::shown_page_size(crop, media, engine_->GetInOrientation(page));
    if (!size) return;
    const QSize pixels = render_size(*size, r);
    // A very low resolution ends here: at 0.05 dpi a side of 595 points comes to 0.41 pixel.
    if (pixels.isEmpty()) return;
    QImage picture = engine_->RenderInPagePicture(page, pixels.width(), pixels.height());
    // A file the renderer cannot read as it stands is shown through a copy
    // of the page.
    if (picture.isNull() && page_in_document(page))
        picture = engine_->RenderPagePicture(1, pixels.width(), pixels.height(), 2, nullptr);
    if (picture.isNull()) return;
    pdf_page = std::move(picture);
    // Has to be set before scale_pic, whose paper size is computed with it. Later edits of the
    // resolution field do not change the lengths measured on this picture.
    rendered_res = r;
    scale_pic();
    pdf_canvas_->update();
}

namespace {

// The page number of the page field: its number, the fraction dropped; 0
// for a number that names no page.
qint64 page_number(double n) {
    // The upper limit keeps the cast within qint64, and NaN fails p >= 1. So 2.9 gives 2, while
    // 0.5 and -3 give 0.
    const double p = std::trunc(n);
    return p >= 1 && p < 9.0e15 ? static_cast<qint64>(p) : 0;
}

}  // namespace

void preview_panel::first_button_Action() {
    if (!viewing_) return;
    page_field_->setText(QStringLiteral("1"));
    render_page(1);
}

void preview_panel::Prev_button_Action() {
    if (!viewing_) return;
    const double n = field_number(page_field_);
    // Steps from the number in the field, not from the page shown: with 5 typed while page 2 is
    // visible, this goes to 4. At 1 the field stays and page 1 is rendered again.
    if (n > 1) page_field_->setText(Module1::number_text(n - 1));
    render_page(page_to_show());
}

void preview_panel::next_button_Action() {
    if (!viewing_) return;
    const double n = field_number(page_field_);
    // On the last page the field stays and the page is rendered again, which also picks up a
    // changed resolution.
    if (n < double(page_count())) page_field_->setText(Module1::number_text(n + 1));
    render_page(page_to_show());
}

void preview_panel::last_button_Action() {
    if (!viewing_) return;
    page_field_->setText(QString::number(page_count()));
    render_page(page_count());
}

void preview_panel::go_button_Action() {
    if (!viewing_) return;
    render_page(page_to_show());
}

// Without clamp_pages a number outside the document is passed on, and render_page ignores it. With
// it the nearest page is taken and written back: of 10 pages, 25 gives 10 and 0 gives 1.
qint64 preview_panel::page_to_show() {
    const double n = field_number(page_field_);
    const qint64 p = page_number(n);
    const qint64 count = page_count();
    if (!setup_.clamp_pages || count < 1) return p;
    // The upper side is compared as a double because page_number turns a huge number into 0.
    // Judged by p, 1e20 would lead to the first page instead of the last.
    const qint64 q = std::trunc(n) > double(count) ? count : std::max<qint64>(p, 1);
    if (q != p) page_field_->setText(QString::number(q));
    return q;
}

void preview_panel::page_field_KeyUp(const QString& key) {
    if (key == QLatin1String("\r")) go_button_Action();
}

// Lays out what depends on the picture's size and puts the view back to its middle. z_value is not
// touched, so the zoom carries over from page to page.
void preview_panel::scale_pic() {
    const double w = pdf_page.width(), h = pdf_page.height();
    pdf_width = w;
    pdf_height = h;
    const QSizeF area = fit_picture(w, h, cmax_w, cmax_h);
    img_width = area.width();
    img_height = area.height();
    // The canvas takes whole pixels while img_width and img_height keep their fractions: 1240 ×
    // 1754 in 320 × 460 gives 320 × 452.6 and a canvas of 320 × 452.
    pdf_canvas_->resize(static_cast<int>(img_width), static_cast<int>(img_height));
    const QRect c = pdf_canvas_->geometry();
    // Each bar keeps its thickness and follows the canvas at a distance of 5 pixels: under a
    // canvas at y 67 that is 452 high, the horizontal bar starts at 524.
    hor_->setGeometry(hor_->x(), c.y() + c.height() + 5, c.width(), hor_->height());
    ver_->setGeometry(c.x() + c.width() + 5, ver_->y(), ver_->width(), c.height());
    // pic_x and pic_y stay at the picture's middle as the base to which the scroll bars add their
    // values; pc_x and pc_y are the centre now shown.
    pc_x = pic_x = w / 2;
    pc_y = pic_y = h / 2;
    p_x = p_y = 0;
    // The length of the whole picture is the paper size in the chosen unit.
    px_[0]->setText(length_text(w));
    py_[0]->setText(length_text(h));
    const int l = c.x(), t = c.y(), r = c.x() + c.width(), b = c.y() + c.height();
    // Left, bottom, right and top edge in turn. The canvas geometry is relative to the panel, as
    // the end points of the lines are, so no shift by origin_ is needed.
    frame_[0]->set_points(l, t, l, b);
    frame_[1]->set_points(l, b, r, b);
    frame_[2]->set_points(r, b, r, t);
    frame_[3]->set_points(r, t, l, t);
    for (LineControl* line : frame_) line->setVisible(true);
}

// ---- Zoom and scrolling ------------------------------------------------------------------

void preview_panel::zoom_ValueChanged() {
    if (view_pdf_.isEmpty() || pdf_page.isNull()) return;
    z_value = zoom_->value() / 100.0;
    const auto range = [this](QScrollBar* bar, double size) {
        // A new zoom goes back to the middle: if the bar stood elsewhere, setValue runs its
        // handler, which recentres the view. 0 also lies within any range set below.
        bar->setValue(0);
        // Half of what the zoom hides. A picture 1240 wide at zoom 2 shows 620, so the bar runs
        // from -310 to 310 and the view cannot leave the picture. At zoom 1 both ends are 0.
        const int m = static_cast<int>(std::trunc((size - size / z_value) / 2));
        bar->setMaximum(m);
        bar->setMinimum(-m);
    };
    range(hor_, pdf_page.width());
    range(ver_, pdf_page.height());
    pdf_canvas_->update();
}

// With tracking on, the slider reports each value while it is dragged; with it off, only the value
// at release.
void preview_panel::live_Action() { zoom_->setTracking(live_->isChecked()); }

// The bar holds an offset from the middle in picture pixels: with pic_x at 620, a value of -310
// centres the view on 310.
void preview_panel::hor_ValueChanged() {
    pc_x = hor_->value() + pic_x;
    pdf_canvas_->update();
}

void preview_panel::ver_ValueChanged() {
    pc_y = ver_->value() + pic_y;
    pdf_canvas_->update();
}

// ---- The canvas ------------------------------------------------------------------------------

void preview_panel::pdf_canvas_Paint(QPainter& g) {
    // The canvas is not opaque: what lies outside the page area is the
    // tab's own background.
    const QRectF area(0, 0, img_width, img_height);
    g.fillRect(area, Qt::white);
    if (img_width >= 1 && img_height >= 1) {
        g.setPen(QPen(kBlack, 1));
        // One less each way, because an outline one pixel wide reaches a pixel beyond the width
        // and height given to drawRect.
        g.drawRect(QRectF(0, 0, img_width - 1, img_height - 1));
    }
    if (pdf_page.isNull()) return;
    const ViewWindow v = view_window(pdf_page.width(), pdf_page.height(), z_value, pc_x, pc_y);
    // Keeps the window last painted. The clicks compute their own from the same view state, so
    // they do not have to wait for a repaint.
    p_x = v.p_x;
    p_y = v.p_y;
    pw_width = v.pw_width;
    pw_height = v.pw_height;
    g.setRenderHint(QPainter::SmoothPixmapTransform);
    // Stretches the visible part over the page area; at zoom 1, centred, that part is the whole
    // picture.
    g.drawImage(area, pdf_page, QRectF(p_x, p_y, pw_width, pw_height));
}

void preview_panel::pdf_canvas_MouseMove(qint64, qint64) {}

// The popup's rows must stand in the order of the Corner values. No selection, index -1, counts as
// bottom left.
Corner preview_panel::corner() const {
    const int i = anchor_->currentIndex();
    return i >= 0 && i <= 3 ? static_cast<Corner>(i) : Corner::BottomLeft;
}

// The unit is looked up at each call, so texts written earlier keep the unit they were written in.
QString preview_panel::length_text(double pixels) const {
    return panel_length(pixels, rendered_res, Module1::pref_unit);
}

QPointF preview_panel::click_distances(qint64 x, qint64 y) const { return click_distances(x, y, corner()); }

QPointF preview_panel::click_distances(qint64 x, qint64 y, Corner from) const {
    // The visible window as the paint computes it from the view state.
    const ViewWindow v = view_window(pdf_page.width(), pdf_page.height(), z_value, pc_x, pc_y);
    // With a canvas 320 wide and a picture 1240 wide at zoom 1, a click at x 80 lies 310 picture
    // pixels from the left edge and 930 from the right.
    return corner_distances(v, double(x), double(y), pdf_canvas_->width(), pdf_canvas_->height(),
                            pdf_page.width(), pdf_page.height(), from);
}

// Reads the colour from the rendered picture, not from the screen, so the smoothing of a zoomed
// view does not change it.
void preview_panel::pick_colour(qint64 x, qint64 y) {
    const ViewWindow v = view_window(pdf_page.width(), pdf_page.height(), z_value, pc_x, pc_y);
    const QPoint pixel = pick_pixel(picture_point(v, double(x), double(y), pdf_canvas_->width(), pdf_canvas_->height()),
                                    pdf_page.size());
    if (pixel.x() < 0) return;
    copied_color_->set_fill_color(pdf_page.pixelColor(pixel));
    Module1::color_in_memory = copied_color_->fill_color();
}

// Takes one click of a measurement. With c_point at 1 it fills point 1 and copies it to the result
// row; otherwise it fills point 2 and computes the result: modes 0 and 2 give distances, 1 the
// midpoint, 3 angle and distance. c_point then stays at 2, so further clicks move point 2 until
// the "Point 1" caption, a new mode or a new corner starts over.
bool preview_panel::pdf_canvas_MouseDown(qint64 x, qint64 y) {
    // The distances need the picture: presses before the first page are
    // ignored.
    if (pdf_page.isNull()) return false;
    const int m = measure_mode_->currentIndex();
    const QPointF d = click_distances(x, y);
    const auto num = [this](const QLineEdit* f) { return field_number(f); };
    const auto fixed = [](double v) { return Module1::fixed_text(v, 2); };
    if (c_point == 1) {
        px_[1]->setText(length_text(d.x()));
        py_[1]->setText(length_text(d.y()));
        if (setup_.colour_picking && copy_color_->isChecked()) pick_colour(x, y);
        px_[3]->setText(px_[1]->text());
        py_[3]->setText(py_[1]->text());
        // Mode 0 writes X and Y here, with the click that sets point 1; the step at the end leaves
        // them to the other modes.
        if (m == 0 && enter_x_->isChecked() && sink_ready()) {
            put(Cell::X, px_[3]->text());
            put(Cell::Y, py_[3]->text());
        }
        // In mode 0 a second point is wanted only when enter_y_ is ticked. Without the tick each
        // click sets point 1 anew.
        if (enter_y_->isChecked() || m > 0) {
            c_point = 2;
            set_point_color();
        }
    } else {
        px_[2]->setText(length_text(d.x()));
        py_[2]->setText(length_text(d.y()));
        // The result is computed from the rounded texts, so it agrees with the numbers on view:
        // 10.13 and 25.50 give 15.37.
        const double x1 = num(px_[1]), y1 = num(py_[1]), x2 = num(px_[2]), y2 = num(py_[2]);
        switch (m) {
        case 0:
        case 2:
            px_[3]->setText(fixed(std::fabs(x2 - x1)));
            py_[3]->setText(fixed(std::fabs(y2 - y1)));
            break;
        case 1:
            px_[3]->setText(fixed((x1 + x2) / 2));
            py_[3]->setText(fixed((y1 + y2) / 2));
            break;
        case 3: {
            // The coordinates are distances from the chosen corner, so the angle depends on it:
            // from the bottom left y grows upwards, from the top left it grows downwards.
            const AngleDistance ad = angle_and_distance(x1, y1, x2, y2);
            px_[3]->setText(ad.angle);
            py_[3]->setText(ad.distance);
            break;
        }
        default:
            break;
        }
    }
    // Without a ready sink the click fills only the panel's own fields.
    if (!sink_ready()) return false;
    // The enter step, after every click, with what the fields hold now.
    const double x1 = num(px_[1]), y1 = num(py_[1]), x2 = num(px_[2]), y2 = num(py_[2]);
    switch (m) {
    case 0:
    case 1:
        // After the first click the result row still holds point 1, so X and Y get that first and
        // the midpoint with the second click.
        if (m == 1 && enter_x_->isChecked()) {
            put(Cell::X, px_[3]->text());
            put(Cell::Y, py_[3]->text());
        }
        // Taken from the points themselves, because in mode 1 the result row holds the midpoint
        // and not the distances.
        if (enter_y_->isChecked()) put(Cell::MaxWd, fixed(std::fabs(x1 - x2)));
        if (enter_a_->isChecked()) put(Cell::Leading, fixed(std::fabs(y1 - y2)));
        break;
    case 2:
    case 3:
        if (enter_x_->isChecked()) {
            // X and Y come from point 1 here, since the result row holds distances or an angle in
            // these modes.
            put(Cell::X, px_[1]->text());
            put(Cell::Y, py_[1]->text());
        }
        // The two result fields change roles with the mode: in mode 2 they hold the horizontal and
        // the vertical distance, in mode 3 the angle and then the distance.
        if (enter_y_->isChecked()) put(Cell::MaxWd, m == 2 ? px_[3]->text() : py_[3]->text());
        if (enter_a_->isChecked()) put(m == 2 ? Cell::Leading : Cell::Angle, m == 2 ? py_[3]->text() : px_[3]->text());
        break;
    default:
        break;
    }
    return false;
}

// ---- Measuring controls ---------------------------------------------------------------------

void preview_panel::clear_points() {
    // Row 0 is left out because the paper size belongs to the page, not to the measurement.
    // c_point is not changed either; callers that start over set it themselves.
    for (int i : {1, 2, 3}) {
        px_[i]->setText(QString());
        py_[i]->setText(QString());
    }
}

// Has to follow each change of c_point, so that the black caption names the point the next click
// sets.
void preview_panel::set_point_color() {
    set_text_colour(p1_label_, QPalette::WindowText, c_point == 1 ? kBlack : kGrey);
    set_text_colour(p2_label_, QPalette::WindowText, c_point == 1 ? kGrey : kBlack);
}

void preview_panel::measure_mode_Change() {
    static const char* const result_labels[] = {"Point", "Centre Point", "Hor & Ver Dist.", "Angle & Distance"};
    clear_points();
    c_point = 1;
    set_point_color();
    // The boxes are first unticked and locked in every case. Only a ready sink opens them again
    // below, so without one no click tries to write a value.
    for (QCheckBox* box : {enter_x_, enter_y_, enter_a_}) {
        box->setChecked(false);
        box->setEnabled(false);
    }
    p1_label_->setText(QStringLiteral("Point 1"));
    p2_label_->setText(QStringLiteral("Point 2"));
    const int m = measure_mode_->currentIndex();
    if (m >= 0 && m <= 3) {
        Label6_->setText(QLatin1String(result_labels[m]));
        enter_x_->setText(QStringLiteral("Enter X,Y"));
        // In mode 3 enter_y_ and enter_a_ stand for other values, matching the cells that
        // pdf_canvas_MouseDown writes in that mode.
        enter_y_->setText(m == 3 ? QStringLiteral("Enter Distance") : QStringLiteral("Enter Hor. Dist"));
        enter_a_->setText(m == 3 ? QStringLiteral("Enter Angle") : QStringLiteral("Enter Ver. Dist"));
    }
    if (sink_ready()) {
        enter_x_->setChecked(true);
        enter_x_->setEnabled(true);
        // Off in mode 0, where a tick would make the next click go on to point 2.
        enter_y_->setChecked(m != 0);
        enter_y_->setEnabled(true);
        enter_a_->setEnabled(true);
        enter_a_->setChecked(false);
    }
}

// Lengths counted from the old corner cannot be combined with those from the new one, so the
// measurement starts over.
void preview_panel::anchor_Change() {
    clear_points();
    c_point = 1;
    set_point_color();
}

bool preview_panel::p1_label_MouseDown(qint64, qint64) {
    clear_points();
    // Zeros instead of empty fields make the corner itself point 1. In mode 2, pressing "Point 2"
    // next and clicking 10 by 20 from the corner gives the distances 10 and 20.
    for (int i : {1, 2, 3}) {
        px_[i]->setText(QStringLiteral("0"));
        py_[i]->setText(QStringLiteral("0"));
    }
    c_point = 1;
    set_point_color();
    return false;
}

bool preview_panel::p2_label_MouseDown(qint64, qint64) {
    // Mode 0 is left out; there c_point reaches 2 through enter_y_.
    if (measure_mode_->currentIndex() > 0) {
        c_point = 2;
        set_point_color();
    }
    return false;
}

void preview_panel::clear_button_Action() { clear_points(); }

void preview_panel::copy_color_Action() {
    const bool on = copy_color_->isChecked();
    // Must come before the ticks are set: a change of mode runs measure_mode_Change, which sets
    // the same boxes itself. In mode 0 with enter_y_ off, a click on point 1 does not move on to
    // point 2, so one colour can be picked after another. With enter_x_ off these clicks write no
    // X and Y.
    measure_mode_->setCurrentIndex(0);
    enter_x_->setChecked(!on);
    enter_y_->setChecked(!on);
    for (QWidget* w : std::initializer_list<QWidget*>{measure_mode_, enter_x_, enter_y_}) w->setEnabled(!on);
}

bool preview_panel::copied_color_MouseDown(qint64, qint64) {
    copied_color_->set_fill_color(Qt::white);
    // The shared colour is reset along with the swatch, so the two stay equal.
    Module1::color_in_memory = copied_color_->fill_color();
    return false;
}

void preview_panel::PushButton8_Action() {
    const auto side = [](const QLineEdit* f) {
        // The field holds a length in the chosen unit; points() converts it, and its result is
        // read as a number once more.
        return Module1::read_number(Module1::points(Module1::read_number(f->text())));
    };
    pdf::PdfRect r;
    r.Left = side(px_[1]);
    r.Top = side(py_[1]);
    r.Right = side(px_[2]);
    r.Bottom = side(py_[2]);
    QString text;
    // Page 1 of the previewed document, whichever page is shown.
    const bool ok = page_in_document(1) && engine_->ExtractText(1, 0, r, text);
    dialogs::seam().message(ok ? text : QStringLiteral("ERROR"));
}

// ---- The rubber band -----------------------------------------------------------------------

void preview_panel::draw_box() {
    // o_x and o_y are window coordinates while the lines need panel coordinates. Width and height
    // may be negative when the drag goes left or up; set_points normalizes the rectangle.
    const QPoint o = QPoint(int(o_x), int(o_y)) - origin_;
    const int dw = int(drect_width), dh = int(drect_height);
    box_line_[0]->set_points(o.x(), o.y(), o.x() + dw, o.y());
    box_line_[1]->set_points(o.x() + dw, o.y(), o.x() + dw, o.y() + dh);
    box_line_[2]->set_points(o.x() + dw, o.y() + dh, o.x(), o.y() + dh);
    box_line_[3]->set_points(o.x(), o.y(), o.x(), o.y() + dh);
}

// Starts the rubber band if the host has a margins mode, that mode is selected and the press lies
// on the canvas. The callers keep the answer in band_, and only after true do later moves and the
// release count.
bool preview_panel::Event_MouseDown(qint64 x, qint64 y) {
    // The first test is needed because a margins_mode of -1 would otherwise equal the index of a
    // popup with no row selected.
    if (setup_.margins_mode < 0 || measure_mode_->currentIndex() != setup_.margins_mode) return false;
    // The margins need the picture's size.
    if (pdf_page.isNull()) return false;
    const QRect c = place(pdf_canvas_);
    if (x < c.x() || x > c.x() + c.width() || y < c.y() || y > c.y() + c.height()) return false;
    o_x = prev_x = x;
    o_y = prev_y = y;
    drect_width = drect_height = 0;
    draw_box();
    for (int i = 0; i < 4; ++i) box_line_[i]->setVisible(true);
    c_point = 1;
    set_point_color();
    return true;
}

void preview_panel::Event_MouseDrag(qint64 x, qint64 y) {
    const QRect c = place(pdf_canvas_);
    // Clamped before the step is taken, so the band stops at the canvas edge and meets the pointer
    // again when it returns.
    x = std::clamp<qint64>(x, c.x(), c.x() + c.width());
    y = std::clamp<qint64>(y, c.y(), c.y() + c.height());
    // Adds the step since the last event. As prev_x starts at o_x, the sum is the distance from
    // the start: from 100 to 130 and back to 120 gives 30, then 20.
    drect_width += x - prev_x;
    drect_height += y - prev_y;
    prev_x = x;
    prev_y = y;
    draw_box();
}

// Turns the band into four margins: row 1 receives the left and top distances, row 2 the right and
// bottom ones, whatever corner the anchor popup shows.
void preview_panel::Event_MouseUp(qint64 x, qint64 y) {
    const QRect c = place(pdf_canvas_);
    x = std::clamp<qint64>(x, c.x(), c.x() + c.width());
    y = std::clamp<qint64>(y, c.y(), c.y() + c.height());
    for (int i = 0; i < 4; ++i) box_line_[i]->setVisible(false);
    // After a drag to the left or upwards the release point lies before the start. The swap makes
    // o_x and o_y the upper left corner, as the margins below expect.
    if (x < o_x) std::swap(x, o_x);
    if (y < o_y) std::swap(y, o_y);
    c_point = 2;
    set_point_color();
    const double w = pdf_page.width(), h = pdf_page.height();
    const ViewWindow v = view_window(w, h, z_value, pc_x, pc_y);
    // The position is made relative to the canvas before it is scaled, since the band is kept in
    // window coordinates.
    const auto picture_x = [&](qint64 wx) { return double(wx - c.x()) / c.width() * v.pw_width + v.p_x; };
    const auto picture_y = [&](qint64 wy) { return double(wy - c.y()) / c.height() * v.pw_height + v.p_y; };
    px_[1]->setText(length_text(picture_x(o_x)));
    py_[1]->setText(length_text(picture_y(o_y)));
    // Right and bottom are counted from the far edges. At zoom 1, with a picture 1240 wide on a
    // canvas 320 wide at x 60, a release at 300 lies at 930, which leaves 310 pixels.
    px_[2]->setText(length_text(w - picture_x(x)));
    py_[2]->setText(length_text(h - picture_y(y)));
}

// Presses on the panel beside its controls are the window's own presses.
void preview_panel::mousePressEvent(QMouseEvent* e) {
    // Presses that a label leaves unhandled also arrive here, with their position already relative
    // to the panel; origin_ turns it into a window position.
    const QPoint w = e->position().toPoint() + origin_;
    band_ = Event_MouseDown(w.x(), w.y());
}

void preview_panel::mouseMoveEvent(QMouseEvent* e) {
    if (!band_) return;
    const QPoint w = e->position().toPoint() + origin_;
    Event_MouseDrag(w.x(), w.y());
}

void preview_panel::mouseReleaseEvent(QMouseEvent* e) {
    if (!band_) return;
    // Cleared first, so a further release does not compute the margins again.
    band_ = false;
    const QPoint w = e->position().toPoint() + origin_;
    Event_MouseUp(w.x(), w.y());
}

}  // namespace vdlayout
