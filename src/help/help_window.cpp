/*
 * Builds the fixed-size help windows and routes requests for them by tool name. A tool name is
 * looked up in a table whose rows hold function pointers to one help class's static methods, so
 * showing, closing, finding and titling share one path. Showing goes on to single_help, which
 * builds the window if none is open, and the constructor loads the text from a resource named
 * after the class. Closing marks the window as ended at once but deletes it later, so a new one
 * can be built in between.
 */
#include "help/help_window.h"

#include "help/help_windows.h"
#include "services/app_object.h"

#include <QFile>
#include <QLabel>
#include <QPalette>
#include <QPlainTextEdit>

#include <vector>

help_window::help_window(const QString& title, const QString& class_name, int text_top)
{
    setWindowTitle(title);
    // A document window with a close button only, fixed at 600 x 400.
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                   Qt::WindowCloseButtonHint);
    setFixedSize(600, 400);

    TextArea1_ = new QPlainTextEdit(this);
    TextArea1_->setObjectName(QStringLiteral("TextArea1"));
    // With the default top of 14 the area ends at 14 + 366 = 380, where the notice label begins;
    // both end at x = 580 (20 + 560 and 439 + 141).
    TextArea1_->setGeometry(20, text_top, 560, 366);
    TextArea1_->setReadOnly(true);
    TextArea1_->setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
    TextArea1_->setTabChangesFocus(true);
    TextArea1_->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    TextArea1_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    TextArea1_->setLineWrapMode(QPlainTextEdit::WidgetWidth);
    // Black on white; the selection shows only while the area has the focus.
    QPalette palette = TextArea1_->palette();
    palette.setColor(QPalette::Base, Qt::white);
    palette.setColor(QPalette::Text, Qt::black);
    palette.setColor(QPalette::Inactive, QPalette::Highlight, Qt::white);
    palette.setColor(QPalette::Inactive, QPalette::HighlightedText, Qt::black);
    TextArea1_->setPalette(palette);
    TextArea1_->setPlainText(help_text(class_name));

    copyright_label_ = new QLabel(this);
    copyright_label_->setObjectName(QStringLiteral("copyright_label"));
    copyright_label_->setGeometry(439, 380, 141, 20);
    copyright_label_->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    copyright_label_->setTextInteractionFlags(Qt::NoTextInteraction);

    setTabOrder(TextArea1_, copyright_label_);
    Event_Open();
}

void help_window::Event_Open() { copyright_label_->setText(app::copyright_notice()); }

void help_window::Close()
{
    // A second call does nothing. close_help can end a window while ShowModal is still running on
    // it; as the flag is set before close(), open_instance() then gives nullptr and ShowModal does
    // not close the window again.
    if (ended_)
        return;
    ended_ = true;
    close();
    // Later, so that a modal loop still running on the window can end first.
    deleteLater();
}

QString help_window::help_text(const QString& class_name)
{
    QFile file(QStringLiteral(":/help/") + class_name + QStringLiteral(".txt"));
    // An empty name or a resource that cannot be opened gives an empty text area, not an error.
    if (class_name.isEmpty() || !file.open(QIODevice::ReadOnly))
        return QString();
    return QString::fromUtf8(file.readAll());
}

// The class name also picks the text, through #name: help_ups reads ":/help/help_ups.txt".
// Renaming a class without its resource leaves its window empty.
#define KELVORY_HELP_CLASS(name, text_title, top)                  \
    QString name::title() { return QStringLiteral(text_title); } \
    name::name() : single_help<name>(title(), QStringLiteral(#name), top) {}

KELVORY_HELP_CLASS(help_ups, "MULTIPLE COPIES - Help", 20)
KELVORY_HELP_CLASS(help_single, "SINGLE COPY - Help", 14)
KELVORY_HELP_CLASS(help_page, "PAGES - Help", 14)
KELVORY_HELP_CLASS(help_combine, "COMBINE - Help", 14)
KELVORY_HELP_CLASS(help_blank, "BLANK PAGE - Help", 14)
KELVORY_HELP_CLASS(help_blank_pdf, "BLANK PDF - Help", 14)
KELVORY_HELP_CLASS(help_pdf_info, "HELP PDF INFO - Help", 14)
KELVORY_HELP_CLASS(help_data_generator, "DATA GENERATOR - Help", 14)
KELVORY_HELP_CLASS(help_variable_data, "VARIABLE DATA - Help", 14)
KELVORY_HELP_CLASS(help_defaults, "DEFAULTS - Help", 14)

#undef KELVORY_HELP_CLASS

namespace help {

namespace {

struct ToolHelp {
    const char* tool;            // the tool window's name
    QString (*title)();          // its help window's title
    void (*show)();
    void (*close)();
    help_window* (*open)();
    bool closed_with_tool;       // closed by the tool window's closing
};

template <class H>
ToolHelp entry(const char* tool, bool closed_with_tool = true)
{
    // The lambda is needed because a pointer to a function returning H* does not convert to one
    // returning help_window*.
    return {tool, &H::title, &H::ShowModal, &H::close_open, [] { return static_cast<help_window*>(H::open_instance()); },
            closed_with_tool};
}

const std::vector<ToolHelp>& table()
{
    // Built on the first call and const from then on, so the row pointers that find returns stay
    // valid. "variable_data" and "pdf_view" share one class and so one instance: closing the help
    // of either closes the same window.
    static const std::vector<ToolHelp> t = {
        entry<help_ups>("ups"),
        entry<help_single>("single_copy"),
        entry<help_page>("page"),
        entry<help_combine>("combine"),
        entry<help_blank>("blank_page"),
        entry<help_blank_pdf>("blank_pdf", false),
        entry<help_pdf_info>("pdf_info"),
        entry<help_data_generator>("data_generator"),
        entry<help_variable_data>("variable_data"),
        entry<help_variable_data>("pdf_view"),
        entry<help_defaults>("defaults"),
    };
    return t;
}

const ToolHelp* find(const QString& tool)
{
    for (const ToolHelp& h : table())
        if (tool.compare(QLatin1String(h.tool), Qt::CaseInsensitive) == 0)
            return &h;
    return nullptr;
}

}  // namespace

void show_help(const QString& tool)
{
    if (const ToolHelp* h = find(tool))
        h->show();
}

void close_help(const QString& tool)
{
    const ToolHelp* h = find(tool);
    if (h && h->closed_with_tool)
        h->close();
}

help_window* open_help(const QString& tool)
{
    const ToolHelp* h = find(tool);
    return h ? h->open() : nullptr;
}

QString help_title(const QString& tool)
{
    const ToolHelp* h = find(tool);
    return h ? h->title() : QString();
}

}  // namespace help
