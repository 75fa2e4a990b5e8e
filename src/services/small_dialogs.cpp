#include "services/small_dialogs.h"

#include <QApplication>
#include <QCheckBox>
#include <QCloseEvent>
#include <QDir>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTableWidget>
#include <QTextCursor>
#include <QTextEdit>
#include <QTextOption>

#include "services/file_types.h"
#include "shared/dialogs.h"
#include "shared/module1.h"

namespace app {

namespace {

QPushButton* button(const QString& caption, QWidget* parent, int x, int y, int w, int h) {
    auto* b = new QPushButton(caption, parent);
    b->setGeometry(x, y, w, h);
    b->setAutoDefault(false);
    b->setDefault(false);
    return b;
}

// The framework's windows do not close on Escape; neither do ours.
bool is_escape(QKeyEvent* e) { return e->key() == Qt::Key_Escape; }

}  // namespace

// ---- message: the name prompt ------------------------------------------------

message::message(QWidget* parent) : QDialog(parent) {
    setObjectName(QStringLiteral("message"));
    setWindowTitle(QStringLiteral("Index Name"));
    setWindowFlags(Qt::Window | Qt::WindowTitleHint | Qt::WindowCloseButtonHint |
                   Qt::WindowMinimizeButtonHint | Qt::CustomizeWindowHint);
    setMinimumSize(64, 64);
    setMaximumSize(32000, 32000);
    resize(442, 88);
    text_field1_ = new QLineEdit(this);
    text_field1_->setObjectName(QStringLiteral("TextField1"));
    text_field1_->setGeometry(37, 33, 368, 22);
    text_field1_->installEventFilter(this);
}

bool message::TextField1_KeyDown(const QString& key) {
    if (!key.isEmpty() && (key.at(0).unicode() == 13 || key.at(0).unicode() == 10)) close();
    return false;
}

void message::Event_Close() {
    Module1::index_name = text_field1_->text();
    stored_ = true;
}

void message::done(int result) {
    if (!stored_) Event_Close();
    QDialog::done(result);
}

void message::closeEvent(QCloseEvent* event) {
    Event_Close();
    QDialog::closeEvent(event);
}

void message::keyPressEvent(QKeyEvent* event) {
    if (is_escape(event)) return;
    QDialog::keyPressEvent(event);
}

bool message::eventFilter(QObject* watched, QEvent* event) {
    if (watched == text_field1_ && event->type() == QEvent::KeyPress) {
        auto* k = static_cast<QKeyEvent*>(event);
        QString key = k->text();
        if (k->key() == Qt::Key_Return || k->key() == Qt::Key_Enter) key = QStringLiteral("\r");
        if (TextField1_KeyDown(key)) return true;
        if (k->key() == Qt::Key_Return || k->key() == Qt::Key_Enter) return true;  // already closed
    }
    return QDialog::eventFilter(watched, event);
}

// ---- get_user_input -------------------------------------------------------------

get_user_input::get_user_input(QWidget* parent) : QDialog(parent) {
    setObjectName(QStringLiteral("get_user_input"));
    setWindowTitle(QStringLiteral("User Text"));
    // A movable modal window without a close, minimise or maximise box.
    setWindowFlags(Qt::Dialog | Qt::WindowTitleHint | Qt::CustomizeWindowHint);
    setModal(true);
    setFixedSize(394, 164);

    push_button1_ = button(QStringLiteral("OK"), this, 294, 111, 80, 20);
    push_button1_->setObjectName(QStringLiteral("PushButton1"));
    push_button1_->setDefault(true);
    input_string_ = new QTextEdit(this);
    input_string_->setObjectName(QStringLiteral("input_string"));
    input_string_->setGeometry(20, 20, 354, 79);
    input_string_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    input_string_->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    input_string_->setTabChangesFocus(true);
    input_string_->setAcceptRichText(true);
    {
        QTextOption o = input_string_->document()->defaultTextOption();
        o.setAlignment(Qt::AlignHCenter);
        input_string_->document()->setDefaultTextOption(o);
    }
    push_button2_ = button(QStringLiteral("CANCEL"), this, 202, 111, 80, 20);
    push_button2_->setObjectName(QStringLiteral("PushButton2"));
    setTabOrder(push_button1_, input_string_);
    setTabOrder(input_string_, push_button2_);

    connect(push_button1_, &QPushButton::clicked, this, [this] { PushButton1_Action(); });
    connect(push_button2_, &QPushButton::clicked, this, [this] { PushButton2_Action(); });
    Event_Open();
}

void get_user_input::Event_Open() { input_string_->setPlainText(Module1::user_input); }

void get_user_input::PushButton1_Action() {
    Module1::user_input = input_string_->toPlainText();
    accept();
}

void get_user_input::PushButton2_Action() { reject(); }

void get_user_input::keyPressEvent(QKeyEvent* event) {
    if (is_escape(event)) return;
    QDialog::keyPressEvent(event);
}

// ---- get_input: the text template editor -------------------------------------------

get_input::get_input(QWidget* parent) : QDialog(parent) {
    setObjectName(QStringLiteral("get_input"));
    setWindowTitle(QStringLiteral("Text Input"));
    setWindowFlags(Qt::Dialog | Qt::WindowTitleHint | Qt::WindowCloseButtonHint | Qt::CustomizeWindowHint);
    setModal(true);
    setFixedSize(490, 226);

    text_area1_ = new QPlainTextEdit(this);
    text_area1_->setObjectName(QStringLiteral("TextArea1"));
    text_area1_->setGeometry(20, 20, 450, 150);
    text_area1_->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    push_button1_ = button(QStringLiteral("OK"), this, 390, 182, 80, 20);
    push_button1_->setObjectName(QStringLiteral("PushButton1"));
    push_button2_ = button(QStringLiteral("CANCEL"), this, 289, 182, 80, 20);
    push_button2_->setObjectName(QStringLiteral("PushButton2"));
    brackets_ = new QCheckBox(QStringLiteral("Validate Brackets"), this);
    brackets_->setObjectName(QStringLiteral("brackets"));
    brackets_->setGeometry(20, 182, 136, 20);
    brackets_->setChecked(true);
    push_button3_ = button(QStringLiteral("File Path"), this, 180, 182, 80, 20);
    push_button3_->setObjectName(QStringLiteral("PushButton3"));
    setTabOrder(text_area1_, push_button1_);
    setTabOrder(push_button1_, push_button2_);
    setTabOrder(push_button2_, brackets_);
    setTabOrder(brackets_, push_button3_);

    connect(push_button1_, &QPushButton::clicked, this, [this] { PushButton1_Action(); });
    connect(push_button2_, &QPushButton::clicked, this, [this] { PushButton2_Action(); });
    connect(push_button3_, &QPushButton::clicked, this, [this] { PushButton3_Action(); });
    Event_Open();
}

void get_input::Event_Open() { text_area1_->setPlainText(Module1::get_input_text); }

void get_input::PushButton1_Action() {
    const QString text = text_area1_->toPlainText();
    if (brackets_->isChecked() && text.count(u'(') != text.count(u')')) {
        dialogs::seam().message(QStringLiteral("Brackets are not balanced."));
        return;
    }
    Module1::get_input_text = text;
    accept();
}

void get_input::PushButton2_Action() { reject(); }

void get_input::PushButton3_Action() {
    const QString file = dialogs::seam().open_file(QStringLiteral("Select PDF File"),
                                                   qt_filter(FileTypes1::Pdf().Name));
    if (file.isEmpty()) return;
    const QString path = QDir::toNativeSeparators(file);
    QTextCursor c = text_area1_->textCursor();
    const int start = c.selectionStart();
    const int length = c.selectionEnd() - c.selectionStart();
    const QString text = text_area1_->toPlainText();
    text_area1_->setPlainText(text.left(start) + path + text.mid(start + length));
    QTextCursor after = text_area1_->textCursor();
    after.setPosition(start + path.size());
    text_area1_->setTextCursor(after);
}

void get_input::keyPressEvent(QKeyEvent* event) {
    if (is_escape(event)) return;
    QDialog::keyPressEvent(event);
}

// ---- get_variables: the template variables dialog ----------------------------------

namespace {

// One placeholder at or after from: the position of its "{", of its "}",
// and its name. False when the rest holds no complete placeholder.
bool next_placeholder(const QString& text, qsizetype from, qsizetype& open, qsizetype& close, QString& name) {
    open = text.indexOf(u'{', from);
    if (open < 0) return false;
    close = text.indexOf(u'}', open + 1);
    if (close < 0) return false;  // a "{" with no "}" after it is plain text
    name = text.mid(open + 1, close - open - 1);
    return true;
}

qsizetype index_of_name(const QStringList& names, const QString& name) {
    for (qsizetype i = 0; i < names.size(); ++i)
        if (names[i].compare(name, Qt::CaseInsensitive) == 0) return i;
    return -1;
}

}  // namespace

QStringList placeholder_names(const QString& text) {
    QStringList names;
    qsizetype from = 0, open = 0, close = 0;
    QString name;
    while (next_placeholder(text, from, open, close, name)) {
        if (index_of_name(names, name) < 0) names << name;
        from = close + 1;
    }
    return names;
}

QString fill_placeholders(const QString& text, const QStringList& names, const QStringList& values) {
    QString out;
    qsizetype from = 0, open = 0, close = 0;
    QString name;
    while (next_placeholder(text, from, open, close, name)) {
        out += text.mid(from, open - from);
        const qsizetype i = index_of_name(names, name);
        if (i >= 0 && i < values.size()) out += values[i];
        from = close + 1;
    }
    out += text.mid(from);
    return out;
}

get_variables::get_variables(QWidget* parent) : QDialog(parent) {
    setObjectName(QStringLiteral("get_variables"));
    setWindowTitle(QStringLiteral("Variable Input Form"));
    setWindowFlags(Qt::Window | Qt::WindowTitleHint | Qt::WindowCloseButtonHint |
                   Qt::WindowMinimizeButtonHint | Qt::WindowMaximizeButtonHint | Qt::CustomizeWindowHint);
    setModal(true);
    resize(600, 294);

    var_list_ = new QTableWidget(0, 2, this);
    var_list_->setObjectName(QStringLiteral("var_list"));
    var_list_->setGeometry(107, 96, 387, 146);
    var_list_->setHorizontalHeaderLabels({QStringLiteral("Key"), QStringLiteral("Value")});
    var_list_->verticalHeader()->setVisible(false);
    var_list_->horizontalHeader()->setStretchLastSection(true);
    var_list_->setColumnWidth(0, 80);
    var_list_->setShowGrid(true);
    var_list_->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    var_list_->setEditTriggers(QAbstractItemView::NoEditTriggers);
    // Tab moves on to the next control; the arrows move between the cells.
    var_list_->setTabKeyNavigation(false);
    var_list_->setSelectionBehavior(QAbstractItemView::SelectRows);
    var_list_->setSelectionMode(QAbstractItemView::SingleSelection);

    text_area1_ = new QPlainTextEdit(this);
    text_area1_->setObjectName(QStringLiteral("TextArea1"));
    text_area1_->setGeometry(107, 20, 387, 64);
    text_area1_->setReadOnly(true);
    text_area1_->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    push_button1_ = button(QStringLiteral("OK"), this, 414, 254, 80, 20);
    push_button1_->setObjectName(QStringLiteral("PushButton1"));
    push_button2_ = button(QStringLiteral("Cancel"), this, 322, 254, 80, 20);
    push_button2_->setObjectName(QStringLiteral("PushButton2"));
    setTabOrder(var_list_, text_area1_);
    setTabOrder(text_area1_, push_button1_);
    setTabOrder(push_button1_, push_button2_);

    connect(var_list_, &QTableWidget::cellClicked, this,
            [this](int row, int column) { var_list_CellClick(row, column, 0, 0); });
    connect(push_button1_, &QPushButton::clicked, this, [this] { PushButton1_Action(); });
    connect(push_button2_, &QPushButton::clicked, this, [this] { PushButton2_Action(); });
    Event_Open();
}

void get_variables::Event_Open() {
    setWindowTitle(Module1::var_text_title);
    text_area1_->setPlainText(Module1::var_text_template);
    v.clear();
    var_list_->setRowCount(0);
    for (const QString& name : placeholder_names(Module1::var_text_template)) {
        const int row = var_list_->rowCount();
        var_list_->insertRow(row);
        auto* key = new QTableWidgetItem(name);
        key->setFlags(Qt::ItemIsEnabled | Qt::ItemIsSelectable);
        auto* value = new QTableWidgetItem(QString());
        // Editable only when a click starts the editing.
        value->setFlags(Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemIsEditable);
        var_list_->setItem(row, 0, key);
        var_list_->setItem(row, 1, value);
        v << name;
    }
}

bool get_variables::var_list_CellClick(int row, int column, int x, int y) {
    if (row < 0 || row >= var_list_->rowCount()) return false;
    QTableWidgetItem* value = var_list_->item(row, 1);
    if (column == 0) {
        Module1::get_input_text = value->text();
        get_input editor(this);
        dialogs::seam().exec(editor);
        value->setText(Module1::get_input_text);
    } else if (column == 1) {
        var_list_->editItem(value);
    }
    return false;
}

void get_variables::PushButton1_Action() {
    // A value still being typed in place counts as typed.
    QWidget* focus = QApplication::focusWidget();
    if (focus && focus != var_list_ && var_list_->isAncestorOf(focus))
        QMetaObject::invokeMethod(var_list_, "commitData", Qt::DirectConnection, Q_ARG(QWidget*, focus));
    QStringList values;
    for (int row = 0; row < var_list_->rowCount(); ++row) values << var_list_->item(row, 1)->text();
    Module1::var_text_template = fill_placeholders(Module1::var_text_template, v, values);
    accept();
}

void get_variables::PushButton2_Action() { reject(); }

void get_variables::keyPressEvent(QKeyEvent* event) {
    if (is_escape(event)) return;
    QDialog::keyPressEvent(event);
}

// ---- Openers ----------------------------------------------------------------------

int show_message() {
    message dlg;
    return dialogs::seam().exec(dlg);
}

int show_get_user_input() {
    get_user_input dlg;
    return dialogs::seam().exec(dlg);
}

int show_get_input() {
    get_input dlg;
    return dialogs::seam().exec(dlg);
}

int show_get_variables() {
    get_variables dlg;
    return dialogs::seam().exec(dlg);
}

}  // namespace app
