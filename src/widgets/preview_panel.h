#pragma once

// The preview and measuring panel: one page of a PDF rendered on a canvas,
// zoomed and scrolled, paged through, and measured with the mouse (points,
// centres, distances, angles, the margins of a dragged rectangle) in the
// preferred unit; a click can also pick the colour of the rendered page.
//
// The panel keeps the previewed document in a PDF engine of its own, so it
// never shares a document with another user of the PDF layer. Its host (the
// variable-data window, the PDF viewer) gives what differs between them in a
// PanelSetup (the places of the controls, the rows of the two popups, the
// rubber-band mode, colour picking) and a MeasureSink that takes measured
// values. The controls carry the names of the window's controls, with
// accessors of the same names; places are in the host window's coordinates
// (the panel maps them onto itself wherever it stands in the window).
//
// The mode-dependent handlers (the mode and corner changes, the clicks on the
// canvas and on the point captions) are virtual: a host whose measuring
// differs overrides them and keeps the rest.

#include <QCheckBox>
#include <QComboBox>
#include <QHash>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRect>
#include <QScrollBar>
#include <QSlider>
#include <QStringList>
#include <QWidget>
#include <array>
#include <memory>

#include "controls/color_box.h"
#include "widgets/line_control.h"
#include "widgets/page_geometry.h"

namespace pdf {
class PdfEngine;
}

namespace vdlayout {

// The cells of a field row that measured values go to.
enum class Cell { X, Y, Angle, MaxWd, Leading };

// Where the "Enter" boxes send measured values.
class MeasureSink {
public:
    virtual ~MeasureSink() = default;
    // True when values can be taken (the variable-data window: the field
    // table has rows and one of them is selected).
    virtual bool ready() const = 0;
    virtual void put(Cell cell, const QString& text) = 0;
};

struct PanelSetup {
    QStringList mode_rows;    // rows of measure_mode
    int mode_row = 0;         // selected at creation
    QStringList anchor_rows;  // rows of anchor, in Corner order
    int anchor_row = 0;
    bool anchor_enabled = true;
    // The row of measure_mode in which a rectangle dragged over the page
    // measures its margins to the page's edges; -1 for none.
    int margins_mode = -1;
    // Whether "Copy Color" picks the colour under a point-1 click.
    bool colour_picking = false;
    // The largest size of the page area on the canvas.
    double cmax_w = 320, cmax_h = 460;
    // Control places in the host window's coordinates, by control name
    // ("box_line" and "frame" members have none: the panel places them).
    QHash<QString, QRect> places;
    // Controls created hidden.
    QStringList hidden;
    // What a file dropped on the panel that is no PDF by its name is told;
    // empty: the drop is refused without a word.
    QString not_pdf_message = QStringLiteral("Template is not a PDF file.");
    // Whether a page number outside 1 to the page count is brought into
    // range (and written back) instead of rendering nothing.
    bool clamp_pages = false;
};

// How the panel was given the file it views.
enum class TakenBy { Dialog, ButtonDrop, CanvasDrop };

class PdfCanvas;

class preview_panel : public QWidget {
    Q_OBJECT

public:
    explicit preview_panel(PanelSetup setup, QWidget* parent = nullptr);
    ~preview_panel() override;

    // The sink the "Enter" boxes write into; the panel owns it.
    void set_sink(std::unique_ptr<MeasureSink> sink) { sink_ = std::move(sink); }
    const PanelSetup& setup() const { return setup_; }

