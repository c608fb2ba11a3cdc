// The library check: records against the files of the document folder.
#include "DataStruc.h"
#include "Gbk.h"
#include "LibraryCheck.h"
#include "SystemFacts.h"

#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTemporaryDir>
#include <QTest>

namespace {

TCodeOb* add(tcxlist& list, const QString& name, qint32 id = 0, TDocType kind = TDocType::DtDoc) {
    auto ob = std::make_unique<TCodeOb>();
    ob->Mc = toGbk(name);
    ob->ID = id;
    ob->NodeStyle = id ? kind : TDocType::DtFolder;
    if (!id)
        ob->ChildList = std::make_unique<tcxlist>();
    TCodeOb* raw = ob.get();
    list.AddOb(std::move(ob));
    return raw;
}

void touch(const QString& path) {
    QFile f(path);
    QVERIFY(f.open(QIODevice::WriteOnly));
}

QStringList places(const QList<CheckedDocument>& docs) {
    QStringList out;
    for (const CheckedDocument& d : docs)
        out << d.place;
    return out;
}

} // namespace

class tst_LibraryCheck : public QObject {
    Q_OBJECT
private slots:
    void initTestCase() { RegisterDataClasses(); }

    // One library with each kind of problem, and the same library once they are mended.
    void findsEachProblem() {
        QTemporaryDir dir;
        const QString folder = dir.path() + u'/';
        TCodeList lib;
        TCodeOb* project = add(lib, u"项目"_qs);
        add(*project->ChildList, u"计划"_qs, 1);
        add(*project->ChildList, u"缺"_qs, 2);
        add(lib, u"表"_qs, 3, TDocType::DtXls);
        add(lib, u"甲"_qs, 4);
        add(*project->ChildList, u"甲"_qs, 4);
        add(lib, u"../外"_qs, 5);
        add(lib, u"a\\b"_qs, 6);
        for (const char16_t* file : {u"计划_1.doc", u"甲_4.doc", u"旧_7.doc", u"表_3.doc"})
            touch(folder + QString::fromUtf16(file));
        QDir().mkpath(folder + u"子文件夹"_qs); // folders are not documents

        LibraryCheckReport r = CheckLibrary(lib, folder);
        QVERIFY(!r.clean());
        QCOMPARE(r.documents, 7);
        QCOMPARE(places(r.missing), (QStringList{u"项目/缺"_qs, u"表"_qs}));
        QCOMPARE(r.missing[1].fileName, u"表_3.xls"_qs); // an Excel record is no Word file
        QCOMPARE(r.missing[1].parent, &lib);
        QCOMPARE(r.unregistered, (QStringList{u"旧_7.doc"_qs, u"表_3.doc"_qs}));
        QCOMPARE(r.shared.size(), 1);
        QCOMPARE(r.shared[0].fileName, u"甲_4.doc"_qs);
        QCOMPARE(places(r.shared[0].documents), (QStringList{u"项目/甲"_qs, u"甲"_qs}));
        QCOMPARE(places(r.unsafe), (QStringList{u"../外"_qs, u"a\\b"_qs}));

        const QJsonObject json = QJsonDocument::fromJson(r.toJson()).object();
        QCOMPARE(json[u"clean"_qs].toBool(), false);
        const QJsonObject counts = json[u"counts"_qs].toObject();
        QCOMPARE(counts[u"missing"_qs].toInt(), 2);
        QCOMPARE(counts[u"unregistered"_qs].toInt(), 2);
        QCOMPARE(counts[u"shared"_qs].toInt(), 1);
        QCOMPARE(counts[u"unsafe"_qs].toInt(), 2);
        const QJsonObject first = json[u"missing"_qs].toArray()[0].toObject();
        QCOMPARE(first[u"place"_qs].toString(), u"项目/缺"_qs);
        QCOMPARE(first[u"id"_qs].toInt(), 2);
        QCOMPARE(first[u"kind"_qs].toString(), u"doc"_qs);

        // Mended: every record has a file of its own, every file a record.
        TCodeList fine;
        add(fine, u"计划"_qs, 1);
        add(fine, u"甲"_qs, 4);
        add(fine, u"旧"_qs, 7);
        add(fine, u"表"_qs, 3);
        r = CheckLibrary(fine, folder);
        QVERIFY(r.clean());
        QCOMPARE(QJsonDocument::fromJson(r.toJson()).object()[u"clean"_qs].toBool(), true);
    }

    // A document whose file waits in the holding folder is held, not missing (removing the
    // "missing" records would lose it); links are a fault of their own, never unregistered
    // files to adopt, whatever they point at.
    void heldFilesAndLinks() {
        QTemporaryDir dir;
        QTemporaryDir outside;
        const QString folder = dir.path() + u'/';
        const QString secret = outside.filePath(u"secret"_qs);
        touch(secret);
        TCodeList lib;
        add(lib, u"留"_qs, 1);
        add(lib, u"缺"_qs, 2);
        add(lib, u"链"_qs, 3);
        add(lib, u"假"_qs, 4); // held as a link: nothing of the document is there
        QVERIFY(QDir().mkpath(folder + u".待删除"_qs));
        touch(folder + u".待删除/留_1.doc"_qs);
        if (!MakeSymLink(secret, folder + u".待删除/假_4.doc"_qs))
            QSKIP("no symbolic links here");
        QVERIFY(MakeSymLink(secret, folder + u"链_3.doc"_qs));
        QVERIFY(MakeSymLink(secret, folder + u"外_8.doc"_qs));
        QVERIFY(MakeSymLink(outside.path(), folder + u"夹"_qs));
        QVERIFY(MakeSymLink(folder + u"无"_qs, folder + u"断_9.doc"_qs));

        const LibraryCheckReport r = CheckLibrary(lib, folder);
        QVERIFY(!r.clean());
        QCOMPARE(places(r.held), QStringList{u"留"_qs});
        QCOMPARE(places(r.missing), (QStringList{u"缺"_qs, u"假"_qs}));
        QVERIFY(r.unregistered.isEmpty());
        QCOMPARE(r.links, (QStringList{u"外_8.doc"_qs, u"夹"_qs, u"断_9.doc"_qs, u"链_3.doc"_qs}));
        const QJsonObject json = QJsonDocument::fromJson(r.toJson()).object();
        QCOMPARE(json[u"counts"_qs].toObject()[u"held"_qs].toInt(), 1);
        QCOMPARE(json[u"counts"_qs].toObject()[u"links"_qs].toInt(), 4);
        QCOMPARE(json[u"links"_qs].toArray().size(), 4);
        QCOMPARE(json[u"held"_qs].toArray()[0].toObject()[u"id"_qs].toInt(), 1);
    }

    // Held files alone leave the library unclean: a save would end them.
    void heldFilesAloneAreUnclean() {
        QTemporaryDir dir;
        const QString folder = dir.path() + u'/';
        TCodeList heldOnly;
        add(heldOnly, u"留"_qs, 1);
        QVERIFY(QDir().mkpath(folder + u".待删除"_qs));
        touch(folder + u".待删除/留_1.doc"_qs);
        QVERIFY(!CheckLibrary(heldOnly, folder).clean());
    }

    // A library without a document folder: every document is missing, nothing else.
    void noFolder() {
        TCodeList lib;
        add(lib, u"计划"_qs, 1);
        const LibraryCheckReport r = CheckLibrary(lib, u"/nonexistent/folder/"_qs);
        QCOMPARE(r.missing.size(), 1);
        QVERIFY(r.unregistered.isEmpty());
    }
};

QTEST_MAIN(tst_LibraryCheck)
#include "tst_LibraryCheck.moc"
