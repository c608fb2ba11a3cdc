// Export commands of the library window: one document through the save dialog with its name
// rule, and the folder and whole-library commands handing their documents to the export-all
// dialog.
#include "BatchU.h"
#include "ExpAllU.h"
#include "LibraryFixture.h"

#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>

using Shown = ScriptedPrompter::Shown;

namespace {

const QString kCaption = QStringLiteral("Orra 提示");

// 夹 {子 {深#5}}, 报告#3, 表#4.xls, 空 (never had children).
void buildSample(LibraryFixture& f) {
    TCodeOb* folder = LibraryFixture::addFolder(f.records(), u"夹"_qs);
    TCodeOb* sub = LibraryFixture::addFolder(*folder->ChildList, u"子"_qs);
    f.addDoc(*sub->ChildList, u"深"_qs, 5);
    f.addDoc(f.records(), u"报告"_qs, 3);
    f.addDoc(f.records(), u"表"_qs, 4, TDocType::DtXls);
    LibraryFixture::addFolder(f.records(), u"空"_qs)->ChildList.reset();
    f.setCounter(6);
}

QString exportFolder(LibraryFixture& f) {
    return f.appPath() + u"导出文档"_qs;
}

// Runs a folder or export-all command; returns the dialog's caption and entries.
QStringList exportDialog(LibraryFixture& f, const char* command) {
    QStringList seen;
    f.prompts.answerDialog([&](QDialog& d) {
        auto& frm = dynamic_cast<TExpAllFrm&>(d);
        seen << frm.windowTitle();
        for (int i = 0; i < frm.lbObMc->count(); ++i)
            seen << frm.lbObMc->item(i)->text();
        return int(QDialog::Rejected);
    });
    f.run(command);
    return seen;
}

} // namespace

class tst_BulkOps : public QObject {
    Q_OBJECT
private slots:
    void exportOne_data() {
        QTest::addColumn<QString>("document");
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("written");
        QTest::newRow("proposed") << u"报告"_qs << u"报告.doc"_qs << u"报告.doc"_qs;
        QTest::newRow("no extension") << u"报告"_qs << u"年度"_qs << u"年度.doc"_qs;
        QTest::newRow("upper case") << u"报告"_qs << u"年度.DOC"_qs << u"年度.DOC"_qs;
        QTest::newRow("inside") << u"报告"_qs << u"a.doc.bak"_qs << u"a.doc.bak"_qs;
        QTest::newRow("other kind") << u"报告"_qs << u"a.xls"_qs << u"a.xls.doc"_qs;
        QTest::newRow("excel") << u"表"_qs << u"账"_qs << u"账.xls"_qs;
    }
    void exportOne() {
        QFETCH(QString, document);
        QFETCH(QString, typed);
        QFETCH(QString, written);
        LibraryFixture f;
        buildSample(f);
        f.open();
        f.select(document);
        const QString out = f.outside(u"出"_qs);
        QDir().mkpath(out);
        f.prompts.answerSaveFile(out + u'/' + typed);
        f.prompts.answerMessage(MbOk);
        f.run("N_ExpNowDoc");
        CHECK_PROMPTS(f);
        // The export says where the document went.
        QCOMPARE(f.prompts.messages(), QStringList{u"已导出文档到：\n"_qs +
                                                   QDir::toNativeSeparators(out + u'/' + written)});
        QCOMPARE(f.prompts.shown().back().icon, MsgIcon::Information);
        const FileRequest& asked = f.prompts.lastFileRequest;
        const bool word = document == u"报告";
        QCOMPARE(asked.caption, u"导出文档"_qs);
        QCOMPARE(asked.directory, exportFolder(f) + QDir::separator());
        QVERIFY(QFileInfo(exportFolder(f)).isDir()); // made when missing
        QCOMPARE(asked.fileName, document + (word ? u".doc"_qs : u".xls"_qs));
        QCOMPARE(asked.filter, word ? u"Word文档 (*.doc)"_qs : u"Excel文档 (*.xls)"_qs);
        QCOMPARE(QDir(out).entryList(QDir::Files | QDir::Hidden), QStringList(written));
        QCOMPARE(LibraryFixture::content(out + u'/' + written), document.toUtf8());
    }

