// The order files come into an import in: a file manager's, by the names' language.
#include "DocImport.h"
#include "FileOrder.h"
#include "SystemFacts.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

// SetFileOrderLocale changes an order shared by every call, so each test function sets the Chinese
// locale itself and cleanup puts the default back.
class tst_FileOrder : public QObject {
    Q_OBJECT
private slots:
    // Runs after every test function, so a Chinese order set by one test does not carry into the
    // next or into other code.
    void cleanup() { SetFileOrderLocale(QLocale()); }

    // Chinese names by their pinyin, then Latin ones (before them on Windows, as its file
    // manager shows them), letter case aside, numbers by value.
    void names_data() {
        QTest::addColumn<QStringList>("names");
        QTest::addColumn<QStringList>("sorted");
        QTest::newRow("pinyin") << QStringList{u"中"_qs, u"张"_qs, u"不"_qs, u"阿"_qs}
                                << QStringList{u"阿"_qs, u"不"_qs, u"张"_qs, u"中"_qs};
#ifdef Q_OS_WIN
        QTest::newRow("Latin, then Chinese, case aside")
            << QStringList{u"中.doc"_qs, u"B.doc"_qs, u"阿.doc"_qs, u"a.doc"_qs}
            << QStringList{u"a.doc"_qs, u"B.doc"_qs, u"阿.doc"_qs, u"中.doc"_qs};
#else
        QTest::newRow("Chinese, then Latin, case aside")
            << QStringList{u"中.doc"_qs, u"B.doc"_qs, u"阿.doc"_qs, u"a.doc"_qs}
            << QStringList{u"阿.doc"_qs, u"中.doc"_qs, u"a.doc"_qs, u"B.doc"_qs};
#endif
        // Digit runs compare by their value, so 10 follows 2; comparing character by character
        // would put 第10章 before 第2章.
        QTest::newRow("numbers by value")
            << QStringList{u"第10章.doc"_qs, u"第2章.doc"_qs, u"第1章.doc"_qs}
            << QStringList{u"第1章.doc"_qs, u"第2章.doc"_qs, u"第10章.doc"_qs};
        // The bare name comes before its copy marked " (2)", and with equal names the extension
        // decides: bak before doc.
        QTest::newRow("a name before its numbered copies")
            << QStringList{u"纪要 (2).doc"_qs, u"纪要.doc"_qs, u"纪要.bak"_qs}
            << QStringList{u"纪要.bak"_qs, u"纪要.doc"_qs, u"纪要 (2).doc"_qs};
        // A and a are equal with case aside; the row expects A first, so the order between such
        // names is fixed rather than left to chance.
        QTest::newRow("one name in two cases, always one order")
            << QStringList{u"b"_qs, u"A"_qs, u"a"_qs} << QStringList{u"A"_qs, u"a"_qs, u"b"_qs};
    }
    void names() {
        QFETCH(QStringList, names);
        QFETCH(QStringList, sorted);
        const QString row = QString::fromUtf8(QTest::currentDataTag());
        // Only the rows that rely on pinyin are skipped (the tag is "pinyin" or contains
        // "Chinese", on either platform); the number and copy rows run on any collation.
        if ((row == u"pinyin"_qs || row.contains(u"Chinese"_qs)) && !CollatesByPinyin())
            QSKIP("this system's collation has no pinyin order");
        // The locale is set only after the skip check; cleanup undoes it.
        SetFileOrderLocale(QLocale(QLocale::Chinese, QLocale::China));
        SortFileNames(names);
        QCOMPARE(names, sorted);
    }

    // A folder's entries for an import: folders first, each part in that order.
    void importEntries() {
        // Every name here needs the pinyin order, so the whole test is skipped without it.
        if (!CollatesByPinyin())
            QSKIP("this system's collation has no pinyin order");
        SetFileOrderLocale(QLocale(QLocale::Chinese, QLocale::China));
        QTemporaryDir dir;
        // Opening for writing creates each file empty; the QFile closes when it goes out of scope
        // at the end of the loop body.
        for (const QString& name : {u"中.doc"_qs, u"B.doc"_qs, u"阿.doc"_qs, u"a.doc"_qs}) {
            QFile file(dir.filePath(name));
            QVERIFY(file.open(QIODevice::WriteOnly));
        }
        // The folders are made out of pinyin order, so an expected 不 before 张 shows that folders
        // are sorted as well.
        for (const QString& name : {u"张"_qs, u"不"_qs})
            QVERIFY(QDir(dir.path()).mkdir(name));
        QStringList listed;
        // Only the names of the returned entries are compared, not their paths.
        for (const QFileInfo& entry : ImportEntries(dir.path()).entries)
            listed << entry.fileName();
#ifdef Q_OS_WIN
        // Folders come first, then the files in the same platform order as in names().
        QCOMPARE(listed, (QStringList{u"不"_qs, u"张"_qs, u"a.doc"_qs, u"B.doc"_qs, u"阿.doc"_qs,
                                      u"中.doc"_qs}));
#else
        QCOMPARE(listed, (QStringList{u"不"_qs, u"张"_qs, u"阿.doc"_qs, u"中.doc"_qs, u"a.doc"_qs,
                                      u"B.doc"_qs}));
#endif
    }
};

QTEST_GUILESS_MAIN(tst_FileOrder)
#include "tst_FileOrder.moc"