    // ---- Controls --------------------------------------------------------------
    QComboBox* anchor() const { return anchor_; }
    QSlider* zoom() const { return zoom_; }
    QCheckBox* live() const { return live_; }
    QLineEdit* px_0() const { return px_[0]; }
    QLineEdit* py_0() const { return py_[0]; }
    QLineEdit* px_1() const { return px_[1]; }
    QLineEdit* py_1() const { return py_[1]; }
    QLineEdit* px_2() const { return px_[2]; }
    QLineEdit* py_2() const { return py_[2]; }
    QLineEdit* px_3() const { return px_[3]; }
    QLineEdit* py_3() const { return py_[3]; }
    QLabel* p1_label() const { return p1_label_; }
    QLabel* p2_label() const { return p2_label_; }
    QLabel* Label6() const { return Label6_; }
    QLabel* Label7() const { return Label7_; }
    QPushButton* clear_button() const { return clear_button_; }
    QScrollBar* hor() const { return hor_; }
    QScrollBar* ver() const { return ver_; }
    QLineEdit* view_res() const { return view_res_; }
    QLabel* Label13() const { return Label13_; }
    QLineEdit* pdf_file1() const { return pdf_file1_; }
    QLabel* Label2() const { return Label2_; }
    QLineEdit* page_field() const { return page_field_; }
    QPushButton* Prev_button() const { return Prev_button_; }
    QPushButton* first_button() const { return first_button_; }
    QPushButton* next_button() const { return next_button_; }
    QPushButton* last_button() const { return last_button_; }
    QPushButton* go_button() const { return go_button_; }
    QLabel* unit_label() const { return unit_label_; }
    QLabel* Label28() const { return Label28_; }
    QPushButton* pdf_view_button() const { return pdf_view_button_; }
    QLabel* Label38() const { return Label38_; }
    QLabel* Label39() const { return Label39_; }
    QComboBox* measure_mode() const { return measure_mode_; }
    QWidget* pdf_canvas() const;
    LineControl* box_line(qint64 index) const { return box_line_.at(static_cast<size_t>(index)); }
    LineControl* frame(qint64 index) const { return frame_.at(static_cast<size_t>(index)); }
    QPushButton* PushButton8() const { return PushButton8_; }
    QCheckBox* enter_x() const { return enter_x_; }
    QCheckBox* enter_y() const { return enter_y_; }
    QCheckBox* enter_a() const { return enter_a_; }
    ColorBox* copied_color() const { return copied_color_; }
    QCheckBox* copy_color() const { return copy_color_; }

    // A control's place in the host window's coordinates.
    QRect place(const QWidget* control) const;
    void set_place(QWidget* control, const QRect& window_rect);

    // ---- State -------------------------------------------------------------------
    // True while the panel holds a previewed document.
    bool viewing() const { return viewing_; }
    // The file of the previewed document; kept when the document is closed.
    QString view_pdf() const { return view_pdf_; }
    // The engine of the previewed document (nullptr while none is held): the
    // viewed file is its import file.
    pdf::PdfEngine* document() const { return engine_.get(); }
    // Ends the preview: the document is closed and freed, the navigation
    // disabled. The picture shown stays. Nothing happens with no document.
    void close_document();

    QImage pdf_page;            // the rendered page; null until one is shown
    double rendered_res = 0;    // the resolution pdf_page was rendered at
    const QImage& surf() const { return pdf_page; }
    double pdf_width = 0, pdf_height = 0;  // the picture's size in pixels
    double cmax_w = 320, cmax_h = 460;     // the largest page area
    double img_width = 0, img_height = 0;  // the page area (the canvas size)
    double z_value = 1.0;                  // zoom factor
    double pic_x = 0, pic_y = 0;           // centre of the picture
    double pc_x = 0, pc_y = 0;             // centre of the visible part
    double p_x = 0, p_y = 0;               // visible window, from the last paint
    double pw_width = 0, pw_height = 0;
    qint64 c_point = 1;                    // 1: the next click measures point 1
    qint64 o_x = 0, o_y = 0, prev_x = 0, prev_y = 0;  // rubber band, window coordinates
    qint64 drect_width = 0, drect_height = 0;

    // ---- Handlers ------------------------------------------------------------------
    void pdf_view_button_Action();
    void pdf_view_button_DropObject(const QStringList& files);
    bool pdf_view_button_DragEnter(const QStringList& files);
    void pdf_view_button_DragExit();
    void pdf_canvas_DropObject(const QStringList& files);
    QColor pdf_view_caption_colour() const;

    void first_button_Action();
    void Prev_button_Action();
    void next_button_Action();
    void last_button_Action();
    void go_button_Action();
    void page_field_KeyUp(const QString& key);
    void zoom_ValueChanged();
    void live_Action();
    void hor_ValueChanged();
    void ver_ValueChanged();

    void pdf_canvas_Paint(QPainter& g);
    virtual bool pdf_canvas_MouseDown(qint64 x, qint64 y);
    void pdf_canvas_MouseMove(qint64 x, qint64 y);

    virtual void measure_mode_Change();
    virtual void anchor_Change();
    virtual bool p1_label_MouseDown(qint64 x, qint64 y);
    virtual bool p2_label_MouseDown(qint64 x, qint64 y);
    void clear_button_Action();
    void copy_color_Action();
    bool copied_color_MouseDown(qint64 x, qint64 y);
    void enter_y_Action() {}
    void enter_a_Action() {}
    void PushButton8_Action();

    // The host window's own mouse events over the panel (window
    // coordinates): the rubber band of the margins mode.
    bool Event_MouseDown(qint64 x, qint64 y);
    void Event_MouseDrag(qint64 x, qint64 y);
    void Event_MouseUp(qint64 x, qint64 y);

