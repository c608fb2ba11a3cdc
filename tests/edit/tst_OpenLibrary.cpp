// A library opened to be changed and saved: its lock, its atomic save and the files the save
// lets go of, a save that fails and a session left without one, each leaving the library file
// and the document folder as they should be.
#include "DocFiles.h"
#include "DocFolder.h"
#include "FileSizeLimit.h"
#include "Gbk.h"
#include "OpenLibrary.h"

#include <QDir>
#include <QFile>
#include <QMap>
#include <QTemporaryDir>
#include <QTest>

namespace {

std::unique_ptr<TCodeOb> record(const QString& name, TDocType kind, qint32 id = 0) {
    auto ob = std::make_unique<TCodeOb>();
    ob->Mc = toGbk(name);
    ob->NodeStyle = kind;
    ob->ID = id;
    if (kind == TDocType::DtFolder)
        ob->ChildList = std::make_unique<tcxlist>();
    return ob;
}

QByteArray bytes(const QString& path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<none>");
}

// "名{子 文档#7}": folders with their children in braces, documents with their identifier.
QString outline(const tcxlist* list) {
    QStringList parts;
    for (int i = 0; list && i < list->Count(); ++i) {
        const auto* ob = dynamic_cast<const TCodeOb*>(list->at(i));
        QString part = fromGbk(ob->Mc);
        if (ob->NodeStyle == TDocType::DtFolder)
            part += u'{' + outline(ob->ChildList.get()) + u'}';
        else
            part += u'#' + QString::number(ob->ID);
        parts << part;
    }
    return parts.join(u' ');
}

} // namespace

class tst_OpenLibrary : public QObject {
    Q_OBJECT
    QTemporaryDir dir;
    int round = 0;
    OpenLibrary::Place place;

    // 合同{报告#1 表#2} 说明#3, counter 4; every document's file there.
    void init() {
        const QString base = dir.filePath(QString::number(++round)) + u"/信息库文件/"_qs;
        place = {base + u"行政.xxk"_qs, u"行政"_qs, base + u"行政/"_qs};
        TCodeList records;
        auto contract = record(u"合同"_qs, TDocType::DtFolder);
        contract->ChildList->AddOb(record(u"报告"_qs, TDocType::DtDoc, 1));
        contract->ChildList->AddOb(record(u"表"_qs, TDocType::DtXls, 2));
        records.AddOb(std::move(contract));
        records.AddOb(record(u"说明"_qs, TDocType::DtDoc, 3));
        records.GetMaxId(); // attaches the counter
        records.GetAttOb()->ID = 4;
        QVERIFY(QDir().mkpath(place.docFolder));
        QVERIFY(SaveToFile(records, place.file, 0, false));
        for (const auto& [file, content] : {std::pair{u"报告_1.doc"_qs, "report"},
                                            {u"表_2.xls"_qs, "sheet"},
                                            {u"说明_3.doc"_qs, "notes"}}) {
            QFile f(place.docFolder + file);
            QVERIFY(f.open(QIODevice::WriteOnly) && f.write(content) > 0);
        }
    }

    // The library as it lies on the disk: its file's bytes, the document folder's files and
    // the library folder's entries (no temporary a save left).
    struct OnDisk {
        QByteArray file;
        QMap<QString, QByteArray> documents;
        QStringList entries;
        bool operator==(const OnDisk&) const = default;
    };
    OnDisk onDisk() const {
        OnDisk d{bytes(place.file), {}, {}};
        for (const QString& name : QDir(place.docFolder).entryList(QDir::Files | QDir::Hidden))
            d.documents.insert(name, bytes(place.docFolder + name));
        d.entries = QDir(QFileInfo(place.file).absolutePath())
                        .entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot);
        d.entries.removeAll(u"行政.xxk.lock"_qs);
        return d;
    }
    QString savedOutline() const {
        TCodeList records;
        return LoadFromFile(records, place.file, false) ? outline(&records) : u"<unreadable>"_qs;
    }

    // A change of every kind that touches files: a delete, a rename and a copy.
    static void change(OpenLibrary& library) {
        LibraryEditor& editor = library.Editor();
        QVERIFY(editor.Remove({{1}}).done());
        QVERIFY(editor.Rename({0, 0}, u"总结"_qs).done());
        QVERIFY(editor.CopyInto({{0, 1}}, {}).done());
        QVERIFY(editor.MakeFolder({}, u"新"_qs).done());
    }

