#pragma once

// The kinds of files that the open and save dialogs offer and that the drop
// targets accept: the set FileTypes1 (PDF, plain text, job templates and
// scripts, pictures) and the set images (the pictures of the photo resizer).
// Both sets are built once and never change; their accessors return the same
// object on every call and may be used from any thread after start-up.

#include <QList>
#include <QString>
#include <QStringList>

class QMimeData;

namespace app {

struct FileType {
    QString Name;        // the type's name in filter texts
    QString Extensions;  // ".a;.b", each with its leading "."
    QString MacType;
    QString MacCreator;
    QString MIMEType;    // empty for every type of both sets
    bool Imported = true;
    QString ConformsTo;
    QString UTI;

    // The type's name, as the filters use it.
    QString toString() const { return Name; }
    // The extensions without their dots ("pdf"), in the listed order.
    QStringList extension_list() const;
    // Whether the file's name ends in one of the extensions (letter case
    // ignored).
    bool matches(const QString& file) const;
    // A Qt name filter for this type alone: "application/pdf (*.pdf)".
    QString qt_filter() const;
};

namespace FileTypes1 {
// Builds the set; start-up calls it once, before the application object.
// The accessors build it on first use as well.
void _Initialize();
const FileType& Pdf();
const FileType& Text();
const FileType& Template();
const FileType& script();
const FileType& Jpeg();
const FileType& Png();
const FileType& ImageXTiff();
// "application/pdf;text/plain;template;script;image/jpeg;image/png;image/x-tiff"
QString All();
// The types in their declared order.
QList<const FileType*> types();
}  // namespace FileTypes1

namespace images {
void _Initialize();
const FileType& Jpeg();
const FileType& Png();
const FileType& ImageTiff();
// "image/jpeg;image/png;image/tiff"
QString All();
QList<const FileType*> types();
}  // namespace images

// The type of the given name in either set (FileTypes1 first); nullptr when
// no type has that name.
const FileType* file_type(const QString& name);

// The Qt name filter for a filter text of type names joined by ";" (a single
// type, or a set's All). One type gives its own filter; several types give an
// entry that takes every one of them first, then one entry per type. An
// unknown name is left out; no known name gives "" (every file).
QString qt_filter(const QString& names);

// Whether a file (by its name) is of one of the types named in the filter
// text, for drop targets.
bool accepts(const QString& names, const QString& file);

}  // namespace app
