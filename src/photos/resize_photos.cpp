/*
 * Runs a window that takes pictures from a folder or a drop, frames, recolours and turns them, and
 * writes cropped copies to a destination folder. A picture that has been read goes through take_up
 * into two images: source, the base that adjustments start from, and photo, the one shown and
 * saved. Control changes rebuild photo through apply or move the crop through drawphoto, which
 * stores the rectangle that card_Paint draws and save_current cuts out. The list photos and the
 * place photonumber in it drive skipping, single saves and batches. Listing a folder and saving a
 * batch let events run in between, so busy_ is set around both to turn away other work and hold
 * back closing.
 */
#include "photos/resize_photos.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QCloseEvent>
#include <QCoreApplication>
#include <QDir>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QFileInfo>
#include <QFrame>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QMimeData>
#include <QMouseEvent>
#include <QPainter>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSignalBlocker>
#include <QSlider>
#include <QStandardPaths>
#include <QTabWidget>
#include <QToolButton>

#include <cmath>

#include "controls/type_size.h"
#include "platform/files/file_names.h"
#include "platform/files/safe_file.h"
#include "services/app_object.h"
#include "services/file_types.h"
#include "services/small_dialogs.h"
#include "services/tool_table.h"
#include "shared/dialogs.h"
#include "shared/helpers.h"
#include "shared/module1.h"
#include "shared/units.h"

using photos::Crop;
using photos::Format;

namespace {

// The tab page's controls lie on a panel of their own over the tab panel,
// below its tab, so that they keep the window positions they are given
// whatever the style makes of the tab.
const QPoint page_origin(46, 46);

const QString job_completed = QStringLiteral("Job completed.");

QString desktop_folder() { return QStandardPaths::writableLocation(QStandardPaths::DesktopLocation); }

// A number typed into a field: the number its text begins with, cut toward
// zero where a whole number is needed.
double number_in(const QLineEdit* field) { return Module1::read_number(field->text()); }
// The limit 9.2e18 lies just under 2^63, where qint64 ends and the cast would no longer be
// defined. Infinity, NaN and anything larger in size give 0. So 20.9 gives 20 and -3.7 gives -3.
qint64 whole_in(const QLineEdit* field) {
    const double v = number_in(field);
    return std::isfinite(v) && std::fabs(v) < 9.2e18 ? qint64(v) : 0;
}

// Zero counts as positive: 0 gives "+0" and 12 gives "+12", while -5 keeps the minus sign that
// QString::number writes.
QString signed_text(int v) { return (v >= 0 ? QStringLiteral("+") : QString()) + QString::number(v); }

QColor fill_of(const QFrame* swatch) { return swatch->palette().color(QPalette::Window); }

// Changes one role in a copy of the palette, so the swatch's other colours, such as the black of
// its frame line, stay as they are. The colour shows because the swatches are made with
// autoFillBackground on.
void set_fill(QFrame* swatch, const QColor& colour) {
    QPalette p = swatch->palette();
    p.setColor(QPalette::Window, colour);
    swatch->setPalette(p);
}

QString name_of(const QString& path) { return QFileInfo(path).fileName(); }

}  // namespace

// ---- Card and segmented control ---------------------------------------------------------

namespace photos {

// The card holds no picture itself: painting, presses and drops are handed to the window, which
// must therefore outlive it. The translucent background lets the white swatch beneath show where
// card_Paint draws nothing.
picture_card::picture_card(resize_photos* window, QWidget* parent) : QWidget(parent), window_(window) {
    setAttribute(Qt::WA_TranslucentBackground);
    setAcceptDrops(true);
}

// Keeps the order of the files given, so the first one left is the one card_DropObject takes up.
// While accepted_ is empty nothing is accepted; Event_Open sets the types.
QStringList picture_card::accepted_files(const QStringList& files) const {
    QStringList out;
    if (accepted_.isEmpty()) return out;
    for (const QString& f : files)
        if (app::accepts(accepted_, f)) out << f;
    return out;
}

// Qt allows painting on a widget only within its paint event, so the painter lives for this call
// alone and card_Paint must not keep it.
void picture_card::paintEvent(QPaintEvent*) {
    QPainter g(this);
    window_->card_Paint(g);
}

// An ignored press goes on to the parent widget. card_MouseDown returns false on each of its
// paths, so the page gets the press too, after it has been handled.
void picture_card::mousePressEvent(QMouseEvent* event) {
    const QPoint at = event->position().toPoint();
    if (!window_->card_MouseDown(at.x(), at.y())) event->ignore();
}

// A widget that does not accept a drag on entry gets no drop from it, so one acceptable file among
// those dragged is enough to let the drag in.
void picture_card::dragEnterEvent(QDragEnterEvent* event) {
    if (!accepted_files(files::local_files(event->mimeData())).isEmpty()) event->acceptProposedAction();
}

void picture_card::dragMoveEvent(QDragMoveEvent* event) {
    if (!accepted_files(files::local_files(event->mimeData())).isEmpty()) event->acceptProposedAction();
}

// The files are filtered again here because the drag tests keep no result. With nothing acceptable
// the drop is left unaccepted, and the window is not told of it.
void picture_card::dropEvent(QDropEvent* event) {
    const QStringList files = accepted_files(files::local_files(event->mimeData()));
    if (files.isEmpty()) return;
    event->acceptProposedAction();
    window_->card_DropObject(files);
}

// Lays the buttons side by side and sizes the control to hold them: three captions at 43 pixels
// put buttons at x = 0, 43 and 86 and end with a width of 129.
segmented_control::segmented_control(const QStringList& captions, int segment_width, QWidget* parent)
    : QWidget(parent), group_(new QButtonGroup(this)) {
    group_->setExclusive(true);
    int x = 0;
    for (const QString& caption : captions) {
        auto* b = new QToolButton(this);
        b->setText(caption);
        b->setCheckable(true);
        b->setToolButtonStyle(Qt::ToolButtonTextOnly);
        b->setGeometry(x, 0, segment_width, 22);
        // The id is taken before the button is appended, so it equals the button's index in
        // segments_, counted from 0.
        group_->addButton(b, int(segments_.size()));
        segments_ << b;
        x += segment_width;
    }
    resize(x, 22);
}

// Gives -1 when no segment is checked, which is the state from construction until select is called
// or a button is pressed.
int segmented_control::selected() const {
    for (int i = 0; i < segments_.size(); ++i)
        if (segments_[i]->isChecked()) return i;
    return -1;
}

// The exclusive group unchecks the former segment by itself. An index for which segment gives no
// button changes nothing.
void segmented_control::select(int index) {
    if (QAbstractButton* b = segment(index)) b->setChecked(true);
}

}  // namespace photos

// ---- Construction -------------------------------------------------------------------------

resize_photos::resize_photos(QWidget* parent) : QWidget(parent) {
    setObjectName(QStringLiteral("resize_photos"));
    setWindowTitle(QStringLiteral("RESIZE PHOTOS"));
    setWindowFlags(Qt::Window | Qt::WindowTitleHint | Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint |
                   Qt::WindowMinimizeButtonHint);
    setMinimumSize(64, 64);
    setMaximumSize(32000, 32000);
    resize(900, 600);
    // The order matters: connect_controls needs the widgets to exist, and the starting values set
    // in create_controls must not run the handlers, which read other controls. Event_Open comes
    // last and fills in the state that belongs to those values.
    create_controls();
    connect_controls();
    Event_Open();
}

