// The library check of the library window: its report and its three repairs.
#include "CheckLibU.h"
#include "LibraryCheck.h"
#include "LibraryFixture.h"
#include "SystemFacts.h"

#include <QLabel>
#include <QPushButton>
#include <QTreeWidget>

namespace {

const QString kLib = QStringLiteral("行政");

// 项目 {计划#1, 缺#2}, 表#3.xls (missing), 甲#4 twice (one file), plus files no record
// names: 旧_7.doc, 报告.doc, 重号_1.doc (its identifier is taken) and notes.md.
void buildDamaged(LibraryFixture& f) {
    TCodeOb* project = LibraryFixture::addFolder(f.records(), u"项目"_qs);
    f.addDoc(*project->ChildList, u"计划"_qs, 1);
    f.addDoc(*project->ChildList, u"缺"_qs, 2, TDocType::DtDoc, false);
    f.addDoc(f.records(), u"表"_qs, 3, TDocType::DtXls, false);
    f.addDoc(f.records(), u"甲"_qs, 4);
    f.addDoc(*project->ChildList, u"甲"_qs, 4, TDocType::DtDoc, false);
    for (const char16_t* file : {u"旧_7.doc", u"报告.doc", u"重号_1.doc", u"notes.md"})
        LibraryFixture::touch(f.docFolder() + QString::fromUtf16(file), "old");
    f.setCounter(5);
}

QStringList records(const tcxlist* list) {
    QStringList out;
    for (int i = 0; list && i < list->Count(); ++i) {
        const auto* ob = static_cast<const TCodeOb*>(list->at(i));
        out << fromGbk(ob->Mc) + u'#' + QString::number(ob->ID);
    }
    return out;
}

} // namespace

class tst_TxtTreeCheck : public QObject {
    Q_OBJECT
private slots:
    void reportAndRepairs() {
        LibraryFixture f(kLib);
        buildDamaged(f);
        const QString chosen = f.outside(u"找回.doc"_qs);
        LibraryFixture::touch(chosen, "found");
        LibraryFixture::touch(f.outside(u"表.xls"_qs));
        f.open();

        QString summary, afterRepairs;
        int selected = -1;
        f.prompts.answerDialog([&](QDialog& d) {
            auto& dlg = dynamic_cast<TCheckLibFrm&>(d);
            summary = dlg.lblSummary->text();
            dlg.bbtnAdopt->click();
            // Relink 项目/缺 (the first missing one is chosen): a file of the wrong kind is
            // refused, then one is copied in.
            selected = dlg.SelectedMissing();
            dlg.bbtnRelink->click();
            dlg.bbtnRelink->click();
            dlg.bbtnRemoveMissing->click();
            afterRepairs = dlg.lblSummary->text();
            dlg.bbtnClose->click();
            return d.result();
        });
        f.prompts.answerMessage(MbOk);                     // 3 registered, notes.md not
        f.prompts.answerOpenFile(f.outside(u"表.xls"_qs)); // wrong kind for a Word document
        f.prompts.answerMessage(MbOk);
        f.prompts.answerOpenFile(chosen);
        f.prompts.answerMessage(MbYes); // remove the one still missing
        f.prompts.answerMessage(MbOk);  // removed
        f.run("N_CheckLib");
        CHECK_PROMPTS(f);
        QCOMPARE(selected, 0);

        QCOMPARE(summary, QStringLiteral("共检查 5 个文档：文件缺失 2 个，未登记文件 4 个，"
                                         "多个记录共用的文件 1 个，名称越出文档文件夹 0 个。"));
        const QStringList messages = f.prompts.messages();
        QCOMPARE(messages.size(), 4);
        // Each repair ends saying what it did, and each file it left with why.
        QCOMPARE(messages[0],
                 u"已登记 3 个文件，放在“未登记文档”文件夹中。\n有 1 个文件没有登记：\n"
                 u"不是信息库能保存的文档（1 个）：\n    notes.md"_qs);
        QCOMPARE(messages[1], QStringLiteral("所选文件不是Word文档！"));
        QCOMPARE(messages[2], QStringLiteral("将删除 1 个文件缺失的文档记录，是否继续？"));
        QCOMPARE(messages[3], QStringLiteral("已删除 1 个文件缺失的文档记录。"));

        // 旧 keeps its identifier; 报告 has none and 重号's is taken: both get new ones and
        // their files are renamed to match. The counter moves past every identifier in use.
        QCOMPARE(records(&f.records()),
                 (QStringList{u"项目#0"_qs, u"甲#4"_qs, u"未登记文档#0"_qs}));
        const QStringList adopted = records(f.records().GetObject(2)->ChildList.get());
        QCOMPARE(adopted, (QStringList{u"报告#5"_qs, u"旧#7"_qs, u"重号#8"_qs}));
        QCOMPARE(f.counter(), 9);
        QVERIFY(QFileInfo::exists(f.docFile(u"报告"_qs, 5, TDocType::DtDoc)));
        QVERIFY(QFileInfo::exists(f.docFile(u"重号"_qs, 8, TDocType::DtDoc)));
        QVERIFY(!QFileInfo::exists(f.docFolder() + u"重号_1.doc"_qs));
        QCOMPARE(f.children(u"未登记文档"_qs).size(), 3);
        QCOMPARE(f.tree().Selected()->Text(), u"行政"_qs); // the tree was rebuilt

        // 缺 is back with the chosen file; 表's record is gone.
        QCOMPARE(records(f.records().GetObject(0)->ChildList.get()),
                 (QStringList{u"计划#1"_qs, u"缺#2"_qs, u"甲#4"_qs}));
        QCOMPARE(LibraryFixture::content(f.docFile(u"缺"_qs, 2, TDocType::DtDoc)),
                 QByteArray("found"));
        QCOMPARE(f.children(u"项目"_qs), (QStringList{u"计划"_qs, u"缺"_qs, u"甲"_qs}));

        // What is left: the shared file and the file that is no document.
        const LibraryCheckReport after = CheckLibrary(f.records(), f.docFolder());
        QCOMPARE(after.unregistered, QStringList{u"notes.md"_qs});
        QVERIFY(after.missing.isEmpty());
        QCOMPARE(after.shared.size(), 1);
        QCOMPARE(afterRepairs,
                 QStringLiteral("共检查 7 个文档：文件缺失 0 个，未登记文件 1 个，"
                                "多个记录共用的文件 1 个，名称越出文档文件夹 0 个。"));
    }

