// The program's message box and question as the dialog seam shows them,
// with texts that quote a data line starting with a tag: shown as typed;
// and messages naming files in Arabic and Hebrew, and one holding U+202E.

#include <QApplication>
#include <QMessageBox>
#include <QTimer>

#include "screens/scenes.h"
#include "shared/dialogs.h"

namespace screens {

void shoot_message_box_when_open(Shooter& shots, const QString& name) {
    QTimer::singleShot(100, [&shots, name] {
        for (QWidget* w : QApplication::topLevelWidgets()) {
            auto* box = qobject_cast<QMessageBox*>(w);
            if (!box || !box->isVisible()) continue;
            shots.shoot(name, box);
            box->done(0);
        }
    });
}

}  // namespace screens

KELVORY_SCENE(message_box) {
    dialogs::QtDialogs qt;
    screens::shoot_message_box_when_open(shots, QStringLiteral("message_box_data_line"));
    qt.message(QStringLiteral("<b>Smith</b>\t<i>London</i>\tW1 4AB\rUnable to read line 12 of mailing list.txt"));
    screens::shoot_message_box_when_open(shots, QStringLiteral("message_box_heading_question"));
    qt.yes_no(QStringLiteral("<html>Name</html>\tCity\tPostcode\rIs this a heading ?"));
    screens::shoot_message_box_when_open(shots, QStringLiteral("message_box_arabic_name"));
    qt.message(QString::fromUtf8("بيانات_line.txt : Created with 2 sets of data.\rMaximum lines : 5"));
    screens::shoot_message_box_when_open(shots, QStringLiteral("message_box_override_name"));
    qt.message(QString::fromUtf8("rlo\u202Eabc_line.txt : Created with 2 sets of data.\rMaximum lines : 5"));
    screens::shoot_message_box_when_open(shots, QStringLiteral("message_box_hebrew_folder"));
    qt.yes_no(QString::fromUtf8("Folder /home/shop/תיקייה/כרטיסים already exists. Replace it ?"));
}