resize_photos::~resize_photos() = default;

void resize_photos::create_controls() {
    // Positions are given in window coordinates. A child of the page has page_origin taken off:
    // rect, given at 168, 147, lies at 122, 101 within the page. A direct child of the window
    // keeps its numbers. The parent must be set before this is called.
    const auto place = [this](QWidget* w, const char* name, int left, int top, int width, int height) {
        w->setObjectName(QLatin1String(name));
        const QPoint origin = w->parentWidget() == this ? QPoint() : page_origin;
        w->setGeometry(left - origin.x(), top - origin.y(), width, height);
    };
    const auto label = [&](const char* name, const QString& caption, Qt::Alignment align, int left, int top,
                           int width, int height) {
        auto* l = new QLabel(caption, page_);
        l->setAlignment(align | Qt::AlignVCenter);
        l->setTextInteractionFlags(Qt::NoTextInteraction);
        place(l, name, left, top, width, height);
        return l;
    };
    const auto field = [&](const char* name, const QString& text, int left, int top, int width) {
        auto* f = new QLineEdit(text, page_);
        place(f, name, left, top, width, 22);
        return f;
    };
    const auto button = [&](const char* name, const QString& caption, int left, int top, int width, int height) {
        auto* b = new QPushButton(caption, page_);
        b->setAutoDefault(false);
        b->setDefault(false);
        place(b, name, left, top, width, height);
        return b;
    };
    const auto group = [&](const char* name, const QString& caption, int left, int top, int width, int height) {
        auto* g = new QGroupBox(caption, page_);
        place(g, name, left, top, width, height);
        return g;
    };
    const auto folder_area = [&](const char* name, int left, int top) {
        auto* a = new QPlainTextEdit(page_);
        a->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        a->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        // Disabling the area keeps its text from being edited; the folder is changed through the
        // group box around it.
        a->setEnabled(false);
        // A press on the text goes to the group box around it.
        a->setAttribute(Qt::WA_TransparentForMouseEvents);
        place(a, name, left, top, 180, 49);
        return a;
    };
    const auto radio = [&](const char* name, const QString& caption, int left, int top, int width) {
        auto* r = new QRadioButton(caption, page_);
        place(r, name, left, top, width, 20);
        return r;
    };
    const auto check = [&](const char* name, const QString& caption, int left, int top, int width) {
        auto* c = new QCheckBox(caption, page_);
        place(c, name, left, top, width, 20);
        return c;
    };
    const auto slider = [&](const char* name, int low, int high, int page_step, int left, int top) {
        auto* s = new QSlider(Qt::Horizontal, page_);
        s->setRange(low, high);
        // The start value is set before connect_controls runs, so it calls no handler. It must lie
        // within the range just given, or QSlider would move it to the nearer end.
        s->setValue(0);
        s->setSingleStep(1);
        s->setPageStep(page_step);
        // With tracking on, valueChanged comes while the handle is being dragged, so the picture
        // follows the drag and not just its end.
        s->setTracking(true);
        place(s, name, left, top, 100, 20);
        return s;
    };
    const auto swatch = [&](const char* name, int left, int top, int width, int height) {
        auto* f = new QFrame(page_);
        f->setFrameShape(QFrame::Box);
        f->setLineWidth(1);
        f->setAutoFillBackground(true);
        QPalette p = f->palette();
        p.setColor(QPalette::Window, Qt::white);
        p.setColor(QPalette::WindowText, Qt::black);
        f->setPalette(p);
        place(f, name, left, top, width, height);
        return f;
    };
    const auto coloured = [](QLabel* l, const QColor& c) {
        QPalette p = l->palette();
        p.setColor(QPalette::WindowText, c);
        l->setPalette(p);
    };

    TabPanel1_ = new QTabWidget(this);
    TabPanel1_->addTab(new QWidget, QStringLiteral("RESIZE PHOTOS"));
    TabPanel1_->setCurrentIndex(0);
    place(TabPanel1_, "TabPanel1", 46, 20, 800, 525);
    page_ = new QWidget(this);
    page_->setObjectName(QStringLiteral("page_resize_photos"));
    // The tab panel ends at 20 + 525 = 545, so the page, which begins at 46, is 545 - 46 = 499
    // high and ends at the same edge.
    page_->setGeometry(page_origin.x(), page_origin.y(), 800, 545 - page_origin.y());

    // The swatch is a frame around the card: 4 pixels wider and higher, and placed 2 further left
    // and up, it shows 2 pixels on each side. It is made first because later siblings lie on top.
    // PushButton1_Action keeps the same margin when the card changes size.
    rect_ = swatch("rect", 168, 147, 204, 254);
    card_ = new photos::picture_card(this, page_);
    place(card_, "card", 170, 149, 200, 250);
    Label1_ = label("Label1", QStringLiteral("Width"), Qt::AlignRight, 141, 482, 44, 20);
    Label2_ = label("Label2", QStringLiteral("Height"), Qt::AlignLeft, 347, 482, 44, 20);
    dow_ = field("dow", QStringLiteral("20"), 188, 480, 60);
    doh_ = field("doh", QStringLiteral("25"), 284, 480, 60);
    PushButton1_ = button("PushButton1", QStringLiteral("Change"), 228, 513, 80, 20);
    PushButton2_ = button("PushButton2", QStringLiteral("Restore"), 351, 513, 80, 20);
    res_ = field("res", QStringLiteral("300"), 474, 480, 48);
    Label7_ = label("Label7", QStringLiteral("Resolution"), Qt::AlignRight, 404, 482, 68, 18);
    // Group boxes are siblings of what they surround, not parents. They have to be made before it,
    // or they would lie over it and take its presses.
    destbox_ = group("destbox", QStringLiteral("Destination folder"), 443, 367, 194, 78);
    dest_ = folder_area("dest", 450, 387);
    homebox_ = group("homebox", QStringLiteral("Home folder"), 174, 58, 194, 78);
    home_ = folder_area("home", 181, 78);
    GroupBox1_ = group("GroupBox1", QStringLiteral("Crop"), 427, 262, 81, 93);
    tl_ = radio("tl", QString(), 437, 284, 20);
    tc_ = radio("tc", QString(), 459, 284, 20);
    tr_ = radio("tr", QString(), 481, 284, 20);
    cr_ = radio("cr", QString(), 481, 306, 20);
    cc_ = radio("cc", QString(), 459, 306, 20);
    cl_ = radio("cl", QString(), 437, 306, 20);
    br_ = radio("br", QString(), 481, 328, 20);
    bc_ = radio("bc", QString(), 459, 328, 20);
    bl_ = radio("bl", QString(), 437, 328, 20);
    ccolor_ = swatch("ccolor", 191, 415, 25, 25);
    touch_ = check("touch", QStringLiteral("Touch Up"), 224, 417, 80);
    bs_ = field("bs", QStringLiteral("5"), 306, 416, 40);
    PushButton3_ = button("PushButton3", QStringLiteral("Rotate CW"), 539, 284, 90, 22);
    PushButton4_ = button("PushButton4", QStringLiteral("Rotate CCW"), 539, 312, 90, 22);
    rang_ = field("rang", QStringLiteral("90"), 636, 298, 44);
    PushButton5_ = button("PushButton5", QStringLiteral("Skip"), 474, 513, 80, 20);
    PushButton6_ = button("PushButton6", QStringLiteral("Save"), 597, 513, 80, 20);
    depth_ = field("depth", QStringLiteral("8"), 572, 480, 36);
    depth_->setEnabled(false);
    Label8_ = label("Label8", QStringLiteral("Depth"), Qt::AlignRight, 528, 482, 42, 18);
    GroupBox2_ = group("GroupBox2", QStringLiteral("Resize"), 435, 58, 245, 56);
    rauto_ = radio("rauto", QStringLiteral("Auto"), 447, 80, 70);
    rwidth_ = radio("rwidth", QStringLiteral("Width"), 527, 80, 70);
    rheight_ = radio("rheight", QStringLiteral("Height"), 607, 80, 70);
    rauto_->setChecked(true);
    indexlist_ = check("indexlist", QStringLiteral("Index"), 645, 425, 57);
    all_ = check("all", QStringLiteral("All"), 645, 482, 50);
    // The order of the captions is what the saving code counts on: segment 0 keeps the picture's
    // own type, 1 is JPEG and 2 is PNG.
    pict_type_ = new photos::segmented_control({QStringLiteral("ORG"), QStringLiteral("JPEG"), QStringLiteral("PNG")}, 43,
                                               page_);
    place(pict_type_, "pict_type", 548, 452, 129, 22);
    o_res_ = field("o_res", QString(), 474, 452, 48);
    o_res_->setReadOnly(true);
    {
        QPalette p = o_res_->palette();
        p.setColor(QPalette::Text, QColor(153, 153, 153));
        o_res_->setPalette(p);
    }
    Label9_ = label("Label9", QStringLiteral("Original"), Qt::AlignRight, 404, 454, 68, 18);
    zoom_ = slider("zoom", -100, 300, 1, 435, 124);
    // The ranges of hor and ver are placeholders until a picture is taken up; reset_sliders then
    // sets them from its size.
    hor_ = slider("hor", 0, 100, 20, 435, 153);
    ver_ = slider("ver", 0, 100, 20, 435, 182);
    Label4_ = label("Label4", QStringLiteral("Horizontal"), Qt::AlignLeft, 540, 153, 80, 20);
    Label5_ = label("Label5", QStringLiteral("Vertical"), Qt::AlignLeft, 540, 182, 80, 20);
    Label6_ = label("Label6", QStringLiteral("Brightness"), Qt::AlignLeft, 540, 211, 75, 20);
    bright_ = slider("bright", -255, 255, 1, 435, 211);
    Label10_ = label("Label10", QStringLiteral("Contrast"), Qt::AlignLeft, 540, 240, 75, 20);
    contrast_ = slider("contrast", -255, 255, 1, 435, 240);
    Label3_ = label("Label3", QStringLiteral("Zoom"), Qt::AlignLeft, 540, 124, 80, 20);
    br_value_ = label("br_value", QStringLiteral("0"), Qt::AlignLeft, 617, 211, 40, 20);
    cr_value_ = label("cr_value", QStringLiteral("0"), Qt::AlignLeft, 617, 240, 40, 20);
    red_ = slider("red", -255, 255, 1, 712, 182);
    green_ = slider("green", -255, 255, 1, 712, 211);
    blue_ = slider("blue", -255, 255, 1, 712, 240);
    Label11_ = label("Label11", QStringLiteral("Adjust RGB"), Qt::AlignHCenter, 692, 156, 126, 20);
    Label12_ = label("Label12", QStringLiteral("R"), Qt::AlignRight, 692, 182, 16, 20);
    Label13_ = label("Label13", QStringLiteral("G"), Qt::AlignRight, 692, 211, 16, 20);
    Label14_ = label("Label14", QStringLiteral("B"), Qt::AlignRight, 692, 240, 16, 20);
    coloured(Label12_, QColor(255, 0, 0));
    coloured(Label13_, QColor(0, 161, 0));
    coloured(Label14_, QColor(0, 0, 255));
    invert_iamge_ = check("invert_iamge", QStringLiteral("Invert Image"), 56, 147, 100);
    Canvas1_ = new QLabel(page_);
    Canvas1_->setAttribute(Qt::WA_TranslucentBackground);
    Canvas1_->setScaledContents(true);
    place(Canvas1_, "Canvas1", 776, 58, 50, 50);
    Label15_ = label("Label15", QStringLiteral("mm"), Qt::AlignHCenter, 251, 482, 30, 20);
    Label16_ = label("Label16", QStringLiteral("To enter a value in inches or cm e.g. .8in or 2cm"), Qt::AlignLeft, 141,
                     458, 250, 16);
    // The hint is set at 10 points, smaller where the system's font would
    // not fit it into its 250 pixels.
    controls::fit_type_size(Label16_, 10, Label16_->width());
    copyright_label_ = new QLabel(this);
    copyright_label_->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    copyright_label_->setTextInteractionFlags(Qt::NoTextInteraction);
    place(copyright_label_, "copyright_label", 712, 560, 141, 20);

    // The nine anchor buttons form one group, the three resize buttons another.
    anchors_ = new QButtonGroup(this);
    // All these radio buttons share one parent, and Qt would treat them as a single exclusive set.
    // Without separate groups, choosing a resize mode would clear the crop anchor.
    for (QRadioButton* b : {tl_, tc_, tr_, cr_, cc_, cl_, br_, bc_, bl_}) anchors_->addButton(b);
    // The middle anchor is checked once its group holds it. Checked earlier, it would have
    // unchecked rauto_, which has the same parent.
    cc_->setChecked(true);
    fits_ = new QButtonGroup(this);
    for (QRadioButton* b : {rauto_, rwidth_, rheight_}) fits_->addButton(b);
}