    void exportOneRefusalsAndFailures() {
        LibraryFixture f;
        buildSample(f);
        f.open();
        const QString out = f.outside(u"出"_qs);
        LibraryFixture::touch(out + u"/年度.doc"_qs, "mine");

        f.tree().SelectNone();
        f.prompts.answerMessage(MbOk);
        f.run("N_ExpNowDoc");
        for (const QString& folder : {u"夹"_qs, QString()}) {
            f.select(folder);
            f.prompts.answerMessage(MbOk);
            f.run("N_ExpNowDoc");
        }
        QCOMPARE(f.prompts.messages(),
                 QStringList({u"请选择您所要导出的文档！"_qs,
                              u"呵呵！这不是文档，请选择您要导出的文档！"_qs,
                              u"呵呵！这不是文档，请选择您要导出的文档！"_qs}));
        QCOMPARE(f.prompts.shown().at(1).caption, kCaption);

        // Cancel in the save dialog; then a name that only gets its extension now and
        // meets a file: the user is asked, and No keeps the file.
        f.select(u"报告"_qs);
        f.prompts.clear();
        f.prompts.answerSaveFile(QString());
        f.run("N_ExpNowDoc");
        f.prompts.answerSaveFile(out + u"/年度"_qs);
        f.prompts.answerMessage(MbNo);
        f.run("N_ExpNowDoc");
        CHECK_PROMPTS(f);
        QCOMPARE(f.prompts.messages(), QStringList(QDir::toNativeSeparators(out + u"/年度.doc"_qs) +
                                                   u"\n\n已经存在！\n\n要替换它吗？"_qs));
        QCOMPARE(f.prompts.shown().at(2).defaultButton, MbNo);
        QCOMPARE(LibraryFixture::content(out + u"/年度.doc"_qs), QByteArray("mine"));
        f.prompts.answerSaveFile(out + u"/年度"_qs);
        f.prompts.answerMessage(MbYes);
        f.prompts.answerMessage(MbOk);
        f.run("N_ExpNowDoc");
        QCOMPARE(LibraryFixture::content(out + u"/年度.doc"_qs), QByteArray("报告"));

        // A document whose file is gone: said, and the file already there stays whole.
        QFile::remove(f.docFile(u"报告"_qs, 3, TDocType::DtDoc));
        f.prompts.clear();
        f.prompts.answerSaveFile(out + u"/年度.doc"_qs); // the dialog asked about replacing
        f.prompts.answerMessage(MbOk);
        f.run("N_ExpNowDoc");
        CHECK_PROMPTS(f);
        QCOMPARE(f.prompts.messages(), QStringList(u"导出文档失败！"_qs));
        QCOMPARE(f.prompts.shown().at(1).icon, MsgIcon::Error);
        QCOMPARE(LibraryFixture::content(out + u"/年度.doc"_qs), QByteArray("报告"));
        QCOMPARE(QDir(out).entryList(QDir::Files | QDir::Hidden), QStringList(u"年度.doc"_qs));
    }

    // With several nodes selected, both export commands hand the export-all dialog the
    // documents of the selection: the selected documents and those below the selected
    // folders, each once; the dialog copies them out of the library.
    void exportSeveral() {
        LibraryFixture f;
        buildSample(f);
        f.open();
        for (const char* command : {"N_ExpNowDoc", "N_ExpFolder"}) {
            f.selectMany({u"表"_qs, u"夹/子"_qs, u"夹/子/深"_qs, u"空"_qs});
            QCOMPARE(exportDialog(f, command),
                     QStringList({u"导出选中的文档"_qs, u"深.doc"_qs, u"表.xls"_qs}));
        }
        const QString out = f.outside(u"出"_qs);
        QVERIFY(QDir().mkpath(out));
        f.prompts.answerDialog([&out](QDialog& d) {
            auto& frm = dynamic_cast<TExpAllFrm&>(d);
            frm.SetDirectory(out);
            frm.rbAll->click();
            frm.bbtnBatch->click();
            return d.result();
        });
        f.prompts.answerMessage(MbOk); // the export's summary
        f.run("N_ExpNowDoc");
        QVERIFY2(f.prompts.messages().value(0).startsWith(u"已导出 2 个文档到："_qs),
                 qPrintable(f.prompts.messages().value(0)));
        QCOMPARE(LibraryFixture::content(out + u"/深.doc"_qs), QByteArray("深"));
        QCOMPARE(LibraryFixture::content(out + u"/表.xls"_qs), QByteArray("表"));
        QCOMPARE(f.records().Count(), 4); // export changes nothing in the library
        CHECK_PROMPTS(f);
    }

