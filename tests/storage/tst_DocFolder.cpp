// The document folder kept in step with the saved records: held deletions, restoring after
// leaving without saving or a crash, and ending held files in the desktop's trash.
#include "DocFolder.h"
#include "SystemFacts.h"

#include <QDir>
#include <QFile>
#include <QMap>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>
#include <QUrl>

namespace {

void touch(const QString& path, const QByteArray& content = "x") {
    QDir().mkpath(QFileInfo(path).path());
    QFile f(path);
    QVERIFY(f.open(QIODevice::WriteOnly));
    f.write(content);
}

QByteArray content(const QString& path) {
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

QStringList files(const QString& folder) {
    return QDir(folder).entryList(QDir::Files | QDir::Hidden, QDir::Name);
}

const DocKey kReport{QStringLiteral("报告"), 1, TDocType::DtDoc};
const DocKey kTable{QStringLiteral("表"), 2, TDocType::DtXls};
const DocKey kNotes{QStringLiteral("纪要"), 3, TDocType::DtDoc};

} // namespace

class tst_DocFolder : public QObject {
    Q_OBJECT
private slots:
    void documentsOfEveryDepth() {
        TCodeList list;
        auto folder = std::make_unique<TCodeOb>();
        folder->ChildList = std::make_unique<tcxlist>();
        auto doc = std::make_unique<TCodeOb>();
        doc->Mc = QByteArray("\xb1\xed"); // 表
        doc->ID = 2;
        doc->NodeStyle = TDocType::DtXls;
        folder->ChildList->AddOb(std::move(doc));
        list.AddOb(std::move(folder));
        QCOMPARE(DocumentsOf(list), QList<DocKey>{kTable});
        QCOMPARE(DocumentFileName(kTable), QStringLiteral("表_2.xls"));
    }

    // Delete one document, rename another, import a third, then leave without saving: the
    // saved documents get their files back under their saved names, the new file stays.
    void leavingUnsavedGivesBackSavedFiles() {
        QTemporaryDir tmp;
        const DocFolder folder(tmp.path());
        touch(folder.folder() + DocumentFileName(kReport), "report");
        touch(folder.folder() + DocumentFileName(kTable), "table");
        touch(folder.folder() + DocumentFileName(kNotes), "notes");

        QVERIFY(folder.hold(DocumentFileName(kReport)));
        QVERIFY(!QFileInfo::exists(folder.folder() + DocumentFileName(kReport)));
        QVERIFY(QFile::rename(folder.folder() + DocumentFileName(kTable),
                              folder.folder() + QStringLiteral("新表_2.xls")));
        // Renamed, then deleted: it is held under its new name.
        QVERIFY(QFile::rename(folder.folder() + DocumentFileName(kNotes),
                              folder.folder() + QStringLiteral("新纪要_3.doc")));
        QVERIFY(folder.hold(QStringLiteral("新纪要_3.doc")));
        touch(folder.folder() + QStringLiteral("导入_4.doc"), "imported");

        const RestoreResult r = folder.restore({kReport, kTable, kNotes});
        QCOMPARE(r.restored, 1);
        QCOMPARE(r.relinked, 2);
        QCOMPARE(r.missing, 0);
        QCOMPARE(content(folder.folder() + DocumentFileName(kReport)), QByteArray("report"));
        QCOMPARE(content(folder.folder() + DocumentFileName(kTable)), QByteArray("table"));
        QCOMPARE(content(folder.folder() + DocumentFileName(kNotes)), QByteArray("notes"));
        QCOMPARE(files(folder.folder()),
                 QStringList({QStringLiteral("导入_4.doc"), QStringLiteral("报告_1.doc"),
                              QStringLiteral("纪要_3.doc"), QStringLiteral("表_2.xls")}));
        QVERIFY(folder.held().isEmpty());
    }