void resize_photos::connect_controls() {
    connect(dow_, &QLineEdit::textChanged, this, &resize_photos::dow_TextChange);
    connect(doh_, &QLineEdit::textChanged, this, &resize_photos::doh_TextChange);
    connect(PushButton1_, &QPushButton::clicked, this, &resize_photos::PushButton1_Action);
    connect(PushButton2_, &QPushButton::clicked, this, &resize_photos::PushButton2_Action);
    const std::pair<QRadioButton*, void (resize_photos::*)()> anchors[] = {
        {tl_, &resize_photos::tl_Action}, {tc_, &resize_photos::tc_Action}, {tr_, &resize_photos::tr_Action},
        {cr_, &resize_photos::cr_Action}, {cc_, &resize_photos::cc_Action}, {cl_, &resize_photos::cl_Action},
        {br_, &resize_photos::br_Action}, {bc_, &resize_photos::bc_Action}, {bl_, &resize_photos::bl_Action}};
    // A change of choice sends toggled twice, from the button going off and from the one going on.
    // The handlers look at isChecked and act on the second alone. The same holds for the three
    // resize buttons.
    for (const auto& [b, handler] : anchors) connect(b, &QRadioButton::toggled, this, handler);
    connect(PushButton3_, &QPushButton::clicked, this, &resize_photos::PushButton3_Action);
    connect(PushButton4_, &QPushButton::clicked, this, &resize_photos::PushButton4_Action);
    connect(PushButton5_, &QPushButton::clicked, this, &resize_photos::PushButton5_Action);
    connect(PushButton6_, &QPushButton::clicked, this, &resize_photos::PushButton6_Action);
    connect(rauto_, &QRadioButton::toggled, this, &resize_photos::rauto_Action);
    connect(rwidth_, &QRadioButton::toggled, this, &resize_photos::rwidth_Action);
    connect(rheight_, &QRadioButton::toggled, this, &resize_photos::rheight_Action);
    connect(indexlist_, &QCheckBox::toggled, this, &resize_photos::indexlist_Action);
    connect(zoom_, &QSlider::valueChanged, this, &resize_photos::zoom_ValueChanged);
    connect(hor_, &QSlider::valueChanged, this, &resize_photos::hor_ValueChanged);
    connect(ver_, &QSlider::valueChanged, this, &resize_photos::ver_ValueChanged);
    connect(bright_, &QSlider::valueChanged, this, &resize_photos::bright_ValueChanged);
    connect(contrast_, &QSlider::valueChanged, this, &resize_photos::contrast_ValueChanged);
    connect(red_, &QSlider::valueChanged, this, &resize_photos::red_ValueChanged);
    connect(green_, &QSlider::valueChanged, this, &resize_photos::green_ValueChanged);
    connect(blue_, &QSlider::valueChanged, this, &resize_photos::blue_ValueChanged);
    connect(invert_iamge_, &QCheckBox::toggled, this, &resize_photos::invert_iamge_Action);
    // Labels and group boxes have no clicked signal that would serve here, so their presses are
    // caught by eventFilter. A widget added to this list also needs an entry in the table there.
    for (QWidget* w : std::initializer_list<QWidget*>{destbox_, homebox_, Label4_, Label5_, Label6_, Label10_, Label3_,
                                                      Label11_, Label12_, Label13_, Label14_})
        w->installEventFilter(this);
}

