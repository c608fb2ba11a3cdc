// Finding stored documents with the content of a file to import, and the question the
// import asks about them.
#include "DocDuplicates.h"
#include "LibraryFixture.h"

#include <QDateTime>
#include <QTimer>

namespace {

// 甲#1 "AAAA", 夹 {乙#2.xls "BBBB"}; counter 3.
void buildSample(LibraryFixture& f) {
    f.addDoc(f.records(), u"甲"_qs, 1, TDocType::DtDoc, false);
    LibraryFixture::touch(f.docFile(u"甲"_qs, 1, TDocType::DtDoc), "AAAA");
    TCodeOb* folder = LibraryFixture::addFolder(f.records(), u"夹"_qs);
    f.addDoc(*folder->ChildList, u"乙"_qs, 2, TDocType::DtXls, false);
    LibraryFixture::touch(f.docFile(u"乙"_qs, 2, TDocType::DtXls), "BBBB");
    f.setCounter(3);
    // A file no record names (left by a document never saved) is no document.
    LibraryFixture::touch(f.docFile(u"旧"_qs, 7, TDocType::DtDoc), "OLD!");
}

QString source(LibraryFixture& f, const QString& name, const QByteArray& content) {
    const QString path = f.outside(u"来源/"_qs + name);
    LibraryFixture::touch(path, content);
    return path;
}

// A prompter whose progress windows take events when asked whether Cancel was pressed, as
// the program's own do, and press it when told to.
class TakingInput final : public ScriptedPrompter {
public:
    bool cancel = false;
    int asked = 0;
    std::function<void()> onAsked;
    std::unique_ptr<ProgressWindow> createProgress() override {
        struct Window final : ProgressWindow {
            TakingInput& owner;
            explicit Window(TakingInput& o) : owner(o) {}
            void setLabel(const QString&) override {}
            void setMaximum(int) override {}
            void step() override {}
            void show() override {}
            void repaint() override {}
            bool canceled() override {
                ++owner.asked;
                QCoreApplication::processEvents();
                if (owner.onAsked)
                    owner.onAsked();
                return owner.cancel;
            }
        };
        return std::make_unique<Window>(*this);
    }
};

} // namespace

class tst_DocDuplicates : public QObject {
    Q_OBJECT
private slots:
    void findsByContent_data() {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QByteArray>("content");
        QTest::addColumn<QString>("found"); // name (place) of the match, or empty
        QTest::newRow("same content, other name")
            << u"新.xls"_qs << QByteArray("BBBB") << u"乙 (行政 / 夹)"_qs;
        QTest::newRow("same name, other content")
            << u"甲.doc"_qs << QByteArray("CCCCC") << QString();
        QTest::newRow("same size, other content")
            << u"丙.doc"_qs << QByteArray("AAAB") << QString();
        QTest::newRow("empty file") << u"空.doc"_qs << QByteArray() << QString();
        QTest::newRow("only an unnamed file") << u"旧.doc"_qs << QByteArray("OLD!") << QString();
    }
    void findsByContent() {
        QFETCH(QString, name);
        QFETCH(QByteArray, content);
        QFETCH(QString, found);
        LibraryFixture f;
        buildSample(f);
        TTxtFrm& frm = f.open();
        TDuplicateCheck check = LibraryDuplicateCheck(frm);
        QStringList matches;
        for (const auto& m : check.Find(source(f, name, content)))
            matches << m.name + u" ("_qs + m.place + u")"_qs;
        QCOMPARE(matches.join(u';'), found);
    }

    void aChangedDocumentIsHashedAgain() {
        LibraryFixture f;
        buildSample(f);
        TTxtFrm& frm = f.open();
        const QString src = source(f, u"x.doc"_qs, "AAAA");
        QCOMPARE(LibraryDuplicateCheck(frm).Find(src).size(), size_t(1));
        // Same size, new content and time: the kept hash no longer counts.
        const QString doc = f.docFile(u"甲"_qs, 1, TDocType::DtDoc);
        LibraryFixture::touch(doc, "ZZZZ");
        QFile file(doc);
        QVERIFY(file.open(QIODevice::ReadWrite));
        QVERIFY(file.setFileTime(QDateTime::currentDateTime().addSecs(60),
                                 QFileDevice::FileModificationTime));
        file.close();
        QCOMPARE(LibraryDuplicateCheck(frm).Find(src).size(), size_t(0));
    }

    void importAsksOnceAndSkipsOrImports() {
        LibraryFixture f;
        buildSample(f);
        f.open();
        const QString src = source(f, u"副本.doc"_qs, "AAAA");

        f.select(QString());
        f.prompts.answerOpenFile(src);
        f.prompts.answerMessage(MbNo);
        f.run("N_AddTxt");
        const auto& asked = f.prompts.shown().back();
        QVERIFY(asked.text.contains(u"副本.doc"_qs));
        QVERIFY(asked.text.contains(u"甲（行政）"_qs));
        QCOMPARE(asked.defaultButton, MbNo);
        QCOMPARE(f.children(QString()), (QStringList{u"甲"_qs, u"夹"_qs}));
        QCOMPARE(f.counter(), 3);

        f.prompts.answerOpenFile(src);
        f.prompts.answerMessage(MbYes);
        f.run("N_AddTxt");
        QCOMPARE(f.children(QString()), (QStringList{u"甲"_qs, u"夹"_qs, u"副本"_qs}));
        QCOMPARE(LibraryFixture::content(f.docFile(u"副本"_qs, 3, TDocType::DtDoc)),
                 QByteArray("AAAA"));

        // Turned off: no question.
        app().CheckDuplicates = false;
        f.prompts.answerOpenFile(src);
        f.run("N_AddTxt");
        QCOMPARE(f.children(QString()).size(), 4);
        app().CheckDuplicates = true;
        CHECK_PROMPTS(f);
    }