    // Only one unnamed file with the identifier and kind is taken; two, another kind, or a
    // file a saved record names are left alone.
    void relinkNeedsOneUnnamedFile_data() {
        QTest::addColumn<QStringList>("present");
        QTest::addColumn<int>("relinked");
        QTest::newRow("one") << QStringList{QStringLiteral("甲_2.xls")} << 1;
        QTest::newRow("two") << QStringList{QStringLiteral("甲_2.xls"), QStringLiteral("乙_2.xls")}
                             << 0;
        QTest::newRow("other kind") << QStringList{QStringLiteral("甲_2.doc")} << 0;
        QTest::newRow("other id") << QStringList{QStringLiteral("甲_22.xls")} << 0;
        QTest::newRow("named by a record") << QStringList{QStringLiteral("纪要_2.xls")} << 0;
        QTest::newRow("no id") << QStringList{QStringLiteral("甲_.xls"), QStringLiteral("甲2.xls")}
                               << 0;
    }
    void relinkNeedsOneUnnamedFile() {
        QFETCH(QStringList, present);
        QFETCH(int, relinked);
        QTemporaryDir tmp;
        const DocFolder folder(tmp.path());
        const DocKey other{QStringLiteral("纪要"), 2, TDocType::DtXls}; // damaged: same key
        for (const QString& f : present)
            touch(folder.folder() + f);
        const QStringList before = files(folder.folder());
        const RestoreResult r = folder.restore({kTable, other});
        QCOMPARE(r.relinked, relinked);
        QCOMPARE(r.missing, 2 - relinked - (before.contains(DocumentFileName(other)) ? 1 : 0));
        if (relinked == 0)
            QCOMPARE(files(folder.folder()), before);
        else
            QVERIFY(QFileInfo::exists(folder.folder() + DocumentFileName(kTable)));
    }

    // A link in the folder or among the held files is no document's file: it is not renamed
    // into a missing document's place, nor offered as a file no record names.
    void linksAreNoDocumentsFiles() {
        QTemporaryDir tmp, outside;
        const DocFolder folder(tmp.path());
        touch(outside.filePath(u"elsewhere"_qs), "not a document");
        QDir().mkpath(folder.holdingFolder());
        if (!MakeSymLink(outside.filePath(u"elsewhere"_qs), folder.folder() + u"甲_2.xls"_qs) ||
            !MakeSymLink(outside.filePath(u"elsewhere"_qs),
                         folder.holdingFolder() + DocumentFileName(kReport)))
            QSKIP("no symbolic links here");
        QStringList unnamed;
        const RestoreResult r = folder.restore({kReport, kTable}, &unnamed);
        QCOMPARE(r.restored, 0);
        QCOMPARE(r.relinked, 0);
        QCOMPARE(r.missing, 2);
        QVERIFY2(unnamed.isEmpty(), qPrintable(unnamed.join(u' ')));
        QVERIFY(!QFileInfo::exists(folder.folder() + DocumentFileName(kReport)));
        QVERIFY(!QFileInfo(folder.folder() + DocumentFileName(kTable)).isSymLink());
    }

    void holdRefusesPathsAndKeepsTwins() {
        QTemporaryDir tmp;
        const DocFolder folder(tmp.filePath(QStringLiteral("lib")));
        touch(tmp.filePath(QStringLiteral("outside_1.doc")));
        for (const QString& bad : {QStringLiteral("../outside_1.doc"), QStringLiteral(".."),
                                   QString(), QStringLiteral("a\\b_1.doc")})
            QVERIFY2(!folder.hold(bad), qPrintable(bad));
        QVERIFY(QFileInfo::exists(tmp.filePath(QStringLiteral("outside_1.doc"))));
        QVERIFY(folder.hold(QStringLiteral("absent_1.doc"))); // nothing there: done

        touch(folder.folder() + DocumentFileName(kReport), "first");
        QVERIFY(folder.hold(DocumentFileName(kReport)));
        touch(folder.folder() + DocumentFileName(kReport), "second");
        QVERIFY(folder.hold(DocumentFileName(kReport)));
        QCOMPARE(folder.held(),
                 QStringList({DocumentFileName(kReport), DocumentFileName(kReport) + u"~2"_qs}));
        // The first one held is the one a saved record named.
        QCOMPARE(folder.restore({kReport}).restored, 1);
        QCOMPARE(content(folder.folder() + DocumentFileName(kReport)), QByteArray("first"));
    }

