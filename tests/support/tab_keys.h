#pragma once

// The keyboard focus as the Tab key moves it through a shown window, for
// real: each press sent to the widget that has the focus, as a person's
// press reaches it, and the window's focus chain as Qt walks it.

#include <QApplication>
#include <QKeyEvent>
#include <QList>
#include <QStringList>
#include <QWidget>
#include <gtest/gtest.h>
#include <string>

namespace testsupport {

// Whether Tab can give this widget the focus itself: it takes the focus
// by Tab, hands it to no other widget, and is shown and enabled in its
// window (on the shown page of a tab panel).
inline bool takes_tab(const QWidget* w) {
    return (w->focusPolicy() & Qt::TabFocus) == Qt::TabFocus && !w->focusProxy() && w->isEnabled() &&
           w->isVisibleTo(w->window());
}

// The widgets Tab goes to from `first` on, once round the window's focus
// chain (`first` included, first).
inline QList<QWidget*> focus_round(QWidget* first) {
    QList<QWidget*> round{first};
    for (QWidget* w = first->nextInFocusChain(); w != first; w = w->nextInFocusChain())
        if (w->window() == first->window() && takes_tab(w)) round << w;
    return round;
}

// Gives `first` the focus, then presses Tab (Shift+Tab with back) so many
// times: the widget that has the focus after each press.
inline QList<QWidget*> tab_presses(QWidget* first, qsizetype presses, bool back = false) {
    QWidget* window = first->window();
    window->activateWindow();
    QApplication::setActiveWindow(window);
    first->setFocus(Qt::TabFocusReason);
    QList<QWidget*> seen;
    for (qsizetype i = 0; i < presses; ++i) {
        QWidget* at = window->focusWidget();
        if (!at) break;
        const Qt::Key key = back ? Qt::Key_Backtab : Qt::Key_Tab;
        const Qt::KeyboardModifiers modifiers = back ? Qt::ShiftModifier : Qt::NoModifier;
        QKeyEvent press(QEvent::KeyPress, key, modifiers), release(QEvent::KeyRelease, key, modifiers);
        QApplication::sendEvent(at, &press);
        if (QWidget* now = window->focusWidget()) QApplication::sendEvent(now, &release);
        seen << window->focusWidget();
    }
    return seen;
}

// The round that Tab makes from `first`, pressed once for each widget of
// the focus round: the round from the widget after `first`, back to
// `first`, when Tab moves through every control in the chain's order; and
// the same backwards with Shift+Tab.
struct TabRounds {
    QList<QWidget*> expected, forward, backward, expected_backward;
};
inline TabRounds tab_rounds(QWidget* first) {
    TabRounds r;
    const QList<QWidget*> round = focus_round(first);
    r.expected = round.mid(1) + QList<QWidget*>{first};
    r.forward = tab_presses(first, round.size());
    for (qsizetype i = round.size() - 1; i >= 0; --i) r.expected_backward << round[i];
    r.backward = tab_presses(first, round.size(), true);
    return r;
}

// The widgets by their names (a nameless one by its class), for readable
// comparisons.
inline std::string widget_names(const QList<QWidget*>& widgets) {
    QStringList names;
    for (const QWidget* w : widgets)
        names << (!w ? QStringLiteral("(none)") : !w->objectName().isEmpty() ? w->objectName()
                                                                             : QString::fromLatin1(w->metaObject()->className()));
    return names.join(QStringLiteral(", ")).toStdString();
}

// Expects Tab, pressed from `first` on, to make the round of the window's
// focus chain, and Shift+Tab the same backwards, the round holding each of
// `through` (the window's tables) once; gives the round.
inline QList<QWidget*> expect_tab_rounds(QWidget* first, const QList<QWidget*>& through) {
    const TabRounds r = tab_rounds(first);
    for (QWidget* w : through) EXPECT_EQ(r.expected.count(w), 1) << w->objectName().toStdString();
    EXPECT_EQ(widget_names(r.forward), widget_names(r.expected));
    EXPECT_EQ(widget_names(r.backward), widget_names(r.expected_backward));
    return r.expected;
}

}  // namespace testsupport
