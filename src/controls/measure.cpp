#include "controls/measure.h"

#include "shared/units.h"

#include <QFocusEvent>
#include <QTimer>

namespace {

bool is_max_or_min(const QString& text)
{
    return text.compare(u"max", Qt::CaseInsensitive) == 0 ||
           text.compare(u"min", Qt::CaseInsensitive) == 0;
}

}  // namespace

measure::measure(QWidget* parent) : QLineEdit(parent)
{
    connect(this, &QLineEdit::textChanged, this, &measure::Event_TextChange);
}

void measure::Event_GotFocus() { selectAll(); }

void measure::Event_TextChange()
{
    const QString t = text();
    if (is_max_or_min(t) || t.size() < 2)
        return;
    if (!Module1::is_unit_name(QStringView(t).right(2)))
        return;
    // The new text ends in a digit or is empty, so the change it raises
    // stops here.
    setText(Module1::convert_units(t));
}

void measure::Event_LostFocus()
{
    const QString t = text();
    if (is_max_or_min(t))
        return;
    const double v = Module1::read_number(t);
    if (v != 0)
        setText(Module1::fixed_text(v, 2));
}

void measure::focusInEvent(QFocusEvent* event)
{
    QLineEdit::focusInEvent(event);
    Event_GotFocus();
    // A click that gave the focus would place the insertion point and drop
    // the selection right after this event: select again once it is done.
    if (event->reason() == Qt::MouseFocusReason)
        QTimer::singleShot(0, this, [this] {
            if (hasFocus())
                selectAll();
        });
}

void measure::focusOutEvent(QFocusEvent* event)
{
    QLineEdit::focusOutEvent(event);
    // A context menu of the field takes the focus for a moment only.
    if (event->reason() != Qt::PopupFocusReason)
        Event_LostFocus();
}

measure_n::measure_n(QWidget* parent) : measure(parent) {}

void measure_n::Event_LostFocus()
{
    const QString t = text();
    if (is_max_or_min(t) || t.isEmpty())
        return;
    const double v = Module1::read_number(t);
    if (v != 0)
        setText(Module1::fixed_text(v, 2));
    else
        setText(t.startsWith(u'-') ? QStringLiteral("-0.00") : QStringLiteral("0.00"));
}