// Looks the pressed widget up in a table and runs its handler. The handlers return false, so the
// widget still gets the press. The second press of a double click arrives as MouseButtonDblClick
// and is passed on without running a handler again.
bool resize_photos::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() != QEvent::MouseButtonPress) return QWidget::eventFilter(watched, event);
    const QPoint at = static_cast<QMouseEvent*>(event)->position().toPoint();
    const std::pair<QObject*, bool (resize_photos::*)(int, int)> presses[] = {
        {destbox_, &resize_photos::destbox_MouseDown}, {homebox_, &resize_photos::homebox_MouseDown},
        {Label4_, &resize_photos::Label4_MouseDown},   {Label5_, &resize_photos::Label5_MouseDown},
        {Label6_, &resize_photos::Label6_MouseDown},   {Label10_, &resize_photos::Label10_MouseDown},
        {Label3_, &resize_photos::Label3_MouseDown},   {Label11_, &resize_photos::Label11_MouseDown},
        {Label12_, &resize_photos::Label12_MouseDown}, {Label13_, &resize_photos::Label13_MouseDown},
        {Label14_, &resize_photos::Label14_MouseDown}};
    for (const auto& [w, handler] : presses)
        if (w == watched) return (this->*handler)(at.x(), at.y());
    return QWidget::eventFilter(watched, event);
}

// ---- Opening and closing -------------------------------------------------------

void resize_photos::Event_Open() {
    copyright_label_->setText(app::copyright_notice());
    // Sets up the state that matches what the controls show at the start: anchor 2, 2 is the
    // middle button, and 20 by 25 is the text of the size fields. No folder is listed here; that
    // waits for a choice of home folder.
    do_variant();
    card_->set_accepted_types(app::images::All());
    homefolder = desktop_folder();
    home_->setPlainText(name_of(homefolder));
    // Until a picture is taken up, photofolder holds this folder; from then on it holds the path
    // of the current picture's file. Code that uses it as a file therefore checks first that photo
    // or source is not null.
    photofolder = homefolder;
    // Only the path is set here. The folder itself is made, where it is missing, when a save opens
    // it.
    destinationfolder = QDir(homefolder).filePath(QStringLiteral("Edited Pictures"));
    dest_->setPlainText(photos::folder_text(destinationfolder));
    horc = 2;
    verc = 2;
    {
        const QSignalBlocker block(cc_);
        cc_->setChecked(true);
    }
    ow = 20;
    oh = 25;
    pict_ext = 0;
    seg_item = pict_type_->segment(0);
    pict_type_->select(0);
}

void resize_photos::Event_Close() {
    // The original pictures were never changed, so there is nothing to put
    // back; an index file still open is finished.
    close_index();
    app::remove_open_window(QStringLiteral("resize_photos"));
}

void resize_photos::closeEvent(QCloseEvent* event) {
    // A batch save yields to the event loop while it runs; the window stays
    // until it has finished and then closes.
    if (held_close_.hold(event, busy_)) return;
    Event_Close();
    event->accept();
}

// The label scales its contents, so a pixmap of another size is stretched to the 50 by 50 square
// it was given.
void resize_photos::do_variant() { Canvas1_->setPixmap(app::KelvorySmall()); }

// Empty when no index file is open. save_single compares the value before and after open_index to
// learn whether that call opened a new one.
QString resize_photos::index_path() const { return ino_ ? ino_->target() : QString(); }

// ---- The current picture -----------------------------------------------------------

void resize_photos::take_up(const QString& file, const QImage& picture, bool show_depth, bool reset_bright) {
    // Makes a picture the current one. source and photo share their pixels at first, since QImage
    // copies them only on writing. Both are set before reset_sliders, which reads photo's size and
    // whose brightness change can run apply on source.
    photofolder = file;
    source = picture;
    photo = picture;
    photoname = name_of(file);
    if (show_depth) depth_->setText(QString::number(photo.depth()));
    reset_sliders(reset_bright);
    o_res_->setText(QString::number(photos::horizontal_dpi(photo)));
    // The slider resets redraw only where a value really changed, so the crop for the new picture
    // is worked out here in any case.
    drawphoto();
}

// The offsets span half the picture's width and height either way; they,
// the zoom and (when asked) the brightness go back to 0.
void resize_photos::reset_sliders(bool reset_bright) {
    const auto span = [](QSlider* s, int side) {
        // Half is cut to a whole number: a side of 3001 gives -1500 to 1500. Narrowing the range
        // can already move the value and run drawphoto with the sliders half set; the callers call
        // drawphoto once more at the end.
        s->setRange(-(side / 2), side / 2);
        s->setValue(0);
    };
    span(hor_, photo.width());
    span(ver_, photo.height());
    zoom_->setValue(0);
    if (reset_bright) bright_->setValue(0);
}

// Moves on to the next picture that can be read, reporting each one that cannot. When none is left
// it returns false with photonumber at the last entry and the current picture still in place. An
// empty list has size - 1 = -1, so a photonumber of 0 ends the loop at once.
bool resize_photos::next_picture() {
    while (photonumber < photos.size() - 1) {
        ++photonumber;
        const QString file = photos[photonumber];
        // The member photos does not hide the namespace of the same name here: a name before :: is
        // looked up among namespaces and types alone.
        photos::ReadResult r = photos::read_picture(file);
        if (r.picture.isNull()) {
            dialogs::seam().message(r.error);
            continue;
        }
        take_up(file, r.picture, true, true);
        return true;
    }
    return false;
}