    // What undo needs: where a held file went (its twin name when one is held already), the
    // file brought back under its own name but never over another, and held files spared by
    // a purge while they may still come back.
    void holdAsUnholdAndKeep() {
        QTemporaryDir tmp;
        const DocFolder folder(tmp.filePath(QStringLiteral("lib")));
        const QString report = DocumentFileName(kReport);
        QCOMPARE(folder.holdAs(QStringLiteral("absent_1.doc")), std::optional<QString>(QString()));
        QCOMPARE(folder.holdAs(QStringLiteral("../x_1.doc")), std::nullopt);
        touch(folder.folder() + report, "first");
        QCOMPARE(folder.holdAs(report), std::optional<QString>(report));
        touch(folder.folder() + report, "second");
        QCOMPARE(folder.holdAs(report), std::optional<QString>(report + u"~2"_qs));
        touch(folder.folder() + report, "in the way");
        QVERIFY(!folder.unhold(report + u"~2"_qs, report));
        QCOMPARE(content(folder.folder() + report), QByteArray("in the way"));
        QVERIFY(!folder.unhold(QStringLiteral("../lib/") + report, QStringLiteral("y_1.doc")));
        QVERIFY(QFile::remove(folder.folder() + report));
        QVERIFY(folder.unhold(report + u"~2"_qs, report));
        QCOMPARE(content(folder.folder() + report), QByteArray("second"));
        touch(folder.folder() + DocumentFileName(kTable));
        QVERIFY(folder.hold(DocumentFileName(kTable)));
        QCOMPARE(folder.purge(false, {report}), 1);
        QCOMPARE(folder.held(), QStringList{report});
        QCOMPARE(content(folder.holdingFolder() + report), QByteArray("first"));
    }

    // Ended files go to a trash in a home folder of the test's own, under their own names.
    void purgeToTrashOrRemove() {
        QTemporaryDir home;
        qputenv("HOME", QFile::encodeName(home.path()));
        const QString data = home.filePath(QStringLiteral(".local/share"));
        QVERIFY(QDir().mkpath(data));
        qputenv("XDG_DATA_HOME", QFile::encodeName(data));
        const QString trashFiles = home.filePath(QStringLiteral(".local/share/Trash/files/"));
#ifdef Q_OS_WIN
        QSKIP("Linux's trash in the test's home; Windows' Recycle Bin: trashThatFailsKeepsFiles");
#endif
        const DocFolder folder(home.filePath(QStringLiteral("lib")));
        touch(folder.folder() + DocumentFileName(kReport), "first");
        QVERIFY(folder.hold(DocumentFileName(kReport)));
        touch(folder.folder() + DocumentFileName(kReport), "second");
        QVERIFY(folder.hold(DocumentFileName(kReport)));
        touch(folder.folder() + DocumentFileName(kTable));
        QVERIFY(folder.hold(DocumentFileName(kTable)));

        QCOMPARE(folder.purge(true), 3);
        QVERIFY(!QFileInfo::exists(folder.holdingFolder()));
        QCOMPARE(files(folder.folder()), QStringList());
#ifndef Q_OS_WIN
        // The desktop's trash of the test's home is looked into on Linux; on Windows the files
        // go to the tester's own Recycle Bin.
        const QStringList trashed = files(trashFiles);
        QCOMPARE(trashed.size(), 3);
        QVERIFY(trashed.contains(DocumentFileName(kReport)));
        QVERIFY(trashed.contains(DocumentFileName(kTable)));
        QVERIFY(std::all_of(trashed.begin(), trashed.end(), [](const QString& f) {
            return f.startsWith(QStringLiteral("报告_1")) || f == DocumentFileName(kTable);
        }));
        // The trash names the document folder as each file's place, under the document's own
        // name, so that a file put back from the trash lands where the check looks.
        const QString trashInfo = home.filePath(QStringLiteral(".local/share/Trash/info/"));
        QStringList places;
        for (const QString& info : files(trashInfo))
            for (const QByteArray& line : content(trashInfo + info).split('\n'))
                if (line.startsWith("Path="))
                    places << QUrl::fromPercentEncoding(line.mid(5));
        places.sort();
        QCOMPARE(places, (QStringList{folder.folder() + DocumentFileName(kReport),
                                      folder.folder() + DocumentFileName(kReport),
                                      folder.folder() + DocumentFileName(kTable)}));
#endif

        touch(folder.folder() + DocumentFileName(kNotes));
        QVERIFY(folder.hold(DocumentFileName(kNotes)));
        QCOMPARE(folder.purge(false), 1);
#ifndef Q_OS_WIN
        QCOMPARE(files(trashFiles).size(), 3);
#endif
        QVERIFY(!QFileInfo::exists(folder.holdingFolder()));
        QCOMPARE(files(folder.folder()), QStringList());
    }

