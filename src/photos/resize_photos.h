#pragma once

// The photo resizer window: it works through the pictures of a home folder
// one by one, shows the crop of the current picture at the proportions of a
// target print size, lets the operator zoom, shift, anchor, turn, touch up
// and adjust it, and saves it at that size and a chosen resolution as a
// JPEG or PNG file into a destination folder, optionally listing the saved
// pictures in an index file.
//
// The pictures are camera originals and are never written, deleted or
// renamed. The current picture lives in memory: `source` is the file as
// read plus the turns made since, `photo` is what the window shows and
// saves (source with the last colour adjustment, plus touch-up strokes).
// Restore reads the file again; moving on to another picture drops both.

#include <QImage>
#include <QStringList>
#include <QWidget>

#include <initializer_list>
#include <memory>

#include "photos/photo_engine.h"
#include "services/held_close.h"

class QAbstractButton;
class QButtonGroup;
class QCheckBox;
class QFrame;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPainter;
class QPlainTextEdit;
class QPushButton;
class QRadioButton;
class QSlider;
class QTabWidget;

class resize_photos;

namespace files {
class SafeFile;
}

namespace photos {

// The preview and touch-up canvas: it hands its paint, press and drop
// events to the window.
class picture_card : public QWidget {
    Q_OBJECT
public:
    picture_card(resize_photos* window, QWidget* parent);
    // The picture file types it takes when dropped ("" takes none).
    void set_accepted_types(const QString& names) { accepted_ = names; }
    const QString& accepted_types() const { return accepted_; }
    // The dropped local files that it accepts, in order.
    QStringList accepted_files(const QStringList& files) const;

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dragMoveEvent(QDragMoveEvent* event) override;
    void dropEvent(QDropEvent* event) override;

private:
    resize_photos* window_;
    QString accepted_;
};

// A row of segments of which one at a time can be selected (none until
// the first choice).
class segmented_control : public QWidget {
    Q_OBJECT
public:
    segmented_control(const QStringList& captions, int segment_width, QWidget* parent);
    int count() const { return int(segments_.size()); }
    QAbstractButton* segment(int index) const { return segments_.value(index, nullptr); }
    // The first selected segment, -1 for none.
    int selected() const;
    void select(int index);

private:
    QList<QAbstractButton*> segments_;
    QButtonGroup* group_;
};

}  // namespace photos

class resize_photos : public QWidget {
    Q_OBJECT
public:
    explicit resize_photos(QWidget* parent = nullptr);
    ~resize_photos() override;

    // Controls, in the order they are made.
    QTabWidget* TabPanel1() const { return TabPanel1_; }
    QFrame* rect() const { return rect_; }
    photos::picture_card* card() const { return card_; }
    QLabel* Label1() const { return Label1_; }
    QLabel* Label2() const { return Label2_; }
    QLineEdit* dow() const { return dow_; }
    QLineEdit* doh() const { return doh_; }
    QPushButton* PushButton1() const { return PushButton1_; }
    QPushButton* PushButton2() const { return PushButton2_; }
    QLineEdit* res() const { return res_; }
    QLabel* Label7() const { return Label7_; }
    QGroupBox* destbox() const { return destbox_; }
    QPlainTextEdit* dest() const { return dest_; }
    QGroupBox* homebox() const { return homebox_; }
    QPlainTextEdit* home() const { return home_; }
    QGroupBox* GroupBox1() const { return GroupBox1_; }
    QRadioButton* tl() const { return tl_; }
    QRadioButton* tc() const { return tc_; }
    QRadioButton* tr() const { return tr_; }
    QRadioButton* cr() const { return cr_; }
    QRadioButton* cc() const { return cc_; }
    QRadioButton* cl() const { return cl_; }
    QRadioButton* br() const { return br_; }
    QRadioButton* bc() const { return bc_; }
    QRadioButton* bl() const { return bl_; }
    QFrame* ccolor() const { return ccolor_; }
    QCheckBox* touch() const { return touch_; }
    QLineEdit* bs() const { return bs_; }
    QPushButton* PushButton3() const { return PushButton3_; }
    QPushButton* PushButton4() const { return PushButton4_; }
    QLineEdit* rang() const { return rang_; }
    QPushButton* PushButton5() const { return PushButton5_; }
    QPushButton* PushButton6() const { return PushButton6_; }
    QLineEdit* depth() const { return depth_; }
    QLabel* Label8() const { return Label8_; }
    QGroupBox* GroupBox2() const { return GroupBox2_; }
    QRadioButton* rauto() const { return rauto_; }
    QRadioButton* rwidth() const { return rwidth_; }
    QRadioButton* rheight() const { return rheight_; }
    QCheckBox* indexlist() const { return indexlist_; }
    QCheckBox* all() const { return all_; }
    photos::segmented_control* pict_type() const { return pict_type_; }
    QLineEdit* o_res() const { return o_res_; }
    QLabel* Label9() const { return Label9_; }
    QSlider* zoom() const { return zoom_; }
    QSlider* hor() const { return hor_; }
    QSlider* ver() const { return ver_; }
    QLabel* Label4() const { return Label4_; }
    QLabel* Label5() const { return Label5_; }
    QLabel* Label6() const { return Label6_; }
    QSlider* bright() const { return bright_; }
    QLabel* Label10() const { return Label10_; }
    QSlider* contrast() const { return contrast_; }
    QLabel* Label3() const { return Label3_; }
    QLabel* br_value() const { return br_value_; }
    QLabel* cr_value() const { return cr_value_; }
    QSlider* red() const { return red_; }
    QSlider* green() const { return green_; }
    QSlider* blue() const { return blue_; }
    QLabel* Label11() const { return Label11_; }
    QLabel* Label12() const { return Label12_; }
    QLabel* Label13() const { return Label13_; }
    QLabel* Label14() const { return Label14_; }
    QCheckBox* invert_iamge() const { return invert_iamge_; }
    QLabel* Canvas1() const { return Canvas1_; }
    QLabel* Label15() const { return Label15_; }
    QLabel* Label16() const { return Label16_; }
    QLabel* copyright_label() const { return copyright_label_; }