// Gathers the sliders, the fit, the anchor, the card and the target size into one Framing and
// stores the crop rectangle that results. Nothing is painted here; update asks Qt for a paint
// event later. Whatever changes one of these inputs has to call this, or both the view and the
// next save use the old crop.
void resize_photos::drawphoto() {
    if (photo.isNull()) return;
    photos::Framing f;
    f.picture_width = photo.width();
    f.picture_height = photo.height();
    f.fit = rheight_->isChecked() ? photos::Fit::Height
            : rauto_->isChecked() ? photos::Fit::Auto
                                  : photos::Fit::Width;
    f.zoom = zoom_->value();
    f.hor = hor_->value();
    f.ver = ver_->value();
    f.card_width = card_->width();
    f.card_height = card_->height();
    f.ow = ow;
    f.oh = oh;
    // horc carries the anchor's row and verc its column, each from 1 to 3, as anchor stores them.
    f.horc = int(horc);
    f.verc = int(verc);
    // Zoom -100 or a card side of 0 give no rectangle: the last one stays.
    if (const std::optional<Crop> c = photos::crop_rect(f)) {
        cpl = c->left;
        cpt = c->top;
        cpw = c->width;
        cph = c->height;
    }
    card_->update();
}

void resize_photos::redraw() { drawphoto(); }

void resize_photos::card_Paint(QPainter& g) {
    // Painting only draws: the crop rectangle is worked out by drawphoto,
    // which every change that moves it calls.
    if (photo.isNull() || card_->width() <= 0 || card_->height() <= 0) return;
    const Crop crop{cpl, cpt, cpw, cph};
    // Stretching the crop is costly, so the result is kept until the picture, the crop or the card
    // size changes. cacheKey stands for the image's contents and changes when they are written to,
    // which is how a touch-up stroke makes the preview stale. A preview that could not be made is
    // tried again at the next paint.
    if (preview_.isNull() || preview_key_ != photo.cacheKey() || !(preview_crop_ == crop) ||
        preview_.size() != card_->size()) {
        preview_ = photos::stretched_crop(photo, crop, card_->size());
        preview_key_ = photo.cacheKey();
        preview_crop_ = crop;
    }
    if (!preview_.isNull()) g.drawImage(0, 0, preview_);
}

void resize_photos::card_DropObject(const QStringList& files) {
    const QStringList accepted = card_->accepted_files(files);
    // During a listing or a batch save the drop is turned away, as the running loop depends on the
    // current picture.
    if (accepted.isEmpty() || busy_) return;
    const QString file = accepted.front();
    photos::ReadResult r = photos::read_picture(file);
    if (r.picture.isNull()) {
        dialogs::seam().message(r.error);
        return;
    }
    // photonumber stays where it is: the dropped picture does not join the list, and the next save
    // or skip goes on from the former place.
    take_up(file, r.picture, false, true);
}

bool resize_photos::card_MouseDown(int x, int y) {
    if (photo.isNull()) return false;
    // The press is carried from card coordinates through the crop rectangle into the picture's own
    // pixels, so a stroke or a picked colour lands on the right spot at any zoom.
    const photos::Pixel p = photos::card_to_pixel(x, y, card_->width(), card_->height(), Crop{cpl, cpt, cpw, cph});
    if (touch_->isChecked()) {
        // The stroke goes into photo and not into source, so the next adjustment, which starts
        // from source, leaves it out, as does a batch save.
        photos::paint_disc(photo, p.x, p.y, whole_in(bs_), fill_of(ccolor_).rgb());
        drawphoto();
    } else if (p.x >= 0 && p.y >= 0 && p.x < photo.width() && p.y < photo.height()) {
        // The bounds are tested above because the crop can reach past the picture's edge, where
        // there is no pixel to read. QColor made from the pixel value ignores its alpha, so the
        // swatch colour is opaque.
        set_fill(ccolor_, QColor(photo.pixel(int(p.x), int(p.y))));
    }
    return false;
}

// ---- Target size and restore ------------------------------------------------------

void resize_photos::unit_text_change(QLineEdit* field) {
    // Acts as soon as the last two characters form a unit, in either case: while "2cm" is typed,
    // "2" and "2c" stay as they are, and the final "m" turns the text into its value of 20
    // millimetres. Text without a unit is read as millimetres already.
    const QString text = field->text();
    const QString end = text.right(2).toLower();
    if (end != QLatin1String("in") && end != QLatin1String("mm") && end != QLatin1String("cm")) return;
    // The output size is read in millimetres, so a typed unit becomes
    // millimetres whatever the preferred unit.
    field->setText(Module1::convert_units(text, u"mm"));
}

void resize_photos::dow_TextChange() { unit_text_change(dow_); }
void resize_photos::doh_TextChange() { unit_text_change(doh_); }

// Takes over the typed size for framing. Whole millimetres are used here, so 20.9 counts as 20.
// The card and its frame are resized before drawphoto, which reads the card's size.
void resize_photos::PushButton1_Action() {
    ow = whole_in(dow_);
    oh = whole_in(doh_);
    const QSize card = photos::card_size(ow, oh);
    card_->resize(card);
    rect_->resize(card + QSize(4, 4));
    rect_->update();
    drawphoto();
}

// Reads the file again, which drops turns, strokes and adjustments together, since source is
// replaced too. If the file cannot be read any more, the picture on the card stays.
void resize_photos::PushButton2_Action() {
    if (photo.isNull() || busy_) return;
    photos::ReadResult r = photos::read_picture(photofolder);
    if (r.picture.isNull()) {
        dialogs::seam().message(r.error);
        return;
    }
    take_up(photofolder, r.picture, false, true);
}

// ---- Folders ------------------------------------------------------------------------

bool resize_photos::destbox_MouseDown(int, int) {
    if (busy_) return false;
    const QString folder = dialogs::seam().select_folder(QStringLiteral("Destination Folder Selection"), desktop_folder(),
                                                         QStringLiteral("Select as Destination Folder"));
    // An empty answer means the dialog was cancelled, and the former folder is kept.
    if (folder.isEmpty()) return false;
    destinationfolder = folder;
    dest_->setPlainText(photos::folder_text(folder));
    return false;
}

// Lists the chosen folder and shows the first picture in it that can be read. The destination
// moves along to "Edited Pictures" under the new folder, replacing one chosen before, so a
// different destination has to be picked after the home folder.
bool resize_photos::homebox_MouseDown(int, int) {
    if (busy_) return false;
    const QString folder = dialogs::seam().select_folder(QStringLiteral("Home Folder Selection"), desktop_folder(),
                                                         QStringLiteral("Select as Home Folder"));
    if (folder.isEmpty()) return false;
    homefolder = folder;
    home_->setPlainText(photos::folder_text(folder));
    destinationfolder = QDir(folder).filePath(QStringLiteral("Edited Pictures"));
    dest_->setPlainText(photos::folder_text(destinationfolder));
    photos.clear();
    {
        // list_pictures calls yield while it works, so clicks and close requests can arrive in the
        // middle. The disabled page and busy_ keep handlers from using photos before it is
        // assigned.
        busy_ = true;
        page_->setEnabled(false);
        photos = photos::list_pictures(folder, [this] { yield(); });
        page_->setEnabled(true);
        busy_ = false;
    }
    dialogs::seam().message(QString::number(photos.size()) + QStringLiteral(" pictures available."));
    // A close asked for during the listing is let through now; there is no point in loading a
    // picture after that.
    if (held_close_.release(this)) return false;
    // With an empty list the picture already on the card, if there is one, stays the current one.
    if (photos.isEmpty()) return false;
    for (qsizetype i = 0; i < photos.size(); ++i) {
        photos::ReadResult r = photos::read_picture(photos[i]);
        if (r.picture.isNull()) {
            dialogs::seam().message(r.error);
            continue;
        }
        // The place is set to the picture found, not to the start of the list: if entries 0 and 1
        // cannot be read, saving and skipping go on from 2.
        photonumber = i;
        take_up(photos[i], r.picture, false, false);
        return false;
    }
    // No picture of the list can be read: the list is done.
    photonumber = photos.size() - 1;
    return false;
}

