#pragma once
// What the undo tests compare: the library as it would be written (the records with every
// property, the ID counter aside), the tree the window shows, and the document folder's
// files with their bytes.
#include "DocFolder.h"
#include "LibraryFixture.h"
#include "ObjectStream.h"

#include <QMap>

struct LibraryState {
    QByteArray records;              // the object stream of the records, counter set to 0
    QStringList tree;                // LibraryFixture::outline of the window's tree
    QMap<QString, QByteArray> files; // the document folder's files, by name
    bool operator==(const LibraryState&) const = default;
};

inline QByteArray recordsStream(TCodeList& list) {
    const qint32 counter = list.GetMaxId();
    list.GetAttOb()->ID = 0;
    ObjectWriter writer;
    writer.WriteBody(list);
    list.GetAttOb()->ID = counter;
    return writer.buffer();
}

inline QMap<QString, QByteArray> folderFiles(const QString& folder) {
    QMap<QString, QByteArray> files;
    for (const QString& name :
         QDir(folder).entryList(QDir::Files | QDir::Hidden | QDir::System, QDir::Name))
        files.insert(name, LibraryFixture::content(folder + name));
    return files;
}

inline LibraryState stateOf(LibraryFixture& f) {
    LibraryState s;
    s.records = recordsStream(f.records());
    s.tree = LibraryFixture::outline(f.tree());
    s.files = folderFiles(f.docFolder());
    return s;
}

// The file names every document record of list names, at any depth.
inline QStringList namedFiles(const tcxlist& list) {
    QStringList names;
    for (const DocKey& doc : DocumentsOf(list))
        names << DocumentFileName(doc);
    names.sort();
    return names;
}

// Explains two states that differ, for a failed comparison.
inline QString difference(const LibraryState& a, const LibraryState& b) {
    QStringList out;
    if (a.records != b.records)
        out << u"records differ"_qs;
    if (a.tree != b.tree)
        out << u"tree: "_qs + a.tree.join(u'|') + u" <> "_qs + b.tree.join(u'|');
    if (a.files.keys() != b.files.keys())
        out << u"files: "_qs + a.files.keys().join(u' ') + u" <> "_qs + b.files.keys().join(u' ');
    else if (a.files != b.files)
        out << u"file contents differ"_qs;
    return out.join(u'\n');
}

#define COMPARE_STATE(actual, expected)                                                            \
    do {                                                                                           \
        const LibraryState a_ = (actual), e_ = (expected);                                         \
        QVERIFY2(a_ == e_, qPrintable(difference(a_, e_)));                                        \
    } while (false)
