// One whole session the way a new user plays it, through the main frame: the first start
// shows the empty ledger, a library of references and then a working library are made with
// the frame's command, folders are added, a .doc and an .xls imported, a blank document
// added, then a rename, a move and a delete; the library of references is attached and a
// document dragged in from it, a document is copied and pasted and another one dragged to
// a new place; the timed backup is switched on and makes its first backup, and the library
// check finds nothing wrong; the program ends with saving, and the next start restores the
// backup as a new library and finds the same tree, identifiers and files; the library is exported
// whole and the export imported into a second library. A second session does the same with
// the documents of today: a .docx, an .xlsx and a PDF go in, are saved, read back and
// exported.
#include "BackupJob.h"
#include "BatchU.h"
#include "CheckLibU.h"
#include "DataStruc.h"
#include "DocKinds.h"
#include "ExpAllU.h"
#include "Gbk.h"
#include "GcTzU.h"
#include "LibraryBackup.h"
#include "MainU.h"
#include "ManualClock.h"
#include "MyTV.h"
#include "NewGcU.h"
#include "OperateSetU.h"
#include "RestoreU.h"
#include "ShellFixture.h"
#include "TxtTreeU.h"

#include <QAction>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QTableWidget>
#include <QTest>

namespace {

const QString kLibrary = QStringLiteral("工作");
const QString kReferences = QStringLiteral("资料");

void touch(const QString& path, const QByteArray& content) {
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile f(path);
    QVERIFY(f.open(QIODevice::WriteOnly));
    f.write(content);
}

// The tree below a node as "label" or "label kind#ID" lines, indented by depth.
void describe(TMyTreeNode* node, int depth, QStringList& out) {
    for (int i = 0; i < node->Count(); ++i) {
        TMyTreeNode* child = node->Item(i);
        QString line = QString(depth * 2, u' ') + child->Text();
        if (child->ID > 0) {
            const auto* ob = dynamic_cast<const TCodeOb*>(child->CodeOb);
            line += u' ' + DocumentExtension(ob ? ob->NodeStyle : TDocType::DtDoc).mid(1) + u'#' +
                    QString::number(child->ID);
        }
        out << line;
        describe(child, depth + 1, out);
    }
}
QStringList describeLibrary() {
    QStringList out;
    describe(app().TxtFrm->MTV->ItemAt(0), 0, out);
    return out;
}

QStringList docFiles() {
    QStringList files = QDir(libraryDocFolder(kLibrary)).entryList(QDir::Files);
    files.sort();
    return files;
}

// The node at a path of labels below the root of tree ("" is the root).
TMyTreeNode* find(const QString& path, TMyTreeView* tree = nullptr) {
    if (!tree)
        tree = app().TxtFrm->MTV;
    TMyTreeNode* n = tree->ItemAt(0);
    if (!path.isEmpty())
        for (const QString& part : path.split(u'/')) {
            TMyTreeNode* next = nullptr;
            for (int i = 0; i < n->Count() && !next; ++i)
                if (n->Item(i)->Text() == part)
                    next = n->Item(i);
            if (!next)
                qFatal("no node %s", qPrintable(path));
            n = next;
        }
    return n;
}

// The same, selected.
void select(const QString& path, TMyTreeView* tree = nullptr) {
    find(path, tree)->SetSelected(true);
}

// Drags the selected node of source onto the node at target of the library tree.
void dropOn(TMyTreeView* source, const QString& target) {
    TMyTreeView* tree = app().TxtFrm->MTV;
    tree->FullExpand();
    const QPoint at = tree->visualItemRect(find(target)).center();
    app().TxtFrm->MTVDragDrop(source, at);
}

qint32 counter() {
    return app().CurCodeList->GetMaxId();
}

} // namespace

class tst_Session : public QObject {
    Q_OBJECT

    std::unique_ptr<ShellFixture> fx;
    std::unique_ptr<TMainFrm> frame;

