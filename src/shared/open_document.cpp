/*
 * Passes an existing regular file to a replaceable opener kept in one function-local static, or to
 * the desktop services while that opener is empty.
 */
#include "shared/open_document.h"

#include <QDesktopServices>
#include <QFileInfo>
#include <QUrl>

namespace Module1 {

namespace {
std::function<void(const QString&)>& opener()
{
    static std::function<void(const QString&)> f;
    return f;
}
}  // namespace

void open_document(const QString& file)
{
    if (file.isEmpty() || !QFileInfo(file).isFile())
        return;
    if (opener()) {
        opener()(file);
        return;
    }
    // Made absolute so that the URL does not depend on the working directory.
    QDesktopServices::openUrl(QUrl::fromLocalFile(QFileInfo(file).absoluteFilePath()));
}

void set_document_opener(std::function<void(const QString& file)> f) { opener() = std::move(f); }

}  // namespace Module1
