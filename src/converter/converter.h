#pragma once

// The Tamil encoding converter window: Tamil text typed, pasted, opened or
// dropped into the input area is converted between Unicode Tamil, TAM and
// TACE16 (tamil_engine.h) into the output area, and the last result is
// saved to a text file in one of four file encodings. A second tab sets the
// font each encoding is shown in.
//
// TAM text is a byte string throughout: a text area shows it read as Mac OS
// Roman or Windows Latin 1 (the file encoding's choice, Mac OS Roman for the
// Unicode file encodings), and the same encoding turns it back into bytes.

#include <QStringList>
#include <QWidget>

#include "converter/tamil_engine.h"
#include "services/held_close.h"

class QCheckBox;
class QComboBox;
class QFrame;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QProgressBar;
class QPushButton;
class QTabWidget;

class converter : public QWidget {
    Q_OBJECT
public:
    explicit converter(QWidget* parent = nullptr);

    // The default fonts of the encodings that have no Unicode Tamil font.
    static const QString tam_default_font;
    static const QString tace_default_font;
    // The font a text area takes when its encoding popup shows the encoding
    // ("TAM", "UNICODE", "TACE"; letter case ignored); "" for another name.
    // Unicode Tamil takes the first installed of "Latha", "Inaimathi" and
    // "Lohit Tamil".
    static QString default_font(const QString& encoding);

    // Controls (window geometry, in the creation order).
    QFrame* Line1() const { return Line1_; }
    QTabWidget* TabPanel1() const { return TabPanel1_; }
    QLineEdit* in_filename() const { return in_filename_; }
    QCheckBox* infile_name() const { return infile_name_; }
    QComboBox* out_file_encoding() const { return out_file_encoding_; }
    QPushButton* save_file() const { return save_file_; }
    QComboBox* in_file_encoding() const { return in_file_encoding_; }
    QComboBox* in_encode() const { return in_encode_; }
    QComboBox* out_encode() const { return out_encode_; }
    QPushButton* open_file() const { return open_file_; }
    QLabel* Label3() const { return Label3_; }
    QLineEdit* out_length() const { return out_length_; }
    QLabel* Label2() const { return Label2_; }
    QLineEdit* in_length() const { return in_length_; }
    QLabel* Label1() const { return Label1_; }
    QCheckBox* show_progress() const { return show_progress_; }
    QProgressBar* completed() const { return completed_; }
    QPushButton* convert_button() const { return convert_button_; }
    QPlainTextEdit* TextArea2() const { return TextArea2_; }
    QPlainTextEdit* TextArea1() const { return TextArea1_; }
    QComboBox* e_menu() const { return e_menu_; }
    QComboBox* font_menu() const { return font_menu_; }
    QLineEdit* filter_text() const { return filter_text_; }
    QCheckBox* begins() const { return begins_; }
    QPushButton* PushButton1() const { return PushButton1_; }
    QCheckBox* replace_hyphen() const { return replace_hyphen_; }

    // Window properties.
    QString in_file;             // the input file last opened or dropped; "" for none
    tamil::Text i_text;          // the input of the last conversion, as its walk read it
    tamil::Text o_text;          // the result of the last conversion; what "Save File" writes
    QStringList encoding_list;   // "TAM", "UNICODE", "TACE": the rows of e_menu
    QStringList encoding_font;   // the font set per encoding, by encoding_list's index
    QStringList font_list;       // the installed font families, taken at opening
    bool font_change = false;    // a font was set on the "Set Fonts" tab

    // Events.
    void Event_Open();
    void Event_Close();
    void convert_button_Action();
    void TextArea1_TextChange();
    void TextArea2_TextChange();
    bool TextArea1_MouseDown(int x, int y);
    void open_file_Action();
    void TextArea1_DropObject(const QStringList& files);
    void save_file_Action();
    void in_encode_Change();
    void out_encode_Change();
    bool filter_text_KeyDown(const QString& key);
    void PushButton1_Action();

    // The six conversions, on the input area's text into the output area.
    void tam_tac();
    void tam_tau();
    void tau_tac();
    void tau_tam();
    void tac_tam();
    void tac_tau();

    // The input area's text as it was read or set (a file's line ends
    // kept), or as the operator edited it.
    QString input_text() const;
    // The text the output area shows.
    QString output_text() const;
    // Sets the input area's text as code does: its change handling runs when
    // the text really changes.
    void set_input_text(const QString& text);
    // The default name of the output file.
    QString output_name() const;
    // The bytes "Save File" writes for the last result.
    QByteArray output_bytes() const;
    // True while a conversion runs.
    bool converting() const { return converting_; }

protected:
    void closeEvent(QCloseEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void create_controls();
    void connect_controls();
    void set_output_text(const QString& text);
    void show_page(int page);
    bool read_input(const QString& path);
    QByteArray input_tam() const;
    void begin_conversion(qint64 length);
    tamil::Progress progress();
    void end_conversion(const QString& shown);
    void convert_tam(QString (*convert)(const QByteArray&, bool, const tamil::Progress&));
    void convert_text(QString (*convert)(const QString&, bool, const tamil::Progress&));
    void convert_to_tam(QByteArray (*convert)(const QString&, bool, tamil::TamFor, const tamil::Progress&));

    QFrame* Line1_;
    QTabWidget* TabPanel1_;
    QWidget* pages_[2];  // the controls of the two tab pages, at window positions
    QLineEdit* in_filename_;
    QCheckBox* infile_name_;
    QComboBox* out_file_encoding_;
    QPushButton* save_file_;
    QComboBox* in_file_encoding_;
    QComboBox* in_encode_;
    QComboBox* out_encode_;
    QPushButton* open_file_;
    QLabel* Label3_;
    QLineEdit* out_length_;
    QLabel* Label2_;
    QLineEdit* in_length_;
    QLabel* Label1_;
    QCheckBox* show_progress_;
    QProgressBar* completed_;
    QPushButton* convert_button_;
    QPlainTextEdit* TextArea2_;
    QPlainTextEdit* TextArea1_;
    QComboBox* e_menu_;
    QComboBox* font_menu_;
    QLineEdit* filter_text_;
    QCheckBox* begins_;
    QPushButton* PushButton1_;
    QCheckBox* replace_hyphen_;

    // The text areas' texts as code set them; an area the operator edited
    // is read back from the widget (which keeps line ends as LF only).
    QString input_;
    bool input_edited_ = false;
    QString output_;
    bool output_edited_ = false;
    bool converting_ = false;
    app::HeldClose held_close_;  // a close asked for during a job
};
