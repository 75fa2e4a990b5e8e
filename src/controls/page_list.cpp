/*
 * A line edit that turns single key releases into page keywords and leaves the expansion of its
 * text to Module1::framed_page_list.
 */
#include "controls/page_list.h"

#include "shared/page_list.h"

#include <QKeyEvent>

page_list::page_list(QWidget* parent) : QLineEdit(parent) {}

void page_list::Event_KeyUp(const QString& key)
{
    if (key.compare(u"o", Qt::CaseInsensitive) == 0)
        setText(QStringLiteral("Odd"));
    else if (key.compare(u"e", Qt::CaseInsensitive) == 0)
        setText(QStringLiteral("Even"));
    else if (key.compare(u"r", Qt::CaseInsensitive) == 0)
        setText(QStringLiteral("Right,Left"));
    else if (key.compare(u"b", Qt::CaseInsensitive) == 0)
        setText(QStringLiteral("Bottom,Top"));
}

QString page_list::pages(qint64 count) const
{
    return Module1::framed_page_list(text(), count);
}

void page_list::keyReleaseEvent(QKeyEvent* event)
{
    QLineEdit::keyReleaseEvent(event);
    // A held key can send repeated releases; only the final one counts. Other letters leave the
    // typed text alone.
    if (!event->isAutoRepeat())
        Event_KeyUp(event->text());
}