    // A document whose file waits in the holding folder, and one whose file is a link, are
    // listed apart and are no missing documents: removing the missing records keeps them.
    void heldAndLinkedDocumentsAreNotMissing() {
        LibraryFixture f(kLib);
        f.addDoc(f.records(), u"留"_qs, 1, TDocType::DtDoc, false);
        f.addDoc(f.records(), u"缺"_qs, 2, TDocType::DtDoc, false);
        f.addDoc(f.records(), u"链"_qs, 3, TDocType::DtDoc, false);
        f.setCounter(4);
        f.open();
        LibraryFixture::touch(f.docFolder() + u".待删除/留_1.doc"_qs, "held");
        const QString secret = f.outside(u"secret"_qs);
        LibraryFixture::touch(secret, "secret");
        if (!MakeSymLink(secret, f.docFile(u"链"_qs, 3, TDocType::DtDoc)))
            QSKIP("no symbolic links here");

        QStringList groups;
        QString summary;
        f.prompts.answerDialog([&](QDialog& d) {
            auto& dlg = dynamic_cast<TCheckLibFrm&>(d);
            summary = dlg.lblSummary->text();
            for (int i = 0; i < dlg.tvReport->topLevelItemCount(); ++i)
                groups << dlg.tvReport->topLevelItem(i)->text(0);
            dlg.bbtnRemoveMissing->click();
            return int(QDialog::Accepted);
        });
        f.prompts.answerMessage(MbYes);
        f.prompts.answerMessage(MbOk);
        f.run("N_CheckLib");
        CHECK_PROMPTS(f);
        QCOMPARE(f.prompts.messages(), (QStringList{u"将删除 1 个文件缺失的文档记录，是否继续？"_qs,
                                                    u"已删除 1 个文件缺失的文档记录。"_qs}));
        QCOMPARE(records(&f.records()), (QStringList{u"留#1"_qs, u"链#3"_qs}));
        QVERIFY(summary.contains(u"待删除文件夹"_qs));
        QVERIFY(summary.contains(u"符号链接"_qs));
        QVERIFY(std::any_of(groups.begin(), groups.end(), [](const QString& g) {
            return g.startsWith(u"文件在待删除文件夹中的文档"_qs);
        }));
        QVERIFY(std::any_of(groups.begin(), groups.end(),
                            [](const QString& g) { return g.startsWith(u"符号链接"_qs); }));
    }

