#pragma once

// The vCard generator window "VISITING CARD FORMAT": the vCard field table
// binds each of the fifteen fields of a card to a column of the chosen data
// file or to a fixed text; LOAD and SAVE keep that binding as a vCard
// template; the two generate buttons write a card per record as vCard files
// or as vCard text lines (vcard_engine.h does the work).

#include "data_tools/vcard_engine.h"
#include "services/held_close.h"

#include <QByteArray>
#include <QList>
#include <QWidget>
#include <memory>

class QCheckBox;
class QComboBox;
class QLabel;
class QPushButton;
class QTabWidget;
class QTableWidget;

namespace data_tools {
class CellTable;
class LineReader;
}  // namespace data_tools

class vcard : public QWidget {
    Q_OBJECT
public:
    explicit vcard(QWidget* parent = nullptr);
    ~vcard() override;

    // ---- Window state ------------------------------------------------------------
    qint64 crow = 0;  // the row of the field table last clicked
    // The open data file, standing at the next record; nullptr when none is
    // chosen. A run reads it to its end and closes it (it stays, closed).
    std::unique_ptr<data_tools::LineReader> fin;
    bool head = false;          // the data file's first line is a heading
    QList<QByteArray> atext;    // the fields of the current record

    // ---- Control accessors, in creation order -----------------------------------
    QTabWidget* TabPanel1() const { return TabPanel1_; }
    QLabel* Canvas1() const { return Canvas1_; }
    QPushButton* PushButton1() const { return PushButton1_; }
    QPushButton* PushButton2() const { return PushButton2_; }
    QPushButton* add_button() const { return add_button_; }
    QPushButton* clear_button() const { return clear_button_; }
    QPushButton* load_button() const { return load_button_; }
    QPushButton* save_button() const { return save_button_; }
    QPushButton* new_button() const { return new_button_; }
    QComboBox* field_names() const { return field_names_; }
    QPushButton* PushButton3() const { return PushButton3_; }
    QCheckBox* single_file() const { return single_file_; }
    // The list box "vcard", the vCard field table (a member cannot carry
    // its class's name).
    QTableWidget* vcard_list() const;
    QLabel* Label1() const { return Label1_; }

    // ---- Handlers ------------------------------------------------------------------
    void PushButton1_Action();   // Generate VCARD
    void PushButton2_Action();   // Data File
    void add_button_Action();
    void clear_button_Action();
    void load_button_Action();
    void save_button_Action();
    void new_button_Action();
    void PushButton3_Action();   // Generate VCARD Text
    bool vcard_CellClick(qint64 row, qint64 column, qint64 x, qint64 y);

    // ---- Window events and methods ---------------------------------------------------
    void Event_Close();
    void Event_Open();
    void do_variant();
    void c_vcard();
    void new_vcard();
    void t_card();
    // The value of a row for the current record (atext).
    QByteArray get_value(qint64 row) const;

    // The field table's bindings as they stand.
    data_tools::cards::Table table() const;

protected:
    void closeEvent(QCloseEvent* event) override;

private:
    void create_controls();
    void connect_handlers();
    void generate(data_tools::cards::Form form);
    void set_cell(int row, int column, const QString& text);
    QString cell(int row, int column) const;

    bool running_ = false;       // a run is writing cards
    app::HeldClose held_close_;  // a close asked for during a run

    QTabWidget* TabPanel1_;
    QLabel* Canvas1_;
    QPushButton* PushButton1_;
    QPushButton* PushButton2_;
    QPushButton* add_button_;
    QPushButton* clear_button_;
    QPushButton* load_button_;
    QPushButton* save_button_;
    QPushButton* new_button_;
    QComboBox* field_names_;
    QPushButton* PushButton3_;
    QCheckBox* single_file_;
    data_tools::CellTable* vcard_;
    QLabel* Label1_;
};
