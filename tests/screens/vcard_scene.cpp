// The vCard window with a customer list's columns bound to the card's
// fields and the company's fixed texts filled in; then a fixed text being
// typed.
#include "data_tools/vcard.h"
#include "screens/scenes.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QTableWidget>

KELVORY_SCENE(vcard) {
    auto* w = qobject_cast<vcard*>(shots.open_tool(131));
    if (!w) {
        shots.shoot(QStringLiteral("vcard"), nullptr);
        return;
    }
    // The columns of the chosen data file, as the Data File button lists them.
    w->field_names()->addItems({"First Name", "Surname", "Designation", "Mobile", "Door No / Street", "Area",
                                "Town", "Pin Code", "E-mail"});
    const std::pair<int, int> bindings[] = {{0, 0}, {1, 1}, {3, 2}, {4, 3}, {7, 4}, {8, 5}, {10, 6}, {11, 7}, {13, 8}};
    for (const auto& [row, column] : bindings) {
        w->vcard_CellClick(row, 0, 0, 0);
        w->field_names()->setCurrentIndex(column);
        w->add_button_Action();
    }
    auto type_fixed = [w](int row, const char* text) {
        w->vcard_CellClick(row, 2, 0, 0);
        for (QLineEdit* e : w->vcard_list()->viewport()->findChildren<QLineEdit*>())
            if (!e->isHidden()) e->setText(QString::fromUtf8(text));
        w->vcard_list()->setFocus();  // the editor commits as it loses the focus
    };
    type_fixed(2, "Sri Murugan Offset Printers");
    type_fixed(6, "0452 253 4410");
    type_fixed(12, "India");
    type_fixed(14, "www.murugan-offset.in");
    w->vcard_list()->clearSelection();
    w->vcard_list()->scrollToTop();
    w->single_file()->setChecked(true);
    shots.shoot(QStringLiteral("vcard"), w);

    w->vcard_CellClick(9, 2, 0, 0);
    for (QLineEdit* e : w->vcard_list()->viewport()->findChildren<QLineEdit*>())
        if (!e->isHidden()) e->setText(QStringLiteral("Near Meenakshi Temple"));
    shots.shoot(QStringLiteral("vcard_editing"), w);
    w->close();
}