// ---- Crop anchor and resize choice ---------------------------------------------------

void resize_photos::anchor(QRadioButton* button, qint64 row, qint64 column) {
    // The button being switched off calls this as well and must not overwrite the choice.
    if (!button->isChecked()) return;
    horc = row;
    verc = column;
    // Offsets are measured from the anchor, so a new one starts at 0. When both sliders are at 0
    // already they send no signal, which is why drawphoto is called directly too.
    hor_->setValue(0);
    ver_->setValue(0);
    drawphoto();
}

void resize_photos::tl_Action() { anchor(tl_, 1, 1); }
void resize_photos::tc_Action() { anchor(tc_, 1, 2); }
void resize_photos::tr_Action() { anchor(tr_, 1, 3); }
void resize_photos::cl_Action() { anchor(cl_, 2, 1); }
void resize_photos::cc_Action() { anchor(cc_, 2, 2); }
void resize_photos::cr_Action() { anchor(cr_, 2, 3); }
void resize_photos::bl_Action() { anchor(bl_, 3, 1); }
void resize_photos::bc_Action() { anchor(bc_, 3, 2); }
void resize_photos::br_Action() { anchor(br_, 3, 3); }

// A new fit choice puts both offsets back; the anchor stays as chosen.
void resize_photos::fit_changed(QRadioButton* button) {
    // As in anchor, the button going off is passed over, and drawphoto is called directly because
    // sliders already at 0 send no signal.
    if (!button->isChecked()) return;
    hor_->setValue(0);
    ver_->setValue(0);
    drawphoto();
}

void resize_photos::rauto_Action() { fit_changed(rauto_); }
void resize_photos::rwidth_Action() { fit_changed(rwidth_); }
void resize_photos::rheight_Action() { fit_changed(rheight_); }

// ---- Sliders and labels ------------------------------------------------------------------

void resize_photos::zoom_ValueChanged() { drawphoto(); }
void resize_photos::hor_ValueChanged() { drawphoto(); }
void resize_photos::ver_ValueChanged() { drawphoto(); }

void resize_photos::bright_ValueChanged() {
    // The text is set first, as adj_bright can be slow on a large picture or end in an error
    // message.
    br_value_->setText(signed_text(bright_->value()));
    adj_bright();
}

void resize_photos::contrast_ValueChanged() {
    cr_value_->setText(signed_text(contrast_->value()));
    adj_contrast();
}

void resize_photos::red_ValueChanged() { adj_rgb(); }
void resize_photos::green_ValueChanged() { adj_rgb(); }
void resize_photos::blue_ValueChanged() { adj_rgb(); }
void resize_photos::invert_iamge_Action() { invert(); }

// A press on a slider's label puts the slider back to 0 and then redraws
// or rebuilds the picture.
bool resize_photos::reset(std::initializer_list<QSlider*> sliders, void (resize_photos::*then)()) {
    // A slider already at 0 sends no valueChanged, so the handler given in then is run in any
    // case. After a real change the work is done a second time, with the same result.
    for (QSlider* s : sliders) s->setValue(0);
    (this->*then)();
    return false;
}

bool resize_photos::Label3_MouseDown(int, int) { return reset({zoom_, hor_, ver_}, &resize_photos::drawphoto); }
bool resize_photos::Label4_MouseDown(int, int) { return reset({hor_}, &resize_photos::drawphoto); }
bool resize_photos::Label5_MouseDown(int, int) { return reset({ver_}, &resize_photos::drawphoto); }
bool resize_photos::Label6_MouseDown(int, int) { return reset({bright_}, &resize_photos::adj_bright); }
bool resize_photos::Label10_MouseDown(int, int) { return reset({contrast_}, &resize_photos::adj_contrast); }
// "Adjust RGB" puts the horizontal offset back, as "Horizontal" does.
bool resize_photos::Label11_MouseDown(int, int) { return reset({hor_}, &resize_photos::drawphoto); }
// For the three colours the picture is rebuilt by adj_rgb, through the slider's own signal; the
// drawphoto passed here just refreshes the crop and the view.
bool resize_photos::Label12_MouseDown(int, int) { return reset({red_}, &resize_photos::drawphoto); }
bool resize_photos::Label13_MouseDown(int, int) { return reset({green_}, &resize_photos::drawphoto); }
bool resize_photos::Label14_MouseDown(int, int) { return reset({blue_}, &resize_photos::drawphoto); }

// ---- Colour adjustments ----------------------------------------------------------------

// Each adjustment starts again from the picture as read (and turned), so the
// last one made is the one shown; touch-up strokes are dropped with it.
void resize_photos::apply(const photos::Table& r, const photos::Table& g, const photos::Table& b) {
    if (photo.isNull()) return;
    // Tables that change nothing need no new image: photo shares source's pixels again, without a
    // copy.
    if (photos::is_identity(r) && photos::is_identity(g) && photos::is_identity(b)) {
        photo = source;
    } else {
        // The preview made from the picture shown must not keep its memory
        // shared: the mapping writes into it.
        preview_key_ = 0;
        // The old image is handed over so that its memory can be used again, and photo is null
        // until one of the branches below gives it a picture. Both do so before anything can
        // paint, including the message box, which lets events run.
        QImage into = std::move(photo);
        if (!photos::apply_tables(source, into, r, g, b)) {
            photo = source;
            dialogs::seam().message(QStringLiteral("Unable to adjust the picture ") + photoname +
                                    QStringLiteral(": not enough memory."));
        } else {
            photo = std::move(into);
        }
    }
    drawphoto();
}

void resize_photos::adj_bright() {
    const photos::Table t = photos::offset_table(bright_->value());
    apply(t, t, t);
}

void resize_photos::adj_contrast() {
    const photos::Table t = photos::contrast_table(contrast_->value());
    apply(t, t, t);
}

// One table per channel, built from all three sliders, so moving one keeps the settings of the
// other two.
void resize_photos::adj_rgb() {
    apply(photos::offset_table(red_->value()), photos::offset_table(green_->value()),
          photos::offset_table(blue_->value()));
}

// Unchecking the box applies an offset of 0, the same table as a brightness of 0 gives.
void resize_photos::invert() {
    const photos::Table t = invert_iamge_->isChecked() ? photos::invert_table() : photos::offset_table(0);
    apply(t, t, t);
}

// ---- Rotation and skipping -----------------------------------------------------------------

