/*
 * Gathers the captions a window's widgets carry and compares them with the texts a help text puts
 * in double quotes. Quoted texts and captions are collected separately, each as a list without
 * duplicates, and a quoted text counts as missing when neither the captions nor the fixed list of
 * examples holds it exactly, letter case included. The help button check drives this from a real
 * click: a scripted answer reads the help text while the dialog is up, and the comparison follows
 * once the click has returned.
 */
#include "help/help_window.h"
#include "shared/dialogs.h"

#include <QAbstractButton>
#include <QDialog>
#include "support/captions.h"

#include <QAbstractButton>
#include <QAbstractItemModel>
#include <QComboBox>
#include <QHeaderView>
#include <QLabel>
#include <QPlainTextEdit>
#include <QRegularExpression>
#include <QTabWidget>
#include <QWidget>

namespace testsupport {

// Quotes are paired from left to right, so an opening quote without a partner ends the search and
// adds nothing. For example, 'Set "A" or "B", then "C' gives A and B.
QStringList quoted_texts(const QString& text)
{
    QStringList out;
    qsizetype from = 0;
    while (true) {
        const qsizetype open = text.indexOf(u'"', from);
        if (open < 0)
            break;
        const qsizetype close = text.indexOf(u'"', open + 1);
        if (close < 0)
            break;
        const QString quoted = text.mid(open + 1, close - open - 1);
        if (!out.contains(quoted))
            out << quoted;
        // Going on behind the closing quote keeps it from being taken as the opening of the next
        // pair, which would return the text between two quotations.
        from = close + 1;
    }
    return out;
}

namespace {

// A button caption as shown: "&&" shows one "&", a single "&" marks the
// next letter.
QString without_mnemonics(const QString& text)
{
    QString out;
    for (qsizetype i = 0; i < text.size(); ++i) {
        // Skipping the "&" and then copying whatever follows handles both cases: "Save && E&xit"
        // becomes "Save & Exit". A lone "&" at the very end has no letter to mark and is kept.
        if (text[i] == u'&' && i + 1 < text.size())
            ++i;
        out += text[i];
    }
    return out;
}

void add(QStringList& out, const QString& caption)
{
    if (!caption.isEmpty() && !out.contains(caption))
        out << caption;
}

}  // namespace

QStringList window_captions(const QWidget* window)
{
    QStringList out;
    add(out, window->windowTitle());
    // findChildren returns descendants only, so the window itself is put in first.
    QList<const QWidget*> widgets{window};
    for (const QWidget* w : window->findChildren<QWidget*>())
        widgets << w;
    for (const QWidget* w : widgets) {
        if (auto* l = qobject_cast<const QLabel*>(w)) {
            add(out, l->text());
            // One label may caption two fields, its parts set apart by
            // several blanks ("Y   C").
            static const QRegularExpression gap(QStringLiteral("\\s{2,}"));
            // The whole text has already been added, so "Y   C" can be quoted as it stands or as
            // "Y" and "C".
            const QStringList parts = l->text().split(gap, Qt::SkipEmptyParts);
            if (parts.size() > 1)
                for (const QString& p : parts) add(out, p);
        } else if (auto* b = qobject_cast<const QAbstractButton*>(w))
            add(out, without_mnemonics(b->text()));
        else if (auto* c = qobject_cast<const QComboBox*>(w)) {
            for (int i = 0; i < c->count(); ++i)
                add(out, c->itemText(i));
        } else if (auto* t = qobject_cast<const QTabWidget*>(w)) {
            for (int i = 0; i < t->count(); ++i)
                add(out, without_mnemonics(t->tabText(i)));
        } else if (auto* h = qobject_cast<const QHeaderView*>(w)) {
            // A header view without a model has no headings to ask for.
            if (const QAbstractItemModel* m = h->model())
                for (int i = 0; i < h->count(); ++i)
                    add(out, m->headerData(i, h->orientation()).toString());
        }
    }
    return out;
}

QStringList help_text_examples()
{
    return {
        // Units and file names.
        "mm", "cm", "in", "_ups", ".pdf", "_ups.pdf", "_single", "_single.pdf", "_Combined", "_blank",
        "_variable",
        // Entries of the page tool's field.
        "1,5-7,10", "1,3,2,4", "30", "1-20,35-60,70-80", "Sn", "S2", "S3",
        // Field texts of the variable-data tool.
        "Mr.[1]", "Mr.", "[2]",
    };
}

QStringList missing_captions(const QWidget* window, const QString& help_text)
{
    const QStringList captions = window_captions(window);
    const QStringList examples = help_text_examples();
    QStringList missing;
    for (const QString& q : quoted_texts(help_text))
        if (!examples.contains(q) && !captions.contains(q))
            missing << q;
    return missing;
}

QString check_help_button(QWidget* window, QAbstractButton* help_button, const QString& tool,
                          dialogs::ScriptedDialogs& dialogs, bool own_captions)
{
    const QString title = help::help_title(tool);
    if (title.isEmpty()) return "no help window for " + tool;
    QString help_text;
    bool open_while_shown = false;
    // The answer must be in place before the click, and it captures locals by reference, so it has
    // to run before this function returns.
    dialogs.answer_window([&](QDialog& d) {
        open_while_shown = help::open_help(tool) == &d;
        // The text the help window shows (its class has no meta object of
        // its own to name it by).
        if (auto* h = dynamic_cast<help_window*>(&d)) help_text = h->TextArea1()->toPlainText();
        return QDialog::Accepted;
    });
    // Counting from here leaves dialogs shown earlier out of the check; the test for exactly one
    // more also ensures that back() below is the one this click brought up.
    const std::size_t before = dialogs.shown().size();
    help_button->click();
    if (dialogs.shown().size() != before + 1) return "HELP showed no dialog, or more than one";
    const dialogs::Shown& shown = dialogs.shown().back();
    if (shown.kind != dialogs::Shown::Window || shown.text != title)
        return "HELP showed \"" + shown.text + "\", not the window \"" + title + "\"";
    if (!open_while_shown) return "the help window shown is not the tool's open help window";
    if (help_text.isEmpty()) return "the help window shows no text";
    if (own_captions) {
        const QStringList missing = missing_captions(window, help_text);
        if (!missing.isEmpty()) return "captions missing from the window: " + missing.join(", ");
    }
    if (help::open_help(tool)) return "the help window stayed open after the operator closed it";
    return {};
}

}  // namespace testsupport