    void folderAndAllCommands() {
        LibraryFixture f;
        buildSample(f);
        f.open();
        const QStringList everything{u"深.doc"_qs, u"报告.doc"_qs, u"表.xls"_qs};
        f.select(QString());
        QCOMPARE(exportDialog(f, "N_ExpFolder"),
                 QStringList(u"导出当前文件夹下文档"_qs) + everything);
        f.select(u"夹"_qs); // documents only in a subfolder
        QCOMPARE(exportDialog(f, "N_ExpFolder"),
                 QStringList({u"导出当前文件夹下文档"_qs, u"深.doc"_qs}));
        f.select(u"空"_qs);
        QCOMPARE(exportDialog(f, "N_ExpFolder"), QStringList(u"导出当前文件夹下文档"_qs));
        f.select(u"夹/子/深"_qs);
        QCOMPARE(exportDialog(f, "N_ExpAll"), QStringList(u"导出当前所有文档"_qs) + everything);
        CHECK_PROMPTS(f);

        // A document is refused by the folder command; nothing selected does nothing.
        f.prompts.answerMessage(MbOk);
        f.run("N_ExpFolder");
        f.tree().SelectNone();
        f.run("N_ExpFolder");
        CHECK_PROMPTS(f);
        QCOMPARE(f.prompts.messages(),
                 QStringList(u"对不起！您选择的是文档，请您重新选择所要导出的文件夹！"_qs));
    }

    // The export dialogs start in the folder the last export went to, the batch import's in
    // the folder the last import came from; where that folder is gone, in 导出文档.
    void dialogsStartWhereTheUserLastWas() {
        LibraryFixture f;
        buildSample(f);
        f.open();
        const QString out = f.outside(u"出"_qs);
        const QString in = f.outside(u"来源"_qs);
        LibraryFixture::touch(in + u"/新.doc"_qs, "新");
        QDir().mkpath(out);
        const auto startsIn = [&f](const char* command) {
            QString folder;
            f.prompts.answerDialog([&folder](QDialog& d) {
                if (auto* exp = dynamic_cast<TExpAllFrm*>(&d))
                    folder = exp->Directory();
                if (auto* batch = dynamic_cast<TBatchFrm*>(&d))
                    folder = batch->Directory();
                return int(QDialog::Rejected);
            });
            f.run(command);
            return QFileInfo(folder).canonicalFilePath();
        };
        const QString first = startsIn("N_ExpAll");
        const QString start = QFileInfo(exportFolder(f)).canonicalFilePath();
        QCOMPARE(first, start);
        QCOMPARE(startsIn("N_BatchImp"), start);

        f.select(u"报告"_qs);
        f.prompts.answerSaveFile(out + u"/报告.doc"_qs);
        f.prompts.answerMessage(MbOk);
        f.run("N_ExpNowDoc");
        QCOMPARE(startsIn("N_ExpAll"), QFileInfo(out).canonicalFilePath());
        f.prompts.answerSaveFile(QString());
        f.run("N_ExpNowDoc");
        QCOMPARE(f.prompts.lastFileRequest.directory, out + QDir::separator());
        QCOMPARE(startsIn("N_BatchImp"), start);

        f.prompts.answerDialog([&](QDialog& d) {
            auto& frm = dynamic_cast<TBatchFrm&>(d);
            frm.SetDirectory(in);
            frm.rbAll->click();
            frm.bbtnBatch->click();
            return d.result();
        });
        f.prompts.answerMessage(MbOk);
        f.run("N_BatchImp");
        QCOMPARE(startsIn("N_BatchImp"), QFileInfo(in).canonicalFilePath());
        QCOMPARE(startsIn("N_ExpAll"), QFileInfo(out).canonicalFilePath());

        QVERIFY(QDir(out).removeRecursively());
        QCOMPARE(startsIn("N_ExpAll"), start);
        CHECK_PROMPTS(f);
    }
};

QTEST_MAIN(tst_BulkOps)
#include "tst_BulkOps.moc"