    // A new account has no data folder yet: the trash is made there all the same, and nothing
    // lands in the folder the program runs in.
    void purgeToTrashInAHomeWithoutItsDataFolder() {
        QTemporaryDir home;
        QTemporaryDir cwd;
        qputenv("HOME", QFile::encodeName(home.path()));
        qunsetenv("XDG_DATA_HOME");
#ifdef Q_OS_WIN
        QSKIP("Linux's trash in the test's home; Windows' Recycle Bin: trashThatFailsKeepsFiles");
#endif
        const QString before = QDir::currentPath();
        QVERIFY(QDir::setCurrent(cwd.path()));
        const DocFolder folder(home.filePath(QStringLiteral("lib")));
        touch(folder.folder() + DocumentFileName(kReport), "first");
        QVERIFY(folder.hold(DocumentFileName(kReport)));
        QCOMPARE(folder.purge(true), 1);
        QDir::setCurrent(before);
        QCOMPARE(files(folder.folder()), QStringList());
#ifndef Q_OS_WIN
        QCOMPARE(files(home.filePath(QStringLiteral(".local/share/Trash/files/"))),
                 QStringList{DocumentFileName(kReport)});
#endif
        QCOMPARE(QDir(cwd.path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot),
                 QStringList());
    }

    // A trash that deletes a file for good in place of taking it (as Windows' Recycle Bin may,
    // and Wine's always does), or refuses it, loses nothing: each file stays held with its
    // content, a twin and one whose name another file in the document folder has as well.
    // A trash that takes them leaves nothing held. Run with the Recycle Bin itself on
    // Windows, where either may happen.
    void trashThatFailsKeepsFiles_data() {
        QTest::addColumn<int>("behaviour");
        QTest::newRow("deletes for good") << 0;
        QTest::newRow("refuses") << 1;
        QTest::newRow("takes the files") << 2;
#ifdef Q_OS_WIN
        QTest::newRow("Recycle Bin") << 3;
#endif
    }
    void trashThatFailsKeepsFiles() {
        QFETCH(int, behaviour);
        QTemporaryDir tmp;
        qputenv("HOME", QFile::encodeName(tmp.path())); // a usable trash: a home of its own
        qputenv("XDG_DATA_HOME", QFile::encodeName(tmp.filePath(QStringLiteral("share"))));
        DocFolder folder(tmp.filePath(QStringLiteral("lib")));
        const QString trashFolder = tmp.filePath(QStringLiteral("trash/"));
        QVERIFY(QDir().mkpath(trashFolder));
        int given = 0;
        const DocFolder::Trash trashes[] = {
            [&given](const QString& path, QString* inTrash) {
                ++given;
                inTrash->clear();
                return QFile::remove(path);
            },
            [&given](const QString&, QString* inTrash) {
                ++given;
                inTrash->clear();
                return false;
            },
            [&given, trashFolder](const QString& path, QString* inTrash) {
                *inTrash = trashFolder + QString::number(++given);
                return QFile::rename(path, *inTrash);
            }};
        if (behaviour < 3)
            folder.setTrash(trashes[behaviour]);
        const QString report = DocumentFileName(kReport);
        const QString table = DocumentFileName(kTable);
        const QMap<QString, QByteArray> held{
            {report, "first"}, {report + u"~2"_qs, "second"}, {table, "table"}};
        for (auto it = held.cbegin(); it != held.cend(); ++it)
            touch(folder.holdingFolder() + it.key(), it.value());
        touch(folder.folder() + table, "someone's");

        int untrashed = -1;
        const int ended = folder.purge(true, {}, &untrashed);
        QCOMPARE(ended + untrashed, 3);
        if (behaviour < 3) {
            QCOMPARE(given, 3);
            QCOMPARE(ended, behaviour == 2 ? 3 : 0);
        }
        const QStringList stillHeld = folder.held();
        QCOMPARE(stillHeld.size(), untrashed);
        for (const QString& f : stillHeld)
            QCOMPARE(content(folder.holdingFolder() + f), held.value(f));
        QCOMPARE(files(folder.folder()), QStringList{table});
        QCOMPARE(content(folder.folder() + table), QByteArray("someone's"));
        if (behaviour == 2) {
            QStringList trashed;
            for (const QString& f : files(trashFolder))
                trashed << QString::fromUtf8(content(trashFolder + f));
            trashed.sort();
            QCOMPARE(trashed, (QStringList{u"first"_qs, u"second"_qs, u"table"_qs}));
            QVERIFY(!QFileInfo::exists(folder.holdingFolder()));
        }
        qunsetenv("XDG_DATA_HOME");
    }