    // A toolbar button or menu entry of the main frame.
    void click(const char* name) {
        auto* a = frame->findChild<QAction*>(QLatin1String(name));
        QVERIFY2(a, name);
        a->trigger();
    }

private slots:
    void newUserSession() {
        fx = std::make_unique<ShellFixture>();
        ManualClock clock(QDateTime(QDate(2024, 3, 1), QTime(9, 0)));
        // The blank templates lie beside the executable.
        const QString sysFile = app().AppPath + QStringLiteral("SysFile/");
        QVERIFY(QDir().mkpath(sysFile));
        for (const char* blank : {"Blank.doc", "Blank.xls"})
            QVERIFY(QFile::copy(QStringLiteral(JUANXIA_SYSFILE_DIR "/") + QLatin1String(blank),
                                sysFile + QLatin1String(blank)));
        const QString plan = fx->outside.filePath(QStringLiteral("下载/计划.doc"));
        const QString budget = fx->outside.filePath(QStringLiteral("下载/预算.xls"));
        touch(plan, "plan");
        touch(budget, "budget");
        const QString appPath = app().AppPath;

        // First start: the empty ledger shows, and the user leaves it.
        frame = std::make_unique<TMainFrm>();
        fx->prompts.answerDialog([](QDialog& d) {
            Click(d, QStringLiteral("退出管理"));
            return d.result();
        });
        frame->FormActivate();
        QVERIFY(!app().TxtFrm);
        frame->resize(1000, 700);
        frame->show();

        // A library of references, with one blank document.
        fx->prompts.answerDialog([](QDialog& d) {
            auto& frm = dynamic_cast<TNewGcFrm&>(d);
            frm.GcMcLedt->setText(kReferences);
            frm.bbtnOk->click();
            return d.result();
        });
        click("Newtbt");
        FlushDeletes();
        select(QString());
        fx->prompts.answerInput(QStringLiteral("参考"));
        click("tbNewBlankWord");
        QFile reference(libraryDocFolder(kReferences) + QStringLiteral("参考_1.doc"));
        QVERIFY(reference.open(QIODevice::WriteOnly | QIODevice::Truncate));
        reference.write("reference");
        reference.close();

        // The working library from the frame's command; the references are saved on the way.
        fx->prompts.answerDialog([](QDialog& d) {
            auto& frm = dynamic_cast<TNewGcFrm&>(d);
            frm.GcMcLedt->setText(kLibrary);
            frm.bbtnOk->click();
            return d.result();
        });
        click("Newtbt");
        FlushDeletes();
        QVERIFY(app().TxtFrm);
        QCOMPARE(app().TxtFrm->windowTitle(), kLibrary);
        QCOMPARE(app().TxtFrm->MTV->ItemsCount(), 1);
        QVERIFY(QFileInfo(libraryDocFolder(kLibrary)).isDir());

        // Folders, imports and a blank document, from the toolbar.
        select(QString());
        fx->prompts.answerInput(QStringLiteral("项目"));
        click("tbAddNode");
        select(QString());
        fx->prompts.answerInput(QStringLiteral("归档"));
        click("tbAddNode");
        select(QStringLiteral("项目"));
        fx->prompts.answerInput(QStringLiteral("子项"));
        click("tbAddNode");
        select(QStringLiteral("项目"));
        fx->prompts.answerOpenFile(plan);
        click("tbAddDoc");
        select(QStringLiteral("项目/子项"));
        fx->prompts.answerOpenFile(budget);
        click("tbAddDoc");
        select(QStringLiteral("项目/计划")); // into the document's folder
        fx->prompts.answerInput(QStringLiteral("周报"));
        click("tbNewBlankWord");

        // Rename, move and delete.
        select(QStringLiteral("项目/计划"));
        fx->prompts.answerInput(QStringLiteral("总计划"));
        click("tbReName");
        select(QStringLiteral("归档"));
        click("tbMoveUp");
        select(QStringLiteral("项目/子项"));
        fx->prompts.answerMessage(MbYes);
        click("tbDelNode");

        QCOMPARE(describeLibrary(),
                 (QStringList{u"归档"_qs, u"项目"_qs, u"  总计划 doc#1"_qs, u"  周报 doc#3"_qs}));
        QCOMPARE(counter(), 4);

        // The references attached, and their document dragged into 归档.
        QString chosen;
        fx->prompts.answerDialog([&chosen](QDialog& d) {
            auto* grid = d.findChild<QTableWidget*>(QStringLiteral("FsFileList"));
            grid->setCurrentCell(1, 1);
            chosen = d.windowTitle() + u':' + grid->item(1, 1)->text();
            Click(d, QStringLiteral("openBit"));
            return d.result();
        });
        click("tbFS");
        QCOMPARE(chosen, u"附属信息库台帐:"_qs + kReferences);
        TMyTreeView* attached = app().TxtFrm->TvMB;
        QCOMPARE(attached->ItemAt(0)->Text(), kReferences);
        select(QStringLiteral("参考"), attached);
        dropOn(attached, QStringLiteral("归档"));
        // A copy and paste, and a move by dragging.
        select(QStringLiteral("项目/总计划"));
        click("mm_Copy");
        select(QStringLiteral("归档"));
        click("mm_Paste");
        select(QStringLiteral("项目/周报"));
        dropOn(app().TxtFrm->MTV, QStringLiteral("归档/参考"));

        const QStringList tree{u"归档"_qs,           u"  周报 doc#3"_qs, u"  参考 doc#4"_qs,
                               u"  总计划 doc#5"_qs, u"项目"_qs,         u"  总计划 doc#1"_qs};
        QCOMPARE(describeLibrary(), tree);
        const QStringList files{u"参考_4.doc"_qs, u"周报_3.doc"_qs, u"总计划_1.doc"_qs,
                                u"总计划_5.doc"_qs};
        QCOMPARE(docFiles(), files);
        QCOMPARE(counter(), 6);
        QVERIFY2(fx->prompts.problems().isEmpty(), qPrintable(fx->prompts.problems().join(u'\n')));

        // A backup every minute, two generations kept; the first comes a minute later.
        fx->prompts.answerDialog([](QDialog& d) {
            auto& set = dynamic_cast<TOperateSetFrm&>(d);
            set.edtSaveTime->setValue(1);
            set.edtBackupKeep->setValue(2);
            Click(d, QStringLiteral("bbtnOk"));
            return d.result();
        });
        click("mm_OperateSet");
        clock.advance(60000);
        app().TxtFrm->Backup()->waitForFinished();
        QCOMPARE(frame->findChild<QLabel*>(QStringLiteral("StatusBackup"))->text(),
                 QStringLiteral("已备份 09:01"));
        QStringList backedUp =
            QDir(backup::generations(kLibrary).first().documentFolder).entryList(QDir::Files);
        backedUp.sort();
        QCOMPARE(backedUp, files);

        // The check, from the main menu, finds nothing wrong.
        QString checked;
        fx->prompts.answerDialog([&checked](QDialog& d) {
            checked = dynamic_cast<TCheckLibFrm&>(d).lblSummary->text();
            Click(d, QStringLiteral("bbtnClose"));
            return d.result();
        });
        click("mm_CheckLib");
        QCOMPARE(checked, QStringLiteral("信息库完好：共 4 个文档，没有发现问题。"));

        // The user leaves with saving.
        click("mmSaveExit");
        FlushDeletes();
        QVERIFY(!app().TxtFrm);
        frame.reset();

        // The next start: the backup is restored as a new library, then the library itself is
        // opened; everything is read back from disk.
        ResetAppState(appPath);
        frame = std::make_unique<TMainFrm>();
        fx->prompts.answerDialog([](QDialog& d) {
            auto& led = dynamic_cast<TGcTzFrm&>(d);
            led.SelectRow(1);
            Click(led, QStringLiteral("从备份恢复"));
            led.SelectRow(2);
            Click(led, QStringLiteral("打开信息库"));
            return d.result();
        });
        fx->prompts.answerDialog([](QDialog& d) {
            Click(d, QStringLiteral("bbtnOk"));
            return d.result();
        });
        fx->prompts.answerMessage(MbOk);
        frame->FormActivate();
        const QString restored = kLibrary + QStringLiteral("_恢复20240301");
        QCOMPARE(fromGbk(app().GcList->at(0)->Mc), restored);
        QStringList restoredFiles = QDir(libraryDocFolder(restored)).entryList(QDir::Files);
        restoredFiles.sort();
        QCOMPARE(restoredFiles, files);
        FlushDeletes();
        QVERIFY(app().TxtFrm);
        QCOMPARE(fromGbk(app().CurGcOb->Mc), kLibrary);
        app().TxtFrm->findChild<QAction*>(QStringLiteral("N_FullExpand"))->trigger();
        QCOMPARE(describeLibrary(), tree);
        QCOMPARE(docFiles(), files);
        QCOMPARE(counter(), 6);
        for (const char16_t* copy : {u"总计划_1.doc", u"总计划_5.doc"}) {
            QFile saved(libraryDocFolder(kLibrary) + QString::fromUtf16(copy));
            QVERIFY(saved.open(QIODevice::ReadOnly));
            QCOMPARE(saved.readAll(), QByteArray("plan"));
        }
        QFile copied(libraryDocFolder(kLibrary) + QStringLiteral("参考_4.doc"));
        QVERIFY(copied.open(QIODevice::ReadOnly));
        QCOMPARE(copied.readAll(), QByteArray("reference"));

        // The counter goes on where it stopped, and the documents still open.
        select(QStringLiteral("归档"));
        fx->prompts.answerInput(QStringLiteral("新"));
        click("tbNewBlankExcel");
        QCOMPARE(app().TxtFrm->MTV->Selected()->ID, 6);
        select(QStringLiteral("项目/总计划"));
        click("tbModiDoc");
        QCOMPARE(fx->prompts.openedUrls().size(), size_t(1));
        QCOMPARE(fx->prompts.openedUrls()[0],
                 QUrl::fromLocalFile(libraryDocFolder(kLibrary) + QStringLiteral("总计划_1.doc")));
        QVERIFY2(fx->prompts.problems().isEmpty(), qPrintable(fx->prompts.problems().join(u'\n')));

        // The whole library out to a folder, and that folder into a second library.
        const QString out = fx->outside.filePath(QStringLiteral("导出"));
        fx->prompts.answerDialog([&](QDialog& d) {
            auto& frm = dynamic_cast<TExpAllFrm&>(d);
            frm.SetDirectory(out);
            frm.rbAll->click();
            frm.bbtnBatch->click();
            return d.result();
        });
        fx->prompts.answerMessage(MbOk); // what went; the two 总计划 both come out
        click("mm_ExpAll");
        QStringList exported = QDir(out).entryList(QDir::Files);
        exported.sort();
        QCOMPARE(exported, QStringList({u"参考.doc"_qs, u"周报.doc"_qs, u"总计划 (2).doc"_qs,
                                        u"总计划.doc"_qs, u"新.xls"_qs}));
        fx->prompts.answerDialog([](QDialog& d) {
            auto& frm = dynamic_cast<TNewGcFrm&>(d);
            frm.GcMcLedt->setText(QStringLiteral("第二"));
            frm.bbtnOk->click();
            return d.result();
        });
        click("Newtbt");
        FlushDeletes();
        QCOMPARE(fromGbk(app().CurGcOb->Mc), u"第二"_qs);
        select(QString());
        fx->prompts.answerDialog([&](QDialog& d) {
            auto& frm = dynamic_cast<TBatchFrm&>(d);
            frm.SetDirectory(out);
            frm.rbAll->click();
            frm.bbtnBatch->click();
            return d.result();
        });
        fx->prompts.answerMessage(MbOk); // what came in
        click("mm_BatchImp");
        QCOMPARE(describeLibrary(),
                 QStringList({u"参考 doc#1"_qs, u"周报 doc#2"_qs, u"总计划 doc#3"_qs,
                              u"总计划 (2) doc#4"_qs, u"新 xls#5"_qs}));
        const auto bytes = [](const QString& path) {
            QFile f(path);
            return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<missing>");
        };
        const QString first = libraryDocFolder(kLibrary), second = libraryDocFolder(u"第二"_qs);
        QCOMPARE(bytes(second + u"参考_1.doc"_qs), QByteArray("reference"));
        QCOMPARE(bytes(second + u"周报_2.doc"_qs), bytes(first + u"周报_3.doc"_qs));
        QCOMPARE(bytes(second + u"总计划_3.doc"_qs), bytes(first + u"总计划_1.doc"_qs));
        QCOMPARE(bytes(second + u"总计划_3.doc"_qs), QByteArray("plan"));
        QCOMPARE(bytes(second + u"新_5.xls"_qs), bytes(first + u"新_6.xls"_qs));
        QCOMPARE(bytes(out + u"/新.xls"_qs), bytes(first + u"新_6.xls"_qs));
        QVERIFY2(fx->prompts.problems().isEmpty(), qPrintable(fx->prompts.problems().join(u'\n')));

        click("mm_NotSaveExit");
        FlushDeletes();
        frame.reset();
        fx.reset();
    }