    void cleanLibrary() {
        LibraryFixture f(kLib);
        f.addDoc(f.records(), u"计划"_qs, 1);
        f.open();
        QString summary;
        bool anyRepair = true;
        QStringList cutTitles;
        f.prompts.answerDialog([&](QDialog& d) {
            auto& dlg = dynamic_cast<TCheckLibFrm&>(d);
            summary = dlg.lblSummary->text();
            anyRepair = dlg.bbtnAdopt->isEnabled() || dlg.bbtnRemoveMissing->isEnabled() ||
                        dlg.bbtnRelink->isEnabled();
            // A group's title runs across the columns, so that no language cuts it at the
            // first one.
            for (int i = 0; i < dlg.tvReport->topLevelItemCount(); ++i)
                if (!dlg.tvReport->topLevelItem(i)->isFirstColumnSpanned())
                    cutTitles << dlg.tvReport->topLevelItem(i)->text(0);
            return int(QDialog::Accepted);
        });
        f.run("N_CheckLib");
        QCOMPARE(summary, QStringLiteral("信息库完好：共 1 个文档，没有发现问题。"));
        QVERIFY(!anyRepair);
        QVERIFY2(cutTitles.isEmpty(), qPrintable(cutTitles.join(u", ")));
        CHECK_PROMPTS(f);
    }

    // Several missing documents in one folder, among present ones: only the missing records
    // go, whatever their order, and undo and redo bring back and take away exactly those.
    void removeMissingInOneFolder() {
        LibraryFixture f(kLib);
        TCodeOb* folder = LibraryFixture::addFolder(f.records(), u"夹"_qs);
        f.addDoc(*folder->ChildList, u"缺一"_qs, 1, TDocType::DtDoc, false);
        f.addDoc(*folder->ChildList, u"缺二"_qs, 2, TDocType::DtXls, false);
        f.addDoc(*folder->ChildList, u"在"_qs, 3);
        f.addDoc(*folder->ChildList, u"缺三"_qs, 4, TDocType::DtDoc, false);
        f.setCounter(5);
        f.open();
        f.prompts.answerDialog([](QDialog& d) {
            auto& dlg = dynamic_cast<TCheckLibFrm&>(d);
            dlg.bbtnRemoveMissing->click();
            dlg.bbtnClose->click();
            return d.result();
        });
        f.prompts.answerMessage(MbYes);
        f.prompts.answerMessage(MbOk);
        f.run("N_CheckLib");
        CHECK_PROMPTS(f);
        const QStringList all{u"缺一#1"_qs, u"缺二#2"_qs, u"在#3"_qs, u"缺三#4"_qs};
        QCOMPARE(records(folder->ChildList.get()), QStringList{u"在#3"_qs});
        QCOMPARE(f.children(u"夹"_qs), QStringList{u"在"_qs});
        f.run("N_Undo");
        QCOMPARE(records(folder->ChildList.get()), all);
        QCOMPARE(f.children(u"夹"_qs), (QStringList{u"缺一"_qs, u"缺二"_qs, u"在"_qs, u"缺三"_qs}));
        f.run("N_Redo");
        QCOMPARE(records(folder->ChildList.get()), QStringList{u"在#3"_qs});
        QCOMPARE(f.children(u"夹"_qs), QStringList{u"在"_qs});
        CHECK_PROMPTS(f);
    }
};

QTEST_MAIN(tst_TxtTreeCheck)
#include "tst_TxtTreeCheck.moc"
