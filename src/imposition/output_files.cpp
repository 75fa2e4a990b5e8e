#include "imposition/output_files.h"

#include <QChar>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHash>

#include <cerrno>
#include <cstdio>
#include <utility>

#include "platform/files/file_names.h"
#include "platform/files/old_output.h"
#include "platform/pdf/pdf_engine.h"
#include "shared/dialogs.h"
#include "shared/helpers.h"
#include "shared/pdf_helpers.h"

namespace imposition {

bool check_old_output(const QString& output)
{
    const QFileInfo old(output);
    if (!old.exists() && !old.isSymLink()) return true;
    errno = 0;
    int code = 0;
    if (old.isDir()) {
        // A folder, or a link to one: deleted now, as only an empty folder
        // (or the link itself) can be.
        if (std::remove(QFile::encodeName(output).constData()) == 0) return true;
        code = errno;
    } else {
        // A file stays as it is until the new output is whole; what would
        // keep it from going is found now, before anything is written.
        code = files::entry_deletion_error(output);
        if (code == 0) return true;
    }
    dialogs::seam().message(Module1::io_error(QStringLiteral("Unable to delete existing "), output, code));
    return false;
}

qint64 open_job(pdf::PdfEngine& pdf, const QString& input, const QString& output, bool import_flags)
{
    if (!pdf.CreateNewPDF(output)) {
        pdf.FreePDF();
        dialogs::seam().message(QStringLiteral("Unable to write ") + files::FileName(output));
        return -1;
    }
    if (import_flags) {
        pdf.SetImportFlags(0x0FFFFFFEu | 0x80000000u);
        pdf.SetUseGlobalImpFiles(true);
    }
    // An input that does not open, or has no page, would pass as an empty
    // output: it is refused.
    const qint64 handle = pdf.OpenImportFile(input, 0, QString());
    const qint64 pages = handle < 0 ? 0 : pdf.GetInPageCount();
    if (pages < 1) {
        discard_output(pdf, QStringLiteral("Unable to open ") + files::FileName(input));
        return -1;
    }
    return pages;
}

bool discard_output(pdf::PdfEngine& pdf, const QString& message)
{
    dialogs::seam().message(message);
    // The document is dropped unwritten: the layer removes the new file it
    // was writing beside the output, and no part of it reaches the output's
    // name, where an earlier output stays as it was.
    pdf.FreePDF();
    return false;
}

QString unreadable_page(const QString& input, qint64 page)
{
    return QStringLiteral("Unable to read page ") + QString::number(page) + QStringLiteral(" of ") +
           files::FileName(input);
}

bool close_output(pdf::PdfEngine& pdf, const QString& output)
{
    const bool written = pdf.CloseFile();
    pdf.FreePDF();
    if (written) return true;
    dialogs::seam().message(QStringLiteral("Unable to write ") + files::FileName(output));
    return false;
}

bool same_file(const QString& a, const QString& b)
{
    const QFileInfo fa(a), fb(b);
    if (fa.exists() && fb.exists()) return fa.canonicalFilePath() == fb.canonicalFilePath();
    return QDir::cleanPath(fa.absoluteFilePath()) == QDir::cleanPath(fb.absoluteFilePath());
}

bool lies_in(const QString& file, const QString& folder)
{
    // Links resolved where the path (or its folder) exists.
    auto clean = [](const QString& p) {
        const QFileInfo f(p);
        if (f.exists()) return f.canonicalFilePath();
        const QFileInfo parent(f.absolutePath());
        if (parent.exists()) return parent.canonicalFilePath() + QLatin1Char('/') + f.fileName();
        return QDir::cleanPath(f.absoluteFilePath());
    };
    const QString dir = clean(folder), path = clean(file);
    return path.startsWith(dir + QLatin1Char('/'));
}

void input_page_size(pdf::PdfEngine& pdf, qint64 page, double& w, double& h, qint64& rotation)
{
    const auto media = pdf.GetInBBox(page, 4);
    const auto crop = pdf.GetInBBox(page, 2);
    rotation = pdf.GetInOrientation(page);
    // Only the width decides: a crop box of normal width and no height stays.
    const auto s = Module1::shown_page_size(crop, media, rotation);
    w = s ? s->width : 0;
    h = s ? s->height : 0;
}

QString shared_output_refusal(const QStringList& inputs, const std::function<QString(const QString&)>& output_of,
                              const QString& what)
{
    QHash<QString, qsizetype> writers;
    for (qsizetype i = 0; i < inputs.size(); ++i) {
        if (inputs[i].isEmpty()) continue;
        const QString out = output_of(inputs[i]);
        const QFileInfo info(out);
        const QString folder = info.dir().canonicalPath();
        const QString key = (folder.isEmpty() ? info.absolutePath() : folder) + u'/' + info.fileName();
        const auto earlier = writers.constFind(key);
        if (earlier == writers.cend()) writers.insert(key, i);
        else if (!same_file(inputs[earlier.value()], inputs[i]))
            return what + files::FileName(out) + QStringLiteral(": two of the files being imposed would write it.");
    }
    return {};
}

}  // namespace imposition
