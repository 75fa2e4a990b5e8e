// The data generator with a numbering job, a scratch pool and file tool
// options filled in; then with Random ticked and the calendar labels; then
// the message of serials that would pass the largest number and that of a
// folder listing with names no record can hold.
#include <QApplication>
#include <QCheckBox>
#include <QDir>
#include <QFile>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPushButton>
#include <QTableWidget>

#include "data_tools/data_generator.h"
#include "data_tools/data_generator_engine.h"
#include "shared/dialogs.h"
#include "screens/scenes.h"

#include <fcntl.h>
#include <unistd.h>

KELVORY_SCENE(data_generator) {
    auto* w = qobject_cast<data_generator*>(shots.open_tool(123));
    if (!w) {
        shots.shoot(QStringLiteral("data_generator"), nullptr);
        return;
    }
    w->start_num()->setText(QStringLiteral("0001"));
    w->num_count()->setText(QStringLiteral("5000"));
    w->num_prefix()->setText(QStringLiteral("TKT-"));
    w->num_suffix()->setText(QStringLiteral("/A"));
    w->field_name()->setText(QStringLiteral("Ticket No"));
    w->repeat_each()->setText(QStringLiteral("1"));
    w->digit_column()->setChecked(true);
    const char* pool[][2] = {{"100", "5"}, {"500", "2"}, {"Try again", "93"}};
    // Typed into the cells as the operator does: "+", the value, Return, a
    // click on the quantity, the quantity, Return.
    auto type_cell = [w](const char* text) {
        for (QLineEdit* e : w->scratch_list()->viewport()->findChildren<QLineEdit*>()) {
            if (e->isHidden()) continue;
            e->setText(QString::fromUtf8(text));
            QKeyEvent enter(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier);
            QApplication::sendEvent(e, &enter);
            QCoreApplication::sendPostedEvents();
            return;
        }
    };
    for (const auto& row : pool) {
        w->PushButton1_Action();
        type_cell(row[0]);
        w->scratch_list_CellClick(w->scratch_list()->rowCount() - 1, 1, 0, 0);
        type_cell(row[1]);
    }
    w->setcount()->setText(QStringLiteral("20"));
    w->ftypes()->setText(QStringLiteral("pdf,jpg"));
    w->per_file()->setText(QStringLiteral("1000"));
    w->include_start()->setChecked(true);
    w->cards_page()->setText(QStringLiteral("8"));
    w->Pages_set()->setText(QStringLiteral("250"));
    w->csv()->setText(QStringLiteral(","));
    w->num_line()->setText(QStringLiteral("4"));
    w->blanks()->setChecked(true);
    shots.shoot(QStringLiteral("data_generator"), w);

    w->random_alpha()->setChecked(true);
    w->no_digits()->setText(QStringLiteral("8"));
    w->unique()->setChecked(true);
    w->calendar()->setChecked(true);
    shots.shoot(QStringLiteral("data_generator_random"), w);

    // Serials that would pass the largest number: refused before the file
    // is asked for.
    w->random_alpha()->setChecked(false);
    w->calendar()->setChecked(false);
    w->repeat_each()->setText(QString());
    w->start_num()->setText(QStringLiteral("9223372036854775000"));
    w->num_count()->setText(QStringLiteral("5000"));
    screens::shoot_message_box_when_open(shots, QStringLiteral("data_generator_numbers_past_the_largest"));
    w->PushButton5()->click();
    // A folder listing with names no record can hold.
    const QString folder = shots.scratch() + QStringLiteral("/Old volume");
    QDir().mkpath(folder);
    for (const QByteArray& name : {QByteArray("Invoice\n2019.pdf"), QByteArray("Menu\tcard.pdf"),
                                   QByteArray("Caf\xE9.pdf"), QByteArray("Poster.pdf")})
        ::close(::open((QFile::encodeName(folder) + '/' + name).constData(), O_CREAT | O_WRONLY, 0644));
    const data_tools::Result r = data_tools::list_folder(folder, QStringLiteral("pdf"), shots.scratch() + QStringLiteral("/list.txt"));
    screens::shoot_message_box_when_open(shots, QStringLiteral("data_generator_listing_left_out"));
    dialogs::seam().message(r.message);
    w->close();
}
