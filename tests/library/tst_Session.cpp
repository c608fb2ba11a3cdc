// One whole session the way a new user plays it, through the main frame: the first start
// shows the empty ledger, a new library is made with the frame's command, folders are added,
// a .doc and an .xls imported, a blank document added, then a rename, a move and a delete;
// the program ends with saving, and the next start finds the same tree, identifiers and
// files; the library is exported whole and the export imported into a second library.
#include "BatchU.h"
#include "DataStruc.h"
#include "ExpAllU.h"
#include "Gbk.h"
#include "GcTzU.h"
#include "MainU.h"
#include "MyTV.h"
#include "NewGcU.h"
#include "ShellFixture.h"
#include "TxtTreeU.h"

#include <QAction>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>

namespace {

const QString kLibrary = QStringLiteral("工作");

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
            line += (ob && ob->NodeStyle == TDocType::DtXls ? u" xls#"_qs : u" doc#"_qs) +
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

// The node at a path of labels below the root ("" is the root), selected.
void select(const QString& path) {
    TMyTreeNode* n = app().TxtFrm->MTV->ItemAt(0);
    if (!path.isEmpty())
        for (const QString& part : path.split(u'/')) {
            TMyTreeNode* next = nullptr;
            for (int i = 0; i < n->Count() && !next; ++i)
                if (n->Item(i)->Text() == part)
                    next = n->Item(i);
            QVERIFY2(next, qPrintable(path));
            n = next;
        }
    n->SetSelected(true);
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

        // A new library from the frame's command.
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

        const QStringList tree{u"归档"_qs, u"项目"_qs, u"  总计划 doc#1"_qs, u"  周报 doc#3"_qs};
        QCOMPARE(describeLibrary(), tree);
        const QStringList files{u"周报_3.doc"_qs, u"总计划_1.doc"_qs};
        QCOMPARE(docFiles(), files);
        QCOMPARE(counter(), 4);
        QVERIFY2(fx->prompts.problems().isEmpty(), qPrintable(fx->prompts.problems().join(u'\n')));

        // The user leaves with saving.
        click("mmSaveExit");
        FlushDeletes();
        QVERIFY(!app().TxtFrm);
        frame.reset();

        // The next start: everything is read back from disk.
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
        QCOMPARE(fromGbk(app().CurGcOb->Mc), kLibrary);
        app().TxtFrm->findChild<QAction*>(QStringLiteral("N_FullExpand"))->trigger();
        QCOMPARE(describeLibrary(), tree);
        QCOMPARE(docFiles(), files);
        QCOMPARE(counter(), 4);
        QFile saved(libraryDocFolder(kLibrary) + QStringLiteral("总计划_1.doc"));
        QVERIFY(saved.open(QIODevice::ReadOnly));
        QCOMPARE(saved.readAll(), QByteArray("plan"));

        // The counter goes on where it stopped, and the documents still open.
        select(QStringLiteral("归档"));
        fx->prompts.answerInput(QStringLiteral("新"));
        click("tbNewBlankExcel");
        QCOMPARE(app().TxtFrm->MTV->Selected()->ID, 4);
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
        click("mm_ExpAll");
        QStringList exported = QDir(out).entryList(QDir::Files);
        exported.sort();
        QCOMPARE(exported, QStringList({u"周报.doc"_qs, u"总计划.doc"_qs, u"新.xls"_qs}));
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
        click("mm_BatchImp");
        QCOMPARE(describeLibrary(),
                 QStringList({u"周报 doc#1"_qs, u"总计划 doc#2"_qs, u"新 xls#3"_qs}));
        const auto bytes = [](const QString& path) {
            QFile f(path);
            return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<missing>");
        };
        const QString first = libraryDocFolder(kLibrary), second = libraryDocFolder(u"第二"_qs);
        QCOMPARE(bytes(second + u"总计划_2.doc"_qs), bytes(first + u"总计划_1.doc"_qs));
        QCOMPARE(bytes(second + u"总计划_2.doc"_qs), QByteArray("plan"));
        QCOMPARE(bytes(second + u"周报_1.doc"_qs), bytes(first + u"周报_3.doc"_qs));
        QCOMPARE(bytes(second + u"新_3.xls"_qs), bytes(first + u"新_4.xls"_qs));
        QCOMPARE(bytes(out + u"/新.xls"_qs), bytes(first + u"新_4.xls"_qs));
        QVERIFY2(fx->prompts.problems().isEmpty(), qPrintable(fx->prompts.problems().join(u'\n')));

        click("mm_NotSaveExit");
        FlushDeletes();
        frame.reset();
        fx.reset();
    }
};

QTEST_MAIN(tst_Session)
#include "tst_Session.moc"