    // Window properties.
    qint64 cph = 0, cpl = 0, cpt = 0, cpw = 0;  // the crop rectangle, in pixels of photo
    QString destinationfolder;                 // receives the outputs and the index file
    QString homefolder;                        // whose pictures make the picture list
    qint64 horc = 0;                           // anchor row: 1 top, 2 middle, 3 bottom
    qint64 oh = 0, ow = 0;                     // target size last applied to the preview, mm
    QImage photo;                              // the current picture as shown and saved
    QString photofolder;                       // the current picture's file
    QString photoname;                         // its name, extension included
    qint64 photonumber = 0;                    // index of the current picture in photos
    QStringList photos;                        // the picture list
    qint64 pict_ext = 0;                       // 0 ORG, 1 JPEG, 2 PNG, 3 none selected
    QAbstractButton* seg_item = nullptr;       // the segment of pict_type examined last
    qint64 verc = 0;                           // anchor column: 1 left, 2 centre, 3 right
    QImage source;                             // the current picture as read, plus turns

    // True while the index file is open.
    bool index_open() const { return ino_ != nullptr; }
    // The index file's path while it is open.
    QString index_path() const;
    // True while a batch save runs.
    bool busy() const { return busy_; }

    // Events.
    void Event_Open();
    void Event_Close();
    void card_DropObject(const QStringList& files);
    bool card_MouseDown(int x, int y);
    void card_Paint(QPainter& g);
    void dow_TextChange();
    void doh_TextChange();
    void PushButton1_Action();  // Change
    void PushButton2_Action();  // Restore
    bool destbox_MouseDown(int x, int y);
    bool homebox_MouseDown(int x, int y);
    void tl_Action();
    void tc_Action();
    void tr_Action();
    void cr_Action();
    void cc_Action();
    void cl_Action();
    void br_Action();
    void bc_Action();
    void bl_Action();
    void PushButton3_Action();  // Rotate CW
    void PushButton4_Action();  // Rotate CCW
    void PushButton5_Action();  // Skip
    void PushButton6_Action();  // Save
    void rauto_Action();
    void rwidth_Action();
    void rheight_Action();
    void indexlist_Action();
    void zoom_ValueChanged();
    void hor_ValueChanged();
    void ver_ValueChanged();
    bool Label4_MouseDown(int x, int y);
    bool Label5_MouseDown(int x, int y);
    bool Label6_MouseDown(int x, int y);
    void bright_ValueChanged();
    bool Label10_MouseDown(int x, int y);
    void contrast_ValueChanged();
    bool Label3_MouseDown(int x, int y);
    void red_ValueChanged();
    void green_ValueChanged();
    void blue_ValueChanged();
    bool Label11_MouseDown(int x, int y);
    bool Label12_MouseDown(int x, int y);
    bool Label13_MouseDown(int x, int y);
    bool Label14_MouseDown(int x, int y);
    void invert_iamge_Action();

