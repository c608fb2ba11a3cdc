// Where indexes lie, and what the program removes of an index an earlier version left beside
// the libraries: only a folder that holds the index library's files and nothing else.
#include "FolderTree.h"
#include "IndexFolder.h"
#include "IndexHelper.h"
#include "SearchIndex.h"
#include "SystemFacts.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QtTest>

namespace {

void writeText(const QString& path, const QByteArray& text) {
    QFile f(path);
    QVERIFY(f.open(QIODevice::WriteOnly));
    QCOMPARE(f.write(text), text.size());
}

} // namespace

class tst_IndexFolder : public QObject {
    Q_OBJECT
private slots:
    // An index of the data folder's library has the earlier place "信息库文件/<name>.index";
    // one of a library kept elsewhere had none the program can tell.
    void oldPlace() {
        const QString data = u"/d/数据"_qs;
        QCOMPARE(OldIndexPathOf(IndexPathOf(data, data + u"/信息库文件/行政.xxk"_qs)),
                 data + u"/信息库文件/行政.index"_qs);
        QCOMPARE(OldIndexPathOf(IndexPathOf(data, u"/elsewhere/行政.xxk"_qs)), QString());
        QCOMPARE(OldIndexPathOf(u"/d/信息库/行政"_qs), QString());
        QCOMPARE(OldIndexPathOf(QString()), QString());
    }

    // An earlier version's index (the index library's files, no marker) is removed; anything
    // else there keeps the folder and everything in it: a document, a link (to a file or
    // folder outside, which stays whole), a folder, the folder itself a link, a folder with
    // no version file, or a library of the folder's name beside it.
    void oldIndexRemovedOnlyWhenProvablyOne_data() {
        QTest::addColumn<QString>("extra");
        QTest::addColumn<bool>("removed");
        QTest::newRow("index alone") << QString() << true;
        QTest::newRow("a document") << u"document"_qs << false;
        QTest::newRow("a link named like a table") << u"file link"_qs << false;
        QTest::newRow("a link to a folder") << u"folder link"_qs << false;
        QTest::newRow("a folder") << u"folder"_qs << false;
        QTest::newRow("the folder a link") << u"linked"_qs << false;
        QTest::newRow("no version file") << u"no version"_qs << false;
        QTest::newRow("a library of its name") << u"library"_qs << false;
    }
    void oldIndexRemovedOnlyWhenProvablyOne() {
        QFETCH(QString, extra);
        QFETCH(bool, removed);
        QTemporaryDir dir;
        const QString made = dir.filePath(u"made"_qs);
        {
            auto index = SearchIndex::openForWriting(made);
            QVERIFY(index);
        }
        // What an earlier version left: the index library's files without the marker.
        const QStringList markers =
            QDir(made).entryList({u".juanxia*"_qs}, QDir::Files | QDir::Hidden);
        QCOMPARE(markers.size(), 1);
        QVERIFY(QFile::remove(QDir(made).filePath(markers[0])));
        QVERIFY(QFile::exists(made + u"/iamglass"_qs));

        const QString outside = dir.filePath(u"outside"_qs);
        QVERIFY(QDir().mkpath(outside));
        writeText(outside + u"/secret.txt"_qs, "the user's");
        QString old = dir.filePath(u"资料.index"_qs);
        const bool link = extra.endsWith(u"link");
        if (extra == u"linked") {
            if (!MakeSymLink(made, old))
                QSKIP("this system makes no symbolic links");
        } else {
            QVERIFY(QDir().rename(made, old));
        }
        const QString real = extra == u"linked" ? made : old;
        if (extra == u"document")
            writeText(real + u"/合同_1.docx"_qs, "a document");
        else if (link && !MakeSymLink(extra == u"file link" ? outside + u"/secret.txt"_qs : outside,
                                      real + u"/synonym.glass"_qs))
            QSKIP("this system makes no symbolic links");
        else if (extra == u"folder")
            QVERIFY(QDir(real).mkdir(u"position.glass"_qs));
        else if (extra == u"no version")
            QVERIFY(QFile::remove(real + u"/iamglass"_qs));
        else if (extra == u"library")
            writeText(old + u".xxk"_qs, "");
        const QStringList before = FolderTree(dir.path());

        QCOMPARE(RemoveOldIndexFolder(old), removed);
        if (removed) {
            QVERIFY(!QFileInfo::exists(old));
            QCOMPARE(FolderTree(dir.path()).filter(u"资料.index"_qs), QStringList());
        } else {
            QCOMPARE(FolderTree(dir.path()), before);
        }
        QCOMPARE(FolderTree(outside), QStringList{u"secret.txt 10"_qs});
    }

    // A failed run takes away what it wrote; one that wrote nothing leaves the index as it
    // was: the indexer could not be started, or another program writes the index.
    void failedRunThatWroteNothingKeepsTheIndex_data() {
        QTest::addColumn<bool>("held");
        QTest::newRow("no indexer") << false;
        QTest::newRow("written by another") << true;
    }
    void failedRunThatWroteNothingKeepsTheIndex() {
        QFETCH(bool, held);
        QTemporaryDir dir;
        const QString path = dir.filePath(u"搜索索引/信息库/甲"_qs);
        QVERIFY(SearchIndex::openForWriting(path));
        std::unique_ptr<SearchIndex> other;
        IndexJob job;
        job.indexPath = path;
        job.folder = dir.path();
        if (held) {
            other = SearchIndex::openForWriting(path);
            QVERIFY(other);
            job.indexer = QStringLiteral(JUANXIA_INDEX);
        } else {
            job.indexer = dir.filePath(u"no-indexer"_qs);
        }
        const QStringList before = FolderTree(dir.path());
        const SearchIndex::RefreshResult r = RefreshInHelper(job, {});
        QVERIFY(!r.error.isEmpty());
        QCOMPARE(r.error == SearchIndex::heldElsewhere(), held);
        QCOMPARE(FolderTree(dir.path()), before);
    }
};

QTEST_GUILESS_MAIN(tst_IndexFolder)
#include "tst_IndexFolder.moc"