// The turn is made in memory: the picture's file stays as it is, and the
// turned picture is what later adjustments, Restore aside, start from and
// what a batch save writes for it.
void resize_photos::rotate(double degrees) {
    if (photo.isNull() || busy_) return;
    // The turn starts from photo, not source, so adjustments and strokes visible now become part
    // of the new source and can no longer be undone with the sliders. Restore is the way back.
    QImage t = photos::turned(photo, degrees);
    if (t.isNull()) {
        dialogs::seam().message(QStringLiteral("Unable to turn the picture ") + photoname +
                                QStringLiteral(": not enough memory."));
        return;
    }
    // source has to be replaced before the sliders are reset: a brightness going back to 0 runs
    // apply, which would otherwise bring back the picture as it was before the turn.
    source = t;
    photo = t;
    // The turn may change the sides, and the offset ranges follow: 400 by 300 turned by 90 degrees
    // is 300 by 400, so hor then spans -150 to 150 and ver -200 to 200.
    reset_sliders(true);
    drawphoto();
}

void resize_photos::PushButton3_Action() { rotate(number_in(rang_)); }
// The same field serves both directions: 90 turns by 90 with one button and by -90 with the other.
void resize_photos::PushButton4_Action() { rotate(-number_in(rang_)); }

// The closing message comes both at the end of the list and when none of the remaining pictures
// can be read. In either case the current picture stays on the card.
void resize_photos::PushButton5_Action() {
    if (busy_) return;
    if (photonumber >= photos.size() - 1 || !next_picture()) dialogs::seam().message(job_completed);
}

// ---- Index file ------------------------------------------------------------------------

void resize_photos::indexlist_Action() {
    // A new choice of the box ends the index file kept so far (it may be
    // followed by one under another name).
    close_index();
    if (indexlist_->isChecked()) app::show_message();
}

bool resize_photos::check_index_name() {
    const QString name = Module1::index_name;
    if (name.trimmed().isEmpty()) {
        dialogs::seam().message(QStringLiteral("Please enter a name for the index file."));
        return false;
    }
    // open_index joins this name to the destination folder, and QDir::filePath gives an absolute
    // path back unchanged. A name with a path in it could thus put the index somewhere else.
    if (!photos::plain_file_name(name)) {
        dialogs::seam().message(QStringLiteral("The index file name \"") + name +
                                QStringLiteral("\" is not a plain file name."));
        return false;
    }
    return true;
}

QString resize_photos::index_refusal(bool batch) const {
    // The index is put in place when it closes, after the pictures: one
    // named like an output of the job would replace that picture. The job's
    // outputs: a batch writes the pictures from the current place in the
    // list to its end; single saves write the current picture, and keep the
    // index open through the saves of the pictures after it.
    int segment = 0;
    while (segment <= 2 && !(pict_type_->segment(segment) && pict_type_->segment(segment)->isChecked())) ++segment;
    // With five pictures and photonumber at 2, a batch is checked against entries 2, 3 and 4. A
    // single save is checked against the current picture, which may be a dropped one outside the
    // list, and entries 3 and 4.
    QStringList names;
    if (!batch) names << photoname;
    // photonumber can stand past the end after a batch, and the list may be empty; the two bounds
    // then leave the loop without a step.
    for (qint64 i = batch ? photonumber : photonumber + 1; i >= 0 && i < photos.size(); ++i)
        names << name_of(photos[i]);
    for (const QString& name : names) {
        // Names alone are compared, which is enough because the index and the pictures go to the
        // same folder.
        if (photos::output_name(name, photos::output_format(segment, name)) != Module1::index_name) continue;
        return QStringLiteral("The index file ") + Module1::index_name +
               QStringLiteral(" has the name of the output of ") + name + QLatin1Char('.');
    }
    return QString();
}

// Keeps the open index when name and folder are unchanged, so that lines from several single saves
// gather in one file. Otherwise the former index is finished first, and it stays finished even if
// the new one is refused below.
bool resize_photos::open_index(bool batch) {
    const QString path = QDir(destinationfolder).filePath(Module1::index_name);
    const bool kept = ino_ && ino_->target() == QFileInfo(path).absoluteFilePath();
    if (!kept) {
        close_index();
        const QString refused = refused_output(path);
        if (!refused.isEmpty()) {
            dialogs::seam().message(QStringLiteral("The index file ") + Module1::index_name +
                                    QStringLiteral(" would replace a picture being worked on."));
            return false;
        }
    }
    // Checked at every save: the output format may have changed since the
    // index was opened.
    if (const QString taken = index_refusal(batch); !taken.isEmpty()) {
        dialogs::seam().message(taken);
        return false;
    }
    if (kept) return true;
    // The file goes into ino_ only once it is open, so the other methods can take a non-null ino_
    // as ready for writing.
    auto file = std::make_unique<files::SafeFile>(path);
    if (!file->open()) {
        dialogs::seam().message(
            Module1::io_error(QStringLiteral("Unable to create the index file "), path, file->error_code()));
        return false;
    }
    ino_ = std::move(file);
    return true;
}

// Without an open index nothing happens. The names are written in UTF-8, one to a line, in the
// order in which the pictures were saved.
void resize_photos::write_index_line(const QString& name) {
    if (!ino_) return;
    ino_->write((name + QLatin1Char('\n')).toUtf8());
}

bool resize_photos::close_index() {
    if (!ino_) return true;
    // The file is taken out of ino_ before the commit. Whatever the result, no index is open
    // afterwards, so a failed one is not committed a second time and events handled during the
    // message find none.
    std::unique_ptr<files::SafeFile> file = std::move(ino_);
    if (file->commit()) return true;
    dialogs::seam().message(QStringLiteral("Unable to write the index file ") + name_of(file->target()) +
                            QLatin1Char('\r') + file->error_string());
    return false;
}

// ---- Saving ---------------------------------------------------------------------------------

QString resize_photos::refused_output(const QString& out) const {
    // An output never replaces a picture of the list or the current one:
    // compared by the files they are (links and ".." resolved).
    const QFileInfo target(out);
    // Two paths are made for the output. at resolves the folder alone, so /a/link/p.jpg with link
    // leading to /b gives /b/p.jpg even before the file exists. real also follows the output
    // itself where it is a link to some other file.
    const QString at = QDir(target.absolutePath()).canonicalPath() + QLatin1Char('/') + target.fileName();
    const QString real = target.exists() ? target.canonicalFilePath() : at;
    QStringList originals = photos;
    // A dropped picture is not in the list and has to be added. Without a picture photofolder may
    // still name a folder, so it is left out.
    if (!photo.isNull()) originals << photofolder;
    for (const QString& p : originals) {
        const QString c = QFileInfo(p).canonicalFilePath();
        // An original that no longer exists has an empty canonical path; there is nothing left to
        // replace.
        if (c.isEmpty() || (c != at && c != real)) continue;
        return p == photofolder ? QStringLiteral("Unable to save ") + photoname +
                                      QStringLiteral(": its output would replace the picture itself.")
                                : QStringLiteral("Unable to save ") + photoname + QStringLiteral(": its output ") +
                                      target.fileName() + QStringLiteral(" would replace the picture ") + name_of(p) +
                                      QLatin1Char('.');
    }
    return QString();
}

