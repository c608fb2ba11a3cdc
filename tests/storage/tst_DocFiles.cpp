// Document files outside the records: copies that never cut short a file already there, the
// names that stay plain file names, and the flat list of documents an export works through.
#include "DocFiles.h"
#include "Gbk.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QTest>

#ifdef Q_OS_LINUX
#include <sys/stat.h>
#endif

namespace {

void write(const QString& path, const QByteArray& content) {
    QFile f(path);
    QVERIFY(f.open(QIODevice::WriteOnly));
    f.write(content);
}
QByteArray read(const QString& path) {
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<missing>");
}

TCodeOb* add(tcxlist& list, const QString& name, TDocType kind, qint32 id = 0) {
    auto ob = std::make_unique<TCodeOb>();
    ob->Mc = toGbk(name);
    ob->NodeStyle = kind;
    ob->ID = id;
    if (kind == TDocType::DtFolder)
        ob->ChildList = std::make_unique<tcxlist>();
    TCodeOb* raw = ob.get();
    list.AddOb(std::move(ob));
    return raw;
}

} // namespace

class tst_DocFiles : public QObject {
    Q_OBJECT
    QTemporaryDir dir;
    QString path(const QString& name) const { return dir.filePath(name); }

private slots:
    void copyNeverCutsShortAFileThatIsThere() {
        write(path(u"源.doc"_qs), "new");
        write(path(u"在.doc"_qs), "old");

        // A new file: made, and writable by its owner even from a read-only source.
        QFile::setPermissions(path(u"源.doc"_qs), QFile::ReadOwner);
        QVERIFY(CopyDocumentFile(path(u"源.doc"_qs), path(u"新.doc"_qs), CopyMode::NewFile));
        QCOMPARE(read(path(u"新.doc"_qs)), QByteArray("new"));
        QVERIFY(QFile::permissions(path(u"新.doc"_qs)) & QFile::WriteOwner);

        // NewFile refuses a file that is there; Replace puts the copy in its place.
        QString why;
        QVERIFY(!CopyDocumentFile(path(u"源.doc"_qs), path(u"在.doc"_qs), CopyMode::NewFile, &why));
        QVERIFY(!why.isEmpty());
        QCOMPARE(read(path(u"在.doc"_qs)), QByteArray("old"));
        QVERIFY(CopyDocumentFile(path(u"源.doc"_qs), path(u"在.doc"_qs), CopyMode::Replace));
        QCOMPARE(read(path(u"在.doc"_qs)), QByteArray("new"));

        // A failed copy leaves the file there as it was, and nothing of its own.
        const QStringList before = QDir(dir.path()).entryList(QDir::Files | QDir::Hidden);
        QVERIFY(!before.contains(u"另.doc"_qs));
        for (CopyMode mode : {CopyMode::NewFile, CopyMode::Replace}) {
            QVERIFY(!CopyDocumentFile(path(u"无.doc"_qs), path(u"在.doc"_qs), mode, &why));
            QVERIFY(!CopyDocumentFile(path(u"无.doc"_qs), path(u"另.doc"_qs), mode));
        }
        QVERIFY(!CopyDocumentFile(path(u"源.doc"_qs), path(u"无此/x.doc"_qs), CopyMode::NewFile));
        QVERIFY(QDir(dir.path()).mkdir(u"夹.doc"_qs));
        QVERIFY(!CopyDocumentFile(path(u"夹.doc"_qs), path(u"另.doc"_qs), CopyMode::NewFile));
        QCOMPARE(read(path(u"在.doc"_qs)), QByteArray("new"));
        QCOMPARE(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden), before);

