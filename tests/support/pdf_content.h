#pragma once

// The decoded content stream of a page of a PDF file, read back with qpdf.

#include <QString>

#include <qpdf/Pl_Buffer.hh>
#include <qpdf/QPDF.hh>
#include <qpdf/QPDFPageDocumentHelper.hh>
#include <qpdf/QPDFPageObjectHelper.hh>

namespace testsupport {

// The content of page (1-based), its streams joined and decoded, as Latin-1
// text; empty when the file has no such page.
inline QString page_content(const QString& file, int page = 1) {
    QPDF q;
    q.processFile(file.toStdString().c_str());
    auto pages = QPDFPageDocumentHelper(q).getAllPages();
    if (page < 1 || page > static_cast<int>(pages.size())) return {};
    Pl_Buffer buf("content");
    pages[static_cast<size_t>(page - 1)].pipeContents(&buf);
    auto b = buf.getBufferSharedPointer();
    return QString::fromLatin1(reinterpret_cast<const char*>(b->getBuffer()),
                               static_cast<qsizetype>(b->getSize()));
}

}  // namespace testsupport
