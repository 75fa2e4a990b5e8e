#include "services/file_types.h"

#include <QFileInfo>
#include <QMimeData>
#include <QUrl>

namespace app {

QStringList FileType::extension_list() const {
    QStringList out;
    for (const QString& e : Extensions.split(u';', Qt::SkipEmptyParts)) {
        QString x = e.trimmed();
        if (x.startsWith(u'.')) x.remove(0, 1);
        if (!x.isEmpty()) out << x;
    }
    return out;
}

bool FileType::matches(const QString& file) const {
    const QString name = QFileInfo(file).fileName();
    for (const QString& e : extension_list())
        if (name.endsWith(u'.' + e, Qt::CaseInsensitive) && name.size() > e.size() + 1) return true;
    return false;
}

QString FileType::qt_filter() const {
    QStringList patterns;
    for (const QString& e : extension_list()) patterns << QStringLiteral("*.") + e;
    return Name + QStringLiteral(" (") + patterns.join(u' ') + u')';
}

namespace {

FileType make(const char* name, const char* ext, const char* mac_type, const char* creator,
              const char* conforms, const char* uti) {
    FileType t;
    t.Name = QString::fromLatin1(name);
    t.Extensions = QString::fromLatin1(ext);
    t.MacType = QString::fromLatin1(mac_type);
    t.MacCreator = QString::fromLatin1(creator);
    t.MIMEType.clear();
    t.Imported = true;
    t.ConformsTo = QString::fromLatin1(conforms);
    t.UTI = QString::fromLatin1(uti);
    return t;
}

struct Set1 {
    FileType pdf = make("application/pdf", ".pdf", "PDF ", "prvw", "", "com.adobe.pdf");
    FileType text = make("text/plain",
                         ".asc;.ascii;.bas;.c;.class;.cp;.cpp;.h;.hp;.hpp;.i3;.java;.m2;.m3;.mak;.text;.txt",
                         "TEXT", "????", "", "public.text");
    FileType templ = make("template", ".stp", "TEXT", "", "", "public.text");
    FileType script = make("script", ".sts", "TEXT", "", "", "public.text");
    FileType jpeg = make("image/jpeg", ".jfif;.jpe;.jpeg;.jpg", "JPEG", "prvw", "public.image", "public.jpeg");
    FileType png = make("image/png", ".png", "PNGf", "ogle", "public.image", "public.png");
    FileType tiff = make("image/x-tiff", ".tif;.tiff", "TIFF", "ogle", "", "");
    QList<const FileType*> all() const { return {&pdf, &text, &templ, &script, &jpeg, &png, &tiff}; }
};

struct Set2 {
    FileType jpeg = make("image/jpeg", ".jfif;.jpe;.jpeg;.jpg", "JPEG", "prvw", "", "public.jpeg");
    FileType png = make("image/png", ".png", "PNGf", "ogle", "", "public.png");
    FileType tiff = make("image/tiff", ".jfx;.tif;.tiff", "TIFF", "????", "", "public.tiff");
    QList<const FileType*> all() const { return {&jpeg, &png, &tiff}; }
};

// Built on first use (thread-safe static initialisation), never changed.
const Set1& set1() {
    static const Set1 s;
    return s;
}
const Set2& set2() {
    static const Set2 s;
    return s;
}

QString join_names(const QList<const FileType*>& types) {
    QStringList names;
    for (const FileType* t : types) names << t->Name;
    return names.join(u';');
}

QList<const FileType*> named(const QString& names) {
    QList<const FileType*> out;
    for (const QString& n : names.split(u';', Qt::SkipEmptyParts))
        if (const FileType* t = file_type(n.trimmed())) out << t;
    return out;
}

}  // namespace

namespace FileTypes1 {
void _Initialize() { (void)set1(); }
const FileType& Pdf() { return set1().pdf; }
const FileType& Text() { return set1().text; }
const FileType& Template() { return set1().templ; }
const FileType& script() { return set1().script; }
const FileType& Jpeg() { return set1().jpeg; }
const FileType& Png() { return set1().png; }
const FileType& ImageXTiff() { return set1().tiff; }
QString All() { return join_names(set1().all()); }
QList<const FileType*> types() { return set1().all(); }
}  // namespace FileTypes1

namespace images {
void _Initialize() { (void)set2(); }
const FileType& Jpeg() { return set2().jpeg; }
const FileType& Png() { return set2().png; }
const FileType& ImageTiff() { return set2().tiff; }
QString All() { return join_names(set2().all()); }
QList<const FileType*> types() { return set2().all(); }
}  // namespace images

const FileType* file_type(const QString& name) {
    for (const FileType* t : set1().all())
        if (t->Name.compare(name, Qt::CaseInsensitive) == 0) return t;
    for (const FileType* t : set2().all())
        if (t->Name.compare(name, Qt::CaseInsensitive) == 0) return t;
    return nullptr;
}

QString qt_filter(const QString& names) {
    const QList<const FileType*> types = named(names);
    if (types.isEmpty()) return {};
    if (types.size() == 1) return types.front()->qt_filter();
    QStringList patterns;
    QStringList entries;
    for (const FileType* t : types) {
        for (const QString& e : t->extension_list()) {
            const QString p = QStringLiteral("*.") + e;
            if (!patterns.contains(p, Qt::CaseInsensitive)) patterns << p;
        }
        entries << t->qt_filter();
    }
    return (QStringLiteral("All listed kinds (") + patterns.join(u' ') + u')') + QStringLiteral(";;") +
           entries.join(QStringLiteral(";;"));
}

bool accepts(const QString& names, const QString& file) {
    for (const FileType* t : named(names))
        if (t->matches(file)) return true;
    return false;
}

}  // namespace app
