/*
 * Fills the bracketed tokens of description templates by successive text replacement, and derives
 * output paths from an input path by cutting its file name and adding a suffix.
 */
#include "imposition/descriptions.h"

#include <QDir>
#include <QFileInfo>

#include "shared/words.h"

namespace imposition {

QString fill_description(const QString& text, const QString& file_name, qint64 page, qint64 total,
                         const QString& date)
{
    QString s = text;
    s.replace(QStringLiteral("[filename]"), file_name, Qt::CaseInsensitive);
    s.replace(QStringLiteral("[date]"), date, Qt::CaseInsensitive);
    s.replace(QStringLiteral("[page]"), QString::number(page), Qt::CaseInsensitive);
    // Page 3 of a total of 12 gives "3 of 12".
    s.replace(QStringLiteral("[pageof]"), QString::number(page) + QStringLiteral(" of ") + QString::number(total),
              Qt::CaseInsensitive);
    return s;
}

QString fill_description(const QString& text, const QString& file_name, qint64 page, qint64 total)
{
    return fill_description(text, file_name, page, total, Module1::current_date_string());
}

QString output_base(const QString& input)
{
    QString name = QFileInfo(input).fileName();
    // The first match cuts, not the last: "cards.PDF.pdf" gives "cards".
    const qsizetype cut = name.indexOf(QStringLiteral(".pdf"), 0, Qt::CaseInsensitive);
    if (cut >= 0) name.truncate(cut);
    return name;
}

QString output_beside(const QString& input, const QString& suffix)
{
    // "in/cards.pdf" with "_ups.pdf" gives "in/cards_ups.pdf".
    return QDir(QFileInfo(input).path()).filePath(output_base(input) + suffix);
}

}  // namespace imposition
