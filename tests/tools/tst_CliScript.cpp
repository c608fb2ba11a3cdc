// juanxia-cli as a script uses it: a folder tree of real Word and Excel files imported into a
// new library, moved, renamed and removed in it, the result listed as JSON, then the library
// opened in the library window (offscreen) showing the same tree with every document's file.
#include "../library/LibraryFixture.h"
#include "CliRun.h"
#include "TestPaths.h"

#include <QJsonDocument>
#include <QJsonObject>

using namespace clitest;

namespace {

// The tree of the library window below node, in the outline form of CliRun.h.
QString treeOutline(TMyTreeNode* node) {
    QStringList parts;
    for (int i = 0; i < node->Count(); ++i) {
        TMyTreeNode* child = node->Item(i);
        const auto* ob = dynamic_cast<const TCodeOb*>(child->CodeOb);
        QString part = child->Text();
        if (ob && ob->NodeStyle != TDocType::DtFolder)
            part += u'#' + QString::number(child->ID) +
                    (ob->NodeStyle == TDocType::DtXls ? QStringLiteral(".x") : QString());
        else
            part += u'{' + treeOutline(child) + u'}';
        parts << part;
    }
    return parts.join(u' ');
}

} // namespace

class tst_CliScript : public QObject {
    Q_OBJECT

private slots:
    void importMoveRenameRemoveThenOpen() {
        LibraryFixture f;
        const QString lib = libraryFile(u"行政"_qs);
        QVERIFY(SaveToFile(TCodeList(), lib, 10000, false));
        // 来件/合同/{采购合同.doc, 附件/名单.xls}, 来件/财务/{年度报告.doc, 收支.xls},
        // 来件/说明.bin
        const QString in = f.outside(u"来件"_qs);
        const auto real = [](const QString& name) {
            return readFile(fixturePath(u"documents/"_qs + name));
        };
        QVERIFY(writeFile(in + u"/合同/采购合同.doc"_qs, real(u"采购合同.doc"_qs)));
        QVERIFY(writeFile(in + u"/合同/附件/名单.xls"_qs, real(u"名单.xls"_qs)));
        QVERIFY(writeFile(in + u"/财务/年度报告.doc"_qs, real(u"年度报告.doc"_qs)));
        QVERIFY(writeFile(in + u"/财务/收支.xls"_qs, real(u"收支.xls"_qs)));
        QVERIFY(writeFile(in + u"/说明.bin"_qs, "不是文档"));

        const auto step = [&](const QStringList& args, int code) {
            const Run r = cli(QStringList(args).replaceInStrings(u"$L"_qs, lib));
            QVERIFY2(r.code == code, qPrintable(args.join(u' ') + u": "_qs + r.said()));
        };
        step({u"import"_qs, u"$L"_qs, in + u"/合同"_qs, in + u"/财务"_qs, in + u"/说明.bin"_qs,
              u"--into"_qs, u"2024/收件"_qs},
             1);
        step({u"mv"_qs, u"$L"_qs, u"2024/收件/财务/收支"_qs, u"2024/收件/合同"_qs}, 0);
        step({u"rename"_qs, u"$L"_qs, u"2024/收件/合同/附件"_qs, u"附件/旧"_qs}, 0);
        step({u"rename"_qs, u"$L"_qs, u"2024/收件/财务/年度报告"_qs, u"年报"_qs}, 0);
        step({u"rm"_qs, u"$L"_qs, u"2024/收件/合同/附件\\/旧"_qs, u"--recursive"_qs}, 0);
        // 年报 holds the content of 年度报告.doc: a second import leaves it out.
        step({u"import"_qs, u"$L"_qs, in + u"/财务/年度报告.doc"_qs}, 2);
        // A library of the data folder is named as the window names it.
        step({u"--app-path"_qs, f.appPath(), u"check"_qs, u"行政"_qs}, 0);

        const Run ls = cli({u"ls"_qs, lib, u"--json"_qs, u"--recursive"_qs});
        QCOMPARE(ls.code, 0);
        QJsonObject listed = QJsonDocument::fromJson(ls.out).object();
        QCOMPARE(listed.take(u"library"_qs).toString(), lib);
        QCOMPARE(listed.take(u"path"_qs).toString(), QString());
        // The tree the script leaves, as ls --json --recursive prints it.
        QCOMPARE(
            listed,
            QJsonDocument::fromJson(readFile(fixturePath(u"cli-script-tree.json"_qs))).object());
        QCOMPARE(QDir(f.docFolder()).entryList(QDir::Files | QDir::Hidden),
                 QStringList({u"年报_3.doc"_qs, u"收支_4.xls"_qs, u"采购合同_2.doc"_qs}));

        // The program opens it with the same tree, every document with its own file.
        QVERIFY(LoadFromFile(f.records(), lib, false));
        f.open();
        QCOMPARE(treeOutline(f.node(QString())),
                 u"2024{收件{合同{采购合同#2 收支#4.x} 财务{年报#3}}}"_qs);
        for (const auto& [path, fixture] :
             {std::pair{u"2024/收件/合同/采购合同"_qs, u"采购合同.doc"_qs},
              std::pair{u"2024/收件/合同/收支"_qs, u"收支.xls"_qs},
              std::pair{u"2024/收件/财务/年报"_qs, u"年度报告.doc"_qs}}) {
            f.node(path)->SetSelected(true);
            QVERIFY2(f.frm->CheckDocumentFile(), qPrintable(path));
            const auto* ob = dynamic_cast<const TCodeOb*>(f.node(path)->CodeOb);
            QCOMPARE(readFile(f.frm->DocumentPath(f.node(path)->Text(), ob->ID, ob->NodeStyle)),
                     real(fixture));
        }
        QVERIFY(f.prompts.problems().isEmpty());
    }
};

QTEST_MAIN(tst_CliScript)
#include "tst_CliScript.moc"