    // ---- Methods ---------------------------------------------------------------------
    void do_view_action();
    void scale_pic();
    void enable_nav();
    void disable_nav();
    void clear_points();
    void set_point_color();
    void draw_box();

    // A window position of a canvas position, and back.
    QPoint canvas_to_window(const QPoint& p) const;

protected:
    bool event(QEvent* e) override;
    bool eventFilter(QObject* watched, QEvent* event) override;
    void mousePressEvent(QMouseEvent* e) override;
    void mouseMoveEvent(QMouseEvent* e) override;
    void mouseReleaseEvent(QMouseEvent* e) override;

    // The panel length text of a distance in picture pixels, at the
    // resolution of the shown picture.
    QString length_text(double pixels) const;
    // The distances of a canvas click from the chosen corner (or from the
    // one given), in picture pixels.
    QPointF click_distances(qint64 x, qint64 y) const;
    QPointF click_distances(qint64 x, qint64 y, Corner corner) const;
    // Called when a readable file has become the viewed document, before its
    // first page is shown.
    virtual void document_taken(TakenBy) {}
    Corner corner() const;
    MeasureSink* sink() const { return sink_.get(); }
    bool sink_ready() const { return sink_ && sink_->ready(); }
    void put(Cell cell, const QString& text) {
        if (sink_) sink_->put(cell, text);
    }
    void pick_colour(qint64 x, qint64 y);

private:
    friend class PdfCanvas;
    void build();
    void connect_handlers();
    void take_file(const QString& file, TakenBy how);
    // Leaves the panel without a page, as it opens: no picture, no frame,
    // no paper size, the page field at 1, the zoom at 100, the page area
    // and its scroll bars at their places and the button's caption back to
    // "Select PDF".
    void clear_page();
    void fit_mode_popup();
    bool refuse_not_pdf(const QString& file);
    void render_page(qint64 page);
    // The page the page field names, brought into range when the host asks
    // for it.
    qint64 page_to_show();
    qint64 page_count() const;
    // Makes the engine's document hold page `page` of the viewed file as its
    // page 1 (for reading its text, or rendering a page the renderer cannot
    // read from the file); false when it cannot.
    bool page_in_document(qint64 page);
    double field_number(const QLineEdit* field) const;
    void update_origin();
    static void set_text_colour(QWidget* w, QPalette::ColorRole role, const QColor& c);

    PanelSetup setup_;
    std::unique_ptr<MeasureSink> sink_;
    std::unique_ptr<pdf::PdfEngine> engine_;
    qint64 document_page_ = 0;  // the page the engine's document holds (0: none)
    bool viewing_ = false;
    QString view_pdf_;
    QPoint origin_;          // the panel's top-left in window coordinates
    bool band_ = false;      // a claimed press of the rubber band is held

    QComboBox* anchor_ = nullptr;
    QSlider* zoom_ = nullptr;
    QCheckBox* live_ = nullptr;
    std::array<QLineEdit*, 4> px_{}, py_{};
    QLabel* p1_label_ = nullptr;
    QLabel* p2_label_ = nullptr;
    QLabel* Label6_ = nullptr;
    QLabel* Label7_ = nullptr;
    QPushButton* clear_button_ = nullptr;
    QScrollBar* hor_ = nullptr;
    QScrollBar* ver_ = nullptr;
    QLineEdit* view_res_ = nullptr;
    QLabel* Label13_ = nullptr;
    QLineEdit* pdf_file1_ = nullptr;
    QLabel* Label2_ = nullptr;
    QLineEdit* page_field_ = nullptr;
    QPushButton* Prev_button_ = nullptr;
    QPushButton* first_button_ = nullptr;
    QPushButton* next_button_ = nullptr;
    QPushButton* last_button_ = nullptr;
    QPushButton* go_button_ = nullptr;
    QLabel* unit_label_ = nullptr;
    QLabel* Label28_ = nullptr;
    QPushButton* pdf_view_button_ = nullptr;
    QLabel* Label38_ = nullptr;
    QLabel* Label39_ = nullptr;
    QComboBox* measure_mode_ = nullptr;
    PdfCanvas* pdf_canvas_ = nullptr;
    std::array<LineControl*, 4> box_line_{};
    std::array<LineControl*, 4> frame_{};
    QPushButton* PushButton8_ = nullptr;
    QCheckBox* enter_x_ = nullptr;
    QCheckBox* enter_y_ = nullptr;
    ColorBox* copied_color_ = nullptr;
    QCheckBox* copy_color_ = nullptr;
    QCheckBox* enter_a_ = nullptr;
};

}  // namespace vdlayout
