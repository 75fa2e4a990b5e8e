/*
 * Asks the style for the page area, using the panel's current options.
 */
#include "controls/tab_panel.h"

#include <QStyle>
#include <QStyleOptionTabWidgetFrame>

QRect tab_panel::page_rect() const {
    QStyleOptionTabWidgetFrame option;
    initStyleOption(&option);
    return style()->subElementRect(QStyle::SE_TabWidgetTabContents, &option, this);
}