    // A trash that cannot be used (its data folder cannot be made) takes nothing: the file
    // stays held, with its content, and the caller learns how many stayed. It is neither
    // removed in the trash's place nor put in a "files" folder below the current folder.
    // Asked to delete for good, the purge still does.
    void purgeWithoutAUsableTrashKeepsTheFiles() {
        QTemporaryDir home;
        QTemporaryDir cwd;
        qputenv("HOME", QFile::encodeName(home.path()));
        touch(home.filePath(QStringLiteral("blocked")));
        qputenv("XDG_DATA_HOME", QFile::encodeName(home.filePath(QStringLiteral("blocked/share"))));
        const QString before = QDir::currentPath();
        QVERIFY(QDir::setCurrent(cwd.path()));
        const DocFolder folder(home.filePath(QStringLiteral("lib")));
        touch(folder.folder() + DocumentFileName(kReport), "kept");
        QVERIFY(folder.hold(DocumentFileName(kReport)));
        int untrashed = -1;
#ifndef Q_OS_WIN
        QVERIFY(!DocFolder::trashUsable());
        const int ended = folder.purge(true, {}, &untrashed);
        QDir::setCurrent(before);
        QCOMPARE(ended, 0);
        QCOMPARE(untrashed, 1);
        QCOMPARE(folder.held(), QStringList{DocumentFileName(kReport)});
        QCOMPARE(content(folder.holdingFolder() + DocumentFileName(kReport)), QByteArray("kept"));
        QCOMPARE(files(folder.folder()), QStringList());
        QCOMPARE(QDir(cwd.path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot),
                 QStringList());
        // A trash that refuses the file (its "files" is no folder) leaves it held as well.
        qputenv("XDG_DATA_HOME", QFile::encodeName(home.filePath(QStringLiteral("share"))));
        touch(home.filePath(QStringLiteral("share/Trash/files")));
        QVERIFY(DocFolder::trashUsable());
        QCOMPARE(folder.purge(true, {}, &untrashed), 0);
        QCOMPARE(untrashed, 1);
        QCOMPARE(content(folder.holdingFolder() + DocumentFileName(kReport)), QByteArray("kept"));
        QCOMPARE(files(folder.folder()), QStringList());
#endif
        QDir::setCurrent(before);
        QCOMPARE(folder.purge(false, {}, &untrashed), 1);
        QCOMPARE(untrashed, 0);
        QVERIFY(!QFileInfo::exists(folder.holdingFolder()));
        qunsetenv("XDG_DATA_HOME");
    }
};

QTEST_GUILESS_MAIN(tst_DocFolder)
#include "tst_DocFolder.moc"