// The output format: the first selected segment of the type choice, and
// for "ORG" the picture's own extension. pict_ext ends as 1 for JPEG, 2 for
// PNG (3 when no segment is selected), and stays 0 under "ORG" for an
// extension other than jpg, jpeg, tif and png, which is saved as PNG.
Format resize_photos::output_choice() {
    // The loop counts in the member itself, so leaving it early keeps the index of the checked
    // segment, and running through leaves 3.
    for (pict_ext = 0; pict_ext <= 2; ++pict_ext) {
        seg_item = pict_type_->segment(int(pict_ext));
        if (seg_item && seg_item->isChecked()) break;
    }
    // The format returned to save_current comes from this call. The lines after it adjust pict_ext
    // and leave the format alone.
    const Format f = photos::output_format(int(pict_ext), photoname);
    if (pict_ext == 0 && f == Format::Jpeg) pict_ext = 1;
    else if (pict_ext == 0 && QFileInfo(photoname).suffix().compare(QLatin1String("png"), Qt::CaseInsensitive) == 0)
        pict_ext = 2;
    return f;
}

// Writes photo as shown, cut to the rectangle last stored by drawphoto, so that must be up to date
// for the current picture. The output path is tested before the picture is made, which spares the
// work when the save is refused. error must not be null; it is emptied first and holds the reason
// when false is returned.
bool resize_photos::save_current(QSize size, qint64 resolution, QString* error) {
    const Format format = output_choice();
    const QString out = QDir(destinationfolder).filePath(photos::output_name(photoname, format));
    *error = refused_output(out);
    if (!error->isEmpty()) return false;
    const QImage picture = photos::output_picture(photo, Crop{cpl, cpt, cpw, cph}, size, resolution);
    if (picture.isNull()) {
        *error = QStringLiteral("Unable to make the output of ") + photoname + QStringLiteral(": not enough memory.");
        return false;
    }
    return photos::write_picture(picture, out, format, error);
}

// Checks what can be refused up front, in order of cost: the state, the index name, the size and
// then the folder, which may be created. Only a single save needs a current picture; a batch reads
// its own.
void resize_photos::PushButton6_Action() {
    if (busy_) return;
    const bool batch = all_->isChecked();
    if (!batch && photo.isNull()) {
        dialogs::seam().message(QStringLiteral("No picture to save."));
        return;
    }
    // Everything that can refuse the job is checked before anything is written.
    if (indexlist_->isChecked() && !check_index_name()) return;
    // The resolution is cut to a whole number, while width and height keep their fractions: 20.5
    // mm is saved as 20.5.
    const qint64 resolution = whole_in(res_);
    const double width_mm = number_in(dow_);
    const double height_mm = number_in(doh_);
    const std::optional<QSize> size = photos::output_size(width_mm, height_mm, resolution);
    if (!size) {
        dialogs::seam().message(photos::output_size_refused(width_mm, height_mm, resolution));
        return;
    }
    // The destination is opened once (made where it is missing), a link on
    // the way followed only where it is the user's own way there, and held:
    // every picture and the index go into that very folder, whatever is
    // renamed or linked there meanwhile.
    const files::HeldFolder destination = files::HeldFolder::open_safely(destinationfolder, true, nullptr);
    // The held folder is a local variable on purpose: it stays held until this method returns,
    // which is after the save below has finished. It must not be moved into a narrower scope.
    if (!destination.held()) {
        dialogs::seam().message(QStringLiteral("Unable to create the folder ") + photos::folder_text(destinationfolder) +
                                QLatin1Char('.'));
        return;
    }
    if (batch) save_batch(*size, resolution);
    else save_single(*size, resolution);
}

// Saves the current picture, notes it in the index and shows the next one. The index stays open
// from one save to the next and is closed when no further picture can be shown.
void resize_photos::save_single(QSize size, qint64 resolution) {
    const bool index = indexlist_->isChecked();
    const QString index_before = index_path();
    // The index is opened before the picture is written, so a refused index leaves the destination
    // without a picture that is not listed.
    if (index && !open_index(false)) return;
    QString error;
    if (!save_current(size, resolution, &error)) {
        // An index file that this save opened holds no line: it goes.
        if (index && index_path() != index_before) ino_.reset();
        // An index carried over from earlier saves stays open, so the user can change a setting
        // and save again without losing its lines.
        dialogs::seam().message(error);
        return;
    }
    if (index) write_index_line(photoname);
    if (photonumber < photos.size() - 1 && next_picture()) return;
    // close_index has shown its own message on failure, and a report of completion after it would
    // contradict it.
    if (index && !close_index()) return;
    dialogs::seam().message(job_completed);
}

// Saves from the current place to the end of the list with the chosen fit and anchor. take_up sets
// zoom and offsets to 0 for each picture, so a framing made by hand is not carried into a batch. A
// failure is collected and does not stop the run.
void resize_photos::save_batch(QSize size, qint64 resolution) {
    // The folder is read once for the leftovers of killed saves of all the
    // pictures, not once for each.
    const files::temporaries::Visit visit(destinationfolder);
    const bool index = indexlist_->isChecked();
    // This must come before busy_ is set and the page disabled, because leaving here does not undo
    // either.
    if (index && !open_index(true)) return;
    QStringList failures;
    qint64 looked_at = 0;
    busy_ = true;
    page_->setEnabled(false);
    while (photonumber <= photos.size() - 1) {
        const QString file = photos[photonumber];
        ++looked_at;
        // The current picture is saved as read and turned; the others are
        // read from their files.
        QImage picture;
        if (file == photofolder && !source.isNull()) {
            // source and not photo: turns are kept, while adjustments and strokes that were not
            // followed by a turn are left out.
            picture = source;
        } else {
            photos::ReadResult r = photos::read_picture(file);
            if (r.picture.isNull()) {
                failures << r.error;
                ++photonumber;
                yield();
                continue;
            }
            picture = std::move(r.picture);
        }
        take_up(file, picture, true, true);
        // source and photo hold the pixels by now; this extra reference is given up so that it
        // does not keep them alive longer.
        picture = QImage();
        QString error;
        if (save_current(size, resolution, &error)) {
            // The line follows the successful write, so the index names just the pictures that
            // were saved.
            if (index) write_index_line(photoname);
        } else {
            failures << error;
        }
        // After the last picture photonumber equals photos.size(). Another batch then finds
        // nothing to do, and Skip reports that the job is completed.
        ++photonumber;
        card_->update();
        // Lets the card repaint and the window answer between two pictures. A close request that
        // arrives here is held until the end.
        yield();
    }
    page_->setEnabled(true);
    busy_ = false;
    // Closed before the messages, since the report of completion depends on whether the index
    // could be written.
    const bool index_written = !index || close_index();
    if (!failures.isEmpty()) {
        // looked_at counts the pictures of this run, not of the list: five pictures started at
        // entry 2 with one failure give "1 of 3 pictures were not saved:".
        dialogs::seam().message(QString::number(failures.size()) + QStringLiteral(" of ") + QString::number(looked_at) +
                                QStringLiteral(" pictures were not saved:") + QLatin1Char('\r') +
                                failures.join(QLatin1Char('\r')));
    } else if (index_written) {
        dialogs::seam().message(job_completed);
    }
    // This has to stay last: a close held during the batch goes through now, after the index is
    // finished and the user has seen the result.
    held_close_.release(this);
}

// Handlers of this window can run inside this call. Set busy_ before using it in a loop, and do
// not assume afterwards that the state is unchanged unless its handlers check busy_.
void resize_photos::yield() { QCoreApplication::processEvents(); }
