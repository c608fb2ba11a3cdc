#pragma once
// Documents for the search tests: the small real documents kept in tests/data (made with an
// office suite by the project, each holding the same Chinese and Western text), and fake
// helpers that hang or crash on every file.
#include <QDir>
#include <QFile>
#include <QString>
#include <QStringList>

inline QString testDataPath(const QString& name) {
    return QStringLiteral(JUANXIA_TEST_DATA "/") + name;
}

// The kept documents, one per kind the extractor reads.
inline QStringList keptDocuments() {
    return {u"sample.txt"_qs,  u"sample-gbk.txt"_qs, u"sample.doc"_qs,  u"sample.xls"_qs,
            u"sample.docx"_qs, u"sample.xlsx"_qs,    u"sample.pptx"_qs, u"sample.odt"_qs,
            u"sample.ods"_qs,  u"sample.odp"_qs,     u"sample.pdf"_qs,  u"sample.ppt"_qs,
            u"sample.dps"_qs};
}

// A shell script in dir that stands in for juanxia-extract; body runs for each request.
// Windows runs no shell script: the tests that use one are skipped there.
inline QString writeFakeHelper(const QDir& dir, const QString& name, const QByteArray& body) {
    const QString path = dir.filePath(name);
    QFile f(path);
    f.open(QIODevice::WriteOnly);
    f.write("#!/bin/sh\nwhile read n; do\n  " + body + "\ndone\n");
    f.close();
    f.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    return path;
}