        // Replacing a link replaces the link, never the file it points at.
        write(path(u"远.doc"_qs), "far");
        QVERIFY(QFile::link(path(u"远.doc"_qs), path(u"链.doc"_qs)));
        QVERIFY(CopyDocumentFile(path(u"源.doc"_qs), path(u"链.doc"_qs), CopyMode::Replace));
        QCOMPARE(read(path(u"远.doc"_qs)), QByteArray("far"));
        QCOMPARE(read(path(u"链.doc"_qs)), QByteArray("new"));
        QVERIFY(!QFileInfo(path(u"链.doc"_qs)).isSymLink());
    }

    // What a copy reports, for callers that treat each case on its own: a file that is there,
    // a source above the limit (nothing made), and a source that gives no size.
    void copyResults() {
        write(path(u"大.doc"_qs), QByteArray(5000, 'x'));
        write(path(u"有.doc"_qs), "there");
        QCOMPARE(CopyDocumentFileUpTo(path(u"大.doc"_qs), path(u"有.doc"_qs), CopyMode::NewFile,
                                      1 << 20),
                 CopyResult::Exists);
        QCOMPARE(read(path(u"有.doc"_qs)), QByteArray("there"));
        for (CopyMode mode : {CopyMode::NewFile, CopyMode::Replace}) {
            QCOMPARE(CopyDocumentFileUpTo(path(u"大.doc"_qs), path(u"有.doc"_qs), mode, 4999),
                     CopyResult::TooLarge);
            QCOMPARE(read(path(u"有.doc"_qs)), QByteArray("there"));
        }
        QCOMPARE(
            CopyDocumentFileUpTo(path(u"大.doc"_qs), path(u"小.doc"_qs), CopyMode::NewFile, 5000),
            CopyResult::Copied);
        QCOMPARE(read(path(u"小.doc"_qs)), QByteArray(5000, 'x'));
        QVERIFY(!QFileInfo::exists(
            path(u".有.doc.%1-0.part"_qs.arg(QCoreApplication::applicationPid()))));
#ifdef Q_OS_LINUX
        // Files of the system's own folders say they are empty and still have content.
        QVERIFY(CopyDocumentFile(u"/proc/self/status"_qs, path(u"状态.doc"_qs), CopyMode::NewFile));
        QVERIFY(read(path(u"状态.doc"_qs)).startsWith("Name:"));
        // What is no plain file is refused at once: a pipe would never end, a device would
        // fill the disk. Nothing is made.
        QVERIFY(::mkfifo(QFile::encodeName(path(u"管道.doc"_qs)).constData(), 0600) == 0);
        for (const QString& source : {path(u"管道.doc"_qs), u"/dev/zero"_qs})
            for (CopyMode mode : {CopyMode::NewFile, CopyMode::Replace})
                QVERIFY(!CopyDocumentFile(source, path(u"不该有.doc"_qs), mode));
        QVERIFY(!QFileInfo::exists(path(u"不该有.doc"_qs)));
#endif
    }

    void names_data() {
        QTest::addColumn<QString>("name");
        QTest::addColumn<bool>("plain");
        QTest::addColumn<QString>("folder");
        QTest::newRow("plain") << u"年度 报告"_qs << true << u"年度 报告"_qs;
        QTest::newRow("separator") << u"a/b"_qs << false << u"a_b"_qs;
        QTest::newRow("backslash") << u"..\\b"_qs << false << u".._b"_qs;
        QTest::newRow("illegal") << u"问?:*<>|\""_qs << false << u"问______\""_qs;
        QTest::newRow("dot") << u"."_qs << false << u"_."_qs;
        QTest::newRow("dotdot") << u".."_qs << false << u"_.."_qs;
        QTest::newRow("dots inside") << u"a..b"_qs << true << u"a..b"_qs;
        QTest::newRow("empty") << QString() << true << u"_"_qs;
    }
    void names() {
        QFETCH(QString, name);
        QFETCH(bool, plain);
        QFETCH(QString, folder);
        QCOMPARE(IsPlainFileName(name), plain);
        QCOMPARE(SafeFolderName(name), folder);
        QCOMPARE(DocumentFileName(u"报告"_qs, 12, TDocType::DtDoc), u"报告_12.doc"_qs);
        QCOMPARE(DocumentFileName(u"表"_qs, 3, TDocType::DtXls), u"表_3.xls"_qs);
    }

    void listInTreeOrder() {
        RegisterDataClasses();
        // A {a1, B {b1}, a2}, c, D {} , ../x {y}
        tcxlist top;
        TCodeOb* a = add(top, u"A"_qs, TDocType::DtFolder);
        add(*a->ChildList, u"a1"_qs, TDocType::DtDoc, 1);
        TCodeOb* b = add(*a->ChildList, u"B"_qs, TDocType::DtFolder);
        add(*b->ChildList, u"b1"_qs, TDocType::DtXls, 2);
        add(*a->ChildList, u"a2"_qs, TDocType::DtDoc, 3);
        add(top, u"c"_qs, TDocType::DtXls, 4);
        add(top, u"D"_qs, TDocType::DtFolder);
        add(top, u"E"_qs, TDocType::DtFolder)->ChildList.reset(); // never had children
        TCodeOb* odd = add(top, u"../x"_qs, TDocType::DtFolder);
        add(*odd->ChildList, u"y"_qs, TDocType::DtDoc, 5);

        QStringList got;
        for (const DocumentEntry& e : ListDocuments(&top))
            got << e.folder + u'|' + e.name + u'#' + QString::number(e.record->ID);
        const QStringList want{u"A|a1#1"_qs, u"A/B|b1#2"_qs, u"A|a2#3"_qs, u"|c#4"_qs,
                               u".._x|y#5"_qs};
        QCOMPARE(got, want);
        QVERIFY(ListDocuments(nullptr).empty());
        QVERIFY(ListDocuments(a->ChildList.get()).front().folder.isEmpty());
    }
};

QTEST_MAIN(tst_DocFiles)
#include "tst_DocFiles.moc"