private slots:
    void initTestCase() { RegisterDataClasses(); }

    // Another holder's lock refuses the open with the window's message, naming the library
    // and the action; once it is let go, the library opens.
    void lockRefusedWhenHeld() {
        init();
        std::optional<OpenLibrary> first(std::in_place);
        QVERIFY(first->Open(place, u"修改"_qs).ok());
        OpenLibrary second;
        const OpenLibrary::Opened refused = second.Open(place, u"删除"_qs, 0);
        QCOMPARE(refused.failure, OpenLibrary::Opened::Failure::Locked);
        QVERIFY2(refused.message.contains(u"信息库“行政”正在被使用"_qs),
                 qPrintable(refused.message));
        first.reset();
        OpenLibrary third;
        QVERIFY(third.Open(place, u"修改"_qs).ok());
        QCOMPARE(outline(&third.Records()), u"合同{报告#1 表#2} 说明#3"_qs);

        OpenLibrary missing;
        QCOMPARE(missing.Open({place.file + u"x"_qs, u"x"_qs, place.docFolder}, u"修改"_qs).failure,
                 OpenLibrary::Opened::Failure::NoFile);
    }

    void save_data() {
        QTest::addColumn<bool>("keepOldNames");
        QTest::newRow("renamed at once") << false;
        QTest::newRow("old names kept until the save") << true;
    }
    // The save writes the records (atomically: nothing left beside them) and then ends the
    // files the session held; with old names kept, the saved records find their files at
    // every moment before it, and the old names go with it.
    void save() {
        QFETCH(bool, keepOldNames);
        init();
        const DocFolder folder(place.docFolder);
        OpenLibrary library;
        QVERIFY(library.Open(place, u"修改"_qs).ok());
        library.KeepOldNames(keepOldNames);
        change(library);
        QVERIFY(folder.sessionLeftOpen());
        QCOMPARE(folder.held(), QStringList({u"说明_3.doc"_qs}));
        QCOMPARE(QFileInfo::exists(place.docFolder + u"报告_1.doc"_qs), keepOldNames);
        QCOMPARE(bytes(place.docFolder + u"总结_1.doc"_qs), QByteArray("report"));

        QString why;
        QVERIFY(library.Save(false, &why));
        QVERIFY(why.isEmpty());
        QCOMPARE(savedOutline(), u"合同{总结#1 表#2} 表#4 新{}"_qs);
        const OnDisk d = onDisk();
        QCOMPARE(d.documents.keys(),
                 QStringList({u"总结_1.doc"_qs, u"表_2.xls"_qs, u"表_4.xls"_qs}));
        QCOMPARE(d.documents.value(u"表_4.xls"_qs), QByteArray("sheet"));
        QCOMPARE(d.entries, QStringList({u"行政"_qs, u"行政.xxk"_qs}));
        QVERIFY(folder.held().isEmpty());
        QVERIFY(!folder.sessionLeftOpen());
        QVERIFY(!library.History().CanUndo());
    }

    void failedSave_data() { save_data(); }
    // A save that cannot write the records (a full disk) takes every change back: the library
    // file, the document folder and the records as they were loaded. The session's mark
    // stays, as after a kill.
    void failedSave() {
        SKIP_WITHOUT_FILE_SIZE_LIMIT();
        QFETCH(bool, keepOldNames);
        init();
        const OnDisk before = onDisk();
        OpenLibrary library;
        QVERIFY(library.Open(place, u"修改"_qs).ok());
        library.KeepOldNames(keepOldNames);
        change(library);
        QString why;
        bool saved = true;
        {
            FileSizeLimit full(16);
            saved = library.Save(false, &why);
        }
        QVERIFY(!saved);
        QVERIFY2(why.contains(u"cannot be written"_qs), qPrintable(why));
        QVERIFY(onDisk() == before);
        QCOMPARE(outline(&library.Records()), u"合同{报告#1 表#2} 说明#3"_qs);
        const DocFolder folder(place.docFolder);
        QVERIFY(folder.held().isEmpty());
        QVERIFY(folder.sessionLeftOpen());
    }

    // Left without a save, a session takes its changes back, files and mark.
    void leftWithoutSave() {
        init();
        const OnDisk before = onDisk();
        {
            OpenLibrary library;
            QVERIFY(library.Open(place, u"修改"_qs).ok());
            change(library);
            QVERIFY(onDisk() != before);
        }
        QVERIFY(onDisk() == before);
        QVERIFY(!DocFolder(place.docFolder).sessionLeftOpen());
        QVERIFY(DocFolder(place.docFolder).held().isEmpty());
    }
};

QTEST_GUILESS_MAIN(tst_OpenLibrary)
#include "tst_OpenLibrary.moc"