    // Methods.
    void adj_bright();
    void drawphoto();
    void redraw();
    void do_variant();
    void adj_contrast();
    void adj_rgb();
    void invert();

protected:
    void closeEvent(QCloseEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void create_controls();
    void connect_controls();
    void anchor(QRadioButton* button, qint64 row, qint64 column);
    void fit_changed(QRadioButton* button);
    void unit_text_change(QLineEdit* field);
    bool reset(std::initializer_list<QSlider*> sliders, void (resize_photos::*then)());
    void rotate(double degrees);
    // Makes a picture read from its file current: the sliders take its
    // ranges, zoom (and with reset_bright, brightness) go back to 0.
    void take_up(const QString& file, const QImage& picture, bool show_depth, bool reset_bright);
    void reset_sliders(bool reset_bright);
    // Makes the next readable picture of the list current; an unreadable one
    // is reported and passed over. False when the list ends first.
    bool next_picture();
    void apply(const photos::Table& r, const photos::Table& g, const photos::Table& b);
    photos::Format output_choice();
    // The reason an output file may not be written there ("" when it may).
    QString refused_output(const QString& out) const;
    bool check_index_name();
    // The reason the index file may not take its name ("" when it may).
    QString index_refusal(bool batch) const;
    // Opens the index file of a save (kept open from an earlier single
    // save, or new), after the checks of its name. False after the message.
    bool open_index(bool batch);
    void write_index_line(const QString& name);
    bool close_index();
    bool save_current(QSize size, qint64 resolution, QString* error);
    void save_single(QSize size, qint64 resolution);
    void save_batch(QSize size, qint64 resolution);
    void yield();

    QTabWidget* TabPanel1_;
    QWidget* page_;  // the tab page's controls, at window positions
    QFrame* rect_;
    photos::picture_card* card_;
    QLabel* Label1_;
    QLabel* Label2_;
    QLineEdit* dow_;
    QLineEdit* doh_;
    QPushButton* PushButton1_;
    QPushButton* PushButton2_;
    QLineEdit* res_;
    QLabel* Label7_;
    QGroupBox* destbox_;
    QPlainTextEdit* dest_;
    QGroupBox* homebox_;
    QPlainTextEdit* home_;
    QGroupBox* GroupBox1_;
    QRadioButton* tl_;
    QRadioButton* tc_;
    QRadioButton* tr_;
    QRadioButton* cr_;
    QRadioButton* cc_;
    QRadioButton* cl_;
    QRadioButton* br_;
    QRadioButton* bc_;
    QRadioButton* bl_;
    QFrame* ccolor_;
    QCheckBox* touch_;
    QLineEdit* bs_;
    QPushButton* PushButton3_;
    QPushButton* PushButton4_;
    QLineEdit* rang_;
    QPushButton* PushButton5_;
    QPushButton* PushButton6_;
    QLineEdit* depth_;
    QLabel* Label8_;
    QGroupBox* GroupBox2_;
    QRadioButton* rauto_;
    QRadioButton* rwidth_;
    QRadioButton* rheight_;
    QCheckBox* indexlist_;
    QCheckBox* all_;
    photos::segmented_control* pict_type_;
    QLineEdit* o_res_;
    QLabel* Label9_;
    QSlider* zoom_;
    QSlider* hor_;
    QSlider* ver_;
    QLabel* Label4_;
    QLabel* Label5_;
    QLabel* Label6_;
    QSlider* bright_;
    QLabel* Label10_;
    QSlider* contrast_;
    QLabel* Label3_;
    QLabel* br_value_;
    QLabel* cr_value_;
    QSlider* red_;
    QSlider* green_;
    QSlider* blue_;
    QLabel* Label11_;
    QLabel* Label12_;
    QLabel* Label13_;
    QLabel* Label14_;
    QCheckBox* invert_iamge_;
    QLabel* Canvas1_;
    QLabel* Label15_;
    QLabel* Label16_;
    QLabel* copyright_label_;
    QButtonGroup* anchors_;
    QButtonGroup* fits_;

    std::unique_ptr<files::SafeFile> ino_;  // the open index file
    // The card's picture for the current crop, and what it was made from.
    QImage preview_;
    qint64 preview_key_ = 0;
    photos::Crop preview_crop_;
    bool busy_ = false;
    app::HeldClose held_close_;  // a close asked for during a job
};