    // Large files are hashed on a worker: the window takes events meanwhile, and Cancel in
    // the progress window stops the import before anything is copied or asked.
    void hashingLeavesTheWindowResponsiveAndCancels() {
        LibraryFixture f;
        SetDuplicatesQuietMsForTesting(0); // the progress window takes input from the start
        constexpr qint64 kSize = 48 << 20;
        f.addDoc(f.records(), u"大"_qs, 1, TDocType::DtDoc, false);
        QFile big(f.docFile(u"大"_qs, 1, TDocType::DtDoc));
        QVERIFY(big.open(QIODevice::WriteOnly) && big.resize(kSize));
        big.close();
        f.setCounter(2);
        f.open();
        const QString src = source(f, u"大副本.doc"_qs, {});
        QVERIFY(QFile::resize(src, kSize));

        TakingInput input;
        bool timerFired = false;
        bool eventsWhileHashing = false;
        input.onAsked = [&] { eventsWhileHashing = eventsWhileHashing || timerFired; };
        input.answerOpenFile(src);
        input.answerMessage(MbNo); // the question about the duplicate, once hashed
        QTimer::singleShot(0, [&] { timerFired = true; });
        f.select(QString());
        f.run("N_AddTxt");
        QVERIFY(input.asked > 0);
        QVERIFY(eventsWhileHashing);
        QCOMPARE(input.messages().size(), 1);
        QVERIFY(input.problems().isEmpty());

        // New times: the kept hashes no longer count, and the files are read again.
        for (const QString& path : {src, f.docFile(u"大"_qs, 1, TDocType::DtDoc)}) {
            QFile file(path);
            QVERIFY(file.open(QIODevice::ReadWrite));
            QVERIFY(file.setFileTime(QDateTime::currentDateTime().addSecs(60),
                                     QFileDevice::FileModificationTime));
        }
        input.clear();
        input.cancel = true;
        input.answerOpenFile(src);
        f.run("N_AddTxt");
        QVERIFY(input.messages().isEmpty());
        QCOMPARE(f.children(QString()), QStringList{u"大"_qs});
        QVERIFY(!QFileInfo::exists(f.docFile(u"大副本"_qs, 2, TDocType::DtDoc)));
        QVERIFY(input.problems().isEmpty());
        setPrompter(&f.prompts);
        CHECK_PROMPTS(f);
    }

    // Files dropped from a file manager: one question for the whole drop, folders included.
    void dropAsksOnceForAllFiles() {
        LibraryFixture f;
        buildSample(f);
        f.open();
        const QString folder = f.outside(u"来源"_qs);
        source(f, u"a.doc"_qs, "AAAA");     // as 甲
        source(f, u"sub/b.xls"_qs, "BBBB"); // as 乙, one folder down
        source(f, u"c.doc"_qs, "CCCC");     // new
        const QPoint root = f.tree().visualItemRect(f.node(QString())).center();

        f.prompts.answerMessage(MbNo);
        f.prompts.answerMessage(MbOk);
        f.frm->MTVFilesDrop({QUrl::fromLocalFile(folder)}, root);
        QCOMPARE(f.prompts.messages().size(), 2);
        QVERIFY(f.prompts.messages()[0].contains(u"a.doc"_qs));
        QVERIFY(f.prompts.messages()[0].contains(u"b.xls"_qs));
        // The summary names the files the user chose to leave out.
        const QString summary = f.prompts.messages()[1];
        QVERIFY(summary.startsWith(u"已导入 1 个文档。\n有 2 个文件没有导入：\n"
                                   u"信息库中已有内容相同的文档，按您的选择没有导入（2 个）："_qs));
        QVERIFY(summary.contains(QDir::toNativeSeparators(u"\n    来源/sub/b.xls"_qs)));
        QVERIFY(summary.contains(QDir::toNativeSeparators(u"\n    来源/a.doc"_qs)));
        QCOMPARE(f.children(u"来源"_qs), (QStringList{u"sub"_qs, u"c"_qs}));
        QCOMPARE(f.children(u"来源/sub"_qs), QStringList());

        f.prompts.clear();
        f.prompts.answerMessage(MbYes);
        f.prompts.answerMessage(MbOk);
        f.frm->MTVFilesDrop({QUrl::fromLocalFile(folder + u"/a.doc"_qs)}, root);
        QVERIFY(f.children(QString()).contains(u"a"_qs));
        CHECK_PROMPTS(f);
    }
};

QTEST_MAIN(tst_DocDuplicates)
#include "tst_DocDuplicates.moc"