    void currentDocumentKinds() {
        fx = std::make_unique<ShellFixture>();
        const QString appPath = app().AppPath;
        const QStringList sources{u"下载/季度报告.docx"_qs, u"下载/预算表.XLSX"_qs,
                                  u"下载/合同扫描.pdf"_qs};
        for (const QString& source : sources)
            touch(fx->outside.filePath(source), source.toUtf8());

        frame = std::make_unique<TMainFrm>();
        fx->prompts.answerDialog([](QDialog& d) {
            Click(d, QStringLiteral("退出管理"));
            return d.result();
        });
        frame->FormActivate();
        frame->resize(1000, 700);
        frame->show();
        fx->prompts.answerDialog([](QDialog& d) {
            auto& frm = dynamic_cast<TNewGcFrm&>(d);
            frm.GcMcLedt->setText(kLibrary);
            frm.bbtnOk->click();
            return d.result();
        });
        click("Newtbt");
        FlushDeletes();
        QVERIFY(app().TxtFrm);
        for (const QString& source : sources) {
            select(QString());
            fx->prompts.answerOpenFile(fx->outside.filePath(source));
            click("tbAddDoc");
        }
        const QStringList tree{u"季度报告 docx#1"_qs, u"预算表 xlsx#2"_qs, u"合同扫描 pdf#3"_qs};
        QCOMPARE(describeLibrary(), tree);
        const QStringList files{u"合同扫描_3.pdf"_qs, u"季度报告_1.docx"_qs, u"预算表_2.xlsx"_qs};
        QCOMPARE(docFiles(), files);
        click("mmSaveExit");
        FlushDeletes();
        frame.reset();

        // The next start opens the library from disk.
        ResetAppState(appPath);
        frame = std::make_unique<TMainFrm>();
        fx->prompts.answerDialog([](QDialog& d) {
            auto& led = dynamic_cast<TGcTzFrm&>(d);
            led.SelectRow(1);
            Click(led, QStringLiteral("打开信息库"));
            return d.result();
        });
        frame->FormActivate();
        FlushDeletes();
        QVERIFY(app().TxtFrm);
        QCOMPARE(describeLibrary(), tree);
        QCOMPARE(docFiles(), files);
        QCOMPARE(counter(), 4);
        const int images[] = {ImgTree::WordDoc, ImgTree::ExcelDoc, ImgTree::PdfDoc};
        for (int i = 0; i < 3; ++i)
            QCOMPARE(app().TxtFrm->MTV->ItemAt(0)->Item(i)->ImageIndex(), images[i]);

        const QString out = fx->outside.filePath(QStringLiteral("导出"));
        fx->prompts.answerDialog([&](QDialog& d) {
            auto& frm = dynamic_cast<TExpAllFrm&>(d);
            frm.SetDirectory(out);
            frm.rbAll->click();
            frm.bbtnBatch->click();
            return d.result();
        });
        fx->prompts.answerMessage(MbOk); // what went
        click("mm_ExpAll");
        QStringList exported = QDir(out).entryList(QDir::Files);
        exported.sort();
        QCOMPARE(exported,
                 QStringList({u"合同扫描.pdf"_qs, u"季度报告.docx"_qs, u"预算表.xlsx"_qs}));
        QFile pdf(out + u"/合同扫描.pdf"_qs);
        QVERIFY(pdf.open(QIODevice::ReadOnly));
        QCOMPARE(pdf.readAll(), u"下载/合同扫描.pdf"_qs.toUtf8());
        QVERIFY2(fx->prompts.problems().isEmpty(), qPrintable(fx->prompts.problems().join(u'\n')));

        click("mm_NotSaveExit");
        FlushDeletes();
        frame.reset();
        fx.reset();
    }
};

QTEST_MAIN(tst_Session)
#include "tst_Session.moc"
