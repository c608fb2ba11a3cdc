// Drag and drop on the library window: moves within the library tree, copies from the
// attached library, files from a file manager, and documents dragged out as files.
#include "FileOrder.h"
#include "LibraryFixture.h"
#include "MenuLetters.h"
#include "ObjectStream.h"
#include "StoredFile.h"
#include "SystemFacts.h"
#include "Unprivileged.h"

#include <QDialog>
#include <QMimeData>
#include <QPlainTextEdit>
#include <QScopeGuard>

#ifdef Q_OS_UNIX
#include <fcntl.h>
#include <unistd.h>
#endif

namespace {

// The middle of the row of the node at path ("" the root; "-" a blank area below the last
// row), with every folder open.
QPoint pointOf(LibraryFixture& f, const QString& path) {
    f.tree().FullExpand();
    if (path == u"-"_qs)
        return QPoint(5, f.tree().RowHeight() * (f.tree().VisibleRowCount() + 3));
    TMyTreeNode* n = f.node(path);
    return n ? f.tree().visualItemRect(n).center() : QPoint();
}

// Drags the node at path of the library tree onto the node at target.
void drag(LibraryFixture& f, const QString& path, const QString& target) {
    f.select(path);
    f.frm->MTVDragDrop(f.frm->MTV, pointOf(f, target));
}

// Saves list as the library name and attaches it, as the attached-library ledger does when
// the user opens a library there.
void attachList(LibraryFixture& f, const QString& name, const TCodeList& list) {
    QVERIFY(SaveToFile(list, libraryFile(name), 10000, false));
    TGcOb* raw = nullptr;
    for (int i = 0; i < app().GcList->Count() && !raw; ++i)
        if (fromGbk(app().GcList->at(i)->Mc) == name)
            raw = app().GcList->GetObject(i);
    if (!raw) {
        auto entry = std::make_unique<TGcOb>();
        entry->Mc = toGbk(name);
        raw = entry.get();
        app().GcList->AddOb(std::move(entry));
    }
    TTxtFrm::ShowAttachedLedger = [raw, name](QWidget*) {
        app().FsCodeList = std::make_unique<TCodeList>();
        app().FsDocPath = libraryDocFolder(name).mid(app().AppPath.size());
        if (!LoadFromFile(*app().FsCodeList, libraryFile(name), false))
            return int(QDialog::Rejected);
        app().FsGcOb = raw;
        app().TxtFrm->BuildTree(app().TxtFrm->TvMB, app().FsCodeList.get(), name);
        return int(QDialog::Accepted);
    };
    f.run("N_OpenFS");
    TTxtFrm::ShowAttachedLedger = nullptr;
}

// A second library, attached: 附件 { 资料 { 图表.xls#2, 说明.doc#3 }, 清单.doc#1 }.
void attachLibrary(LibraryFixture& f, bool withMissingFile = false) {
    const QString name = u"附件"_qs;
    TCodeList list;
    auto folder = std::make_unique<TCodeOb>();
    folder->Mc = toGbk(u"资料"_qs);
    folder->ChildList = std::make_unique<tcxlist>();
    for (auto [doc, id, kind] :
         {std::tuple{u"图表"_qs, 2, TDocType::DtXls}, std::tuple{u"说明"_qs, 3, TDocType::DtDoc}}) {
        auto ob = std::make_unique<TCodeOb>();
        ob->Mc = toGbk(doc);
        ob->ID = id;
        ob->NodeStyle = kind;
        folder->ChildList->AddOb(std::move(ob));
    }
    list.AddOb(std::move(folder));
    auto doc = std::make_unique<TCodeOb>();
    doc->Mc = toGbk(u"清单"_qs);
    doc->ID = 1;
    doc->NodeStyle = TDocType::DtDoc;
    list.AddOb(std::move(doc));
    const QString docs = libraryDocFolder(name);
    if (!withMissingFile)
        LibraryFixture::touch(docs + u"清单_1.doc"_qs, "清单");
    LibraryFixture::touch(docs + u"图表_2.xls"_qs, "图表");
    LibraryFixture::touch(docs + u"说明_3.doc"_qs, "说明");
    attachList(f, name, list);
}

// Drags the node at path of the attached tree onto the node at target of the library tree.
void dragAttached(LibraryFixture& f, const QString& path, const QString& target) {
    TMyTreeNode* n = f.frm->TvMB->ItemAt(0);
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
    f.frm->MTVDragDrop(f.frm->TvMB, pointOf(f, target));
}

// 甲 { 一#1, 子 { 孙#2, 孙夹 { } } }, 乙 { 二#3 }, 三#4
void standardLibrary(LibraryFixture& f) {
    TCodeOb* a = LibraryFixture::addFolder(f.records(), u"甲"_qs);
    f.addDoc(*a->ChildList, u"一"_qs, 1);
    TCodeOb* sub = LibraryFixture::addFolder(*a->ChildList, u"子"_qs);
    f.addDoc(*sub->ChildList, u"孙"_qs, 2, TDocType::DtXls);
    LibraryFixture::addFolder(*sub->ChildList, u"孙夹"_qs);
    TCodeOb* b = LibraryFixture::addFolder(f.records(), u"乙"_qs);
    f.addDoc(*b->ChildList, u"二"_qs, 3);
    f.addDoc(f.records(), u"三"_qs, 4);
    f.setCounter(5);
}

} // namespace

class tst_DragOps : public QObject {
    Q_OBJECT

private slots:
    void movesWithinTheTree() {
        LibraryFixture f;
        standardLibrary(f);
        f.open();
        const QStringList files = f.allFiles();

        // A document onto a document in another folder: before it, same identifier and file.
        drag(f, u"甲/子/孙"_qs, u"乙/二"_qs);
        // A folder onto a folder: at its end. A document onto the root: at the top level's end.
        drag(f, u"甲/子"_qs, u"乙"_qs);
        drag(f, u"甲/一"_qs, QString());
        // A document onto a document of its own folder, after it: directly before the target.
        drag(f, u"一"_qs, u"三"_qs);
        const QStringList tree{u"甲"_qs,   u"乙"_qs,       u"  孙#2"_qs, u"  二#3"_qs,
                               u"  子"_qs, u"    孙夹"_qs, u"一#1"_qs,   u"三#4"_qs};
        QCOMPARE(LibraryFixture::outline(f.tree()), tree);
        QCOMPARE(f.allFiles(), files);
        QCOMPARE(f.counter(), 5);
        CHECK_PROMPTS(f);
    }

    // A drag of several selected nodes moves them all (a node inside a selected folder with
    // its folder), identifiers and files unchanged, in tree order, and they stay selected;
    // onto a document they stand before it. Into one of them, or from the root alone, it is
    // refused; with the original kept, they arrive as copies.
    void dragsOfSeveral() {
        LibraryFixture f;
        standardLibrary(f);
        f.open();
        const QStringList files = f.allFiles();
        const auto dragSelected = [&f](const QStringList& paths, const QString& target) {
            const QPoint at = pointOf(f, target);
            f.selectMany(paths);
            emit f.tree().DragDrop(f.frm->MTV, at); // as the tree's drop: one undo step
        };
        dragSelected({u"三"_qs, u"甲/一"_qs, u"乙"_qs, u"乙/二"_qs}, u"甲/子"_qs);
        QCOMPARE(LibraryFixture::outline(f.tree()),
                 QStringList({u"甲"_qs, u"  子"_qs, u"    孙#2"_qs, u"    孙夹"_qs, u"    一#1"_qs,
                              u"    乙"_qs, u"      二#3"_qs, u"    三#4"_qs}));
        QCOMPARE(f.selectedPaths(), QStringList({u"甲/子/一"_qs, u"甲/子/乙"_qs, u"甲/子/三"_qs}));
        QCOMPARE(f.allFiles(), files);
        QCOMPARE(MenuCaption(f.frm->N_Undo->text().section(u'\t', 0, 0)),
                 u"撤销 拖动 (3 个文档)"_qs);

        dragSelected({u"甲/子/三"_qs, u"甲/子/一"_qs}, u"甲/子/孙"_qs);
        QCOMPARE(f.children(u"甲/子"_qs),
                 QStringList({u"一"_qs, u"三"_qs, u"孙"_qs, u"孙夹"_qs, u"乙"_qs}));

        const QString intoOwn = u"目录不能拖动到自己的子目录下 !\n\n请重新选择拖动位置 !"_qs;
        const QStringList before = LibraryFixture::outline(f.tree());
        f.prompts.answerMessage(MbOk);
        dragSelected({u"甲/子/乙"_qs, u"甲/子/孙"_qs}, u"甲/子/乙/二"_qs);
        f.prompts.answerMessage(MbOk);
        dragSelected({QString(), u"甲"_qs}, u"甲/子"_qs);
        QCOMPARE(f.prompts.messages(), QStringList({intoOwn, intoOwn}));
        QCOMPARE(LibraryFixture::outline(f.tree()), before);
        QCOMPARE(f.allFiles(), files);
        CHECK_PROMPTS(f);

        // With the original kept, onto a folder: copies with identifiers and files of their own.
        app().IsDelOrgNode = 0;
        dragSelected({u"甲/子/一"_qs, u"甲/子/三"_qs}, QString());
        QCOMPARE(f.children(QString()), QStringList({u"甲"_qs, u"一"_qs, u"三"_qs}));
        QCOMPARE(f.children(u"甲/子"_qs).size(), 5);
        QCOMPARE(LibraryFixture::content(f.docFile(u"一"_qs, 5, TDocType::DtDoc)),
                 QByteArray("一"));
        QCOMPARE(LibraryFixture::content(f.docFile(u"三"_qs, 6, TDocType::DtDoc)),
                 QByteArray("三"));
        CHECK_PROMPTS(f);
    }

    void refusedMovesChangeNothing() {
        LibraryFixture f;
        standardLibrary(f);
        f.open();
        const QStringList before = LibraryFixture::outline(f.tree());
        const QString intoOwn = u"目录不能拖动到自己的子目录下 !\n\n请重新选择拖动位置 !"_qs;
        struct Case {
            QString source;
            QString target;
            QString message;
        };
        const Case cases[] = {
            {u"甲"_qs, u"甲/子/孙夹"_qs, intoOwn}, // a grandchild
            {u"甲"_qs, u"甲/子"_qs, intoOwn},      // a direct child
            {u"甲"_qs, u"甲/一"_qs, intoOwn},      // a document inside
            {QString(), u"乙"_qs, u"跟节点不允许操作"_qs},
            {u"乙"_qs, u"乙"_qs, QString()}, // onto itself
            {u"乙"_qs, u"-"_qs, QString()},  // onto blank space
        };
        for (const Case& c : cases) {
            f.prompts.clear();
            if (!c.message.isEmpty())
                f.prompts.answerMessage(MbOk);
            drag(f, c.source, c.target);
            QCOMPARE(f.prompts.messages(),
                     c.message.isEmpty() ? QStringList() : QStringList{c.message});
            QCOMPARE(LibraryFixture::outline(f.tree()), before);
            CHECK_PROMPTS(f);
        }
    }

    void draggingWithTheOriginalKeptCopies() {
        LibraryFixture f;
        standardLibrary(f);
        QFile ini(f.appPath() + u"Vell.ini"_qs);
        QVERIFY(ini.open(QIODevice::WriteOnly));
        ini.write("[Config]\nIsDelOrgNode=0\n");
        ini.close();
        f.open();
        QCOMPARE(app().IsDelOrgNode, 0);

        drag(f, u"三"_qs, u"乙"_qs);
        drag(f, u"甲/子"_qs, QString());
        // Onto a document the node still moves.
        drag(f, u"甲/一"_qs, u"乙/二"_qs);
        const QStringList tree{u"甲"_qs,   u"  子"_qs,   u"    孙#2"_qs, u"    孙夹"_qs,
                               u"乙"_qs,   u"  一#1"_qs, u"  二#3"_qs,   u"  三#5"_qs,
                               u"三#4"_qs, u"子"_qs,     u"  孙#6"_qs,   u"  孙夹"_qs};
        QCOMPARE(LibraryFixture::outline(f.tree()), tree);
        // The copies have files of their own; deleting one leaves the other's file.
        QCOMPARE(LibraryFixture::content(f.docFile(u"三"_qs, 5, TDocType::DtDoc)),
                 QByteArray("三"));
        QCOMPARE(LibraryFixture::content(f.docFile(u"孙"_qs, 6, TDocType::DtXls)),
                 QByteArray("孙"));
        f.select(u"乙/三"_qs);
        f.prompts.answerMessage(MbYes);
        f.run("N_DleNode");
        QVERIFY(QFileInfo::exists(f.docFile(u"三"_qs, 4, TDocType::DtDoc)));
        CHECK_PROMPTS(f);
    }

    void dropsFromTheAttachedLibrary() {
        LibraryFixture f;
        standardLibrary(f);
        f.open();
        attachLibrary(f);
        QVERIFY(f.frm->N_CloseFS->isEnabled());
        QCOMPARE(app().FsDocPath, QDir::toNativeSeparators(u"信息库文件/附件/"_qs));
        QCOMPARE(f.frm->TvMB->ItemAt(0)->Text(), u"附件"_qs);

        // A document onto a document lands at the end of that document's folder.
        dragAttached(f, u"资料/说明"_qs, u"乙/二"_qs);
        // The attached root onto blank space: one folder named after the attached library.
        dragAttached(f, QString(), u"-"_qs);
        const QStringList tree{u"甲"_qs,         u"  一#1"_qs,  u"  子"_qs,   u"    孙#2"_qs,
                               u"    孙夹"_qs,   u"乙"_qs,      u"  二#3"_qs, u"  说明#5"_qs,
                               u"三#4"_qs,       u"附件"_qs,    u"  资料"_qs, u"    图表#6"_qs,
                               u"    说明#7"_qs, u"  清单#8"_qs};
        QCOMPARE(LibraryFixture::outline(f.tree()), tree);
        for (auto [name, id, kind] : {std::tuple{u"说明"_qs, 5, TDocType::DtDoc},
                                      std::tuple{u"图表"_qs, 6, TDocType::DtXls},
                                      std::tuple{u"说明"_qs, 7, TDocType::DtDoc},
                                      std::tuple{u"清单"_qs, 8, TDocType::DtDoc}})
            QCOMPARE(LibraryFixture::content(f.docFile(name, id, kind)), name.toUtf8());
        // The attached library is unchanged, records and files.
        QCOMPARE(LibraryFixture::outline(*f.frm->TvMB),
                 (QStringList{u"资料"_qs, u"  图表#2"_qs, u"  说明#3"_qs, u"清单#1"_qs}));
        QCOMPARE(QDir(libraryDocFolder(u"附件"_qs)).entryList(QDir::Files).size(), 3);

        // The attached tree takes no drop, neither of a node nor of files: a real drop on it
        // is refused and changes nothing on either side.
        const QStringList library = LibraryFixture::outline(f.tree());
        const QStringList attached = LibraryFixture::outline(*f.frm->TvMB);
        const QString dropped = f.outside(u"拖入.doc"_qs);
        LibraryFixture::touch(dropped, "d");
        QMimeData node;
        node.setData(TMyTreeView::NodeMimeType(), QByteArray());
        QMimeData files;
        files.setUrls({QUrl::fromLocalFile(dropped)});
        for (QMimeData* mime : {&node, &files}) {
            const QPoint at = f.frm->TvMB->visualItemRect(f.frm->TvMB->ItemAt(1)).center();
            QDragEnterEvent enter(at, Qt::CopyAction | Qt::MoveAction, mime, Qt::LeftButton, {});
            QCoreApplication::sendEvent(f.frm->TvMB->viewport(), &enter);
            QDragMoveEvent move(at, Qt::CopyAction | Qt::MoveAction, mime, Qt::LeftButton, {});
            QCoreApplication::sendEvent(f.frm->TvMB->viewport(), &move);
            QVERIFY(!move.isAccepted());
            QCOMPARE(f.frm->TvMB->DropTarget(), nullptr);
            QDropEvent drop(at, Qt::CopyAction | Qt::MoveAction, mime, Qt::LeftButton, {});
            QCoreApplication::sendEvent(f.frm->TvMB->viewport(), &drop);
            QVERIFY(!drop.isAccepted());
        }
        QCOMPARE(LibraryFixture::outline(f.tree()), library);
        QCOMPARE(LibraryFixture::outline(*f.frm->TvMB), attached);

        // Closing empties the pane; the attached records go.
        f.run("N_CloseFS");
        QCOMPARE(f.frm->TvMB->ItemsCount(), 0);
        QVERIFY(!app().FsCodeList);
        QVERIFY(!f.frm->N_CloseFS->isEnabled());
        CHECK_PROMPTS(f);
    }

    // A document whose file the attached library lacks is named and not added: no record
    // arrives without a file.
    void aMissingAttachedFileIsNamedAndTheDocumentLeftOut() {
        LibraryFixture f;
        f.open();
        attachLibrary(f, true);
        f.prompts.answerMessage(MbOk);
        dragAttached(f, u"清单"_qs, u"-"_qs);
        QCOMPARE(f.prompts.messages(),
                 QStringList{u"拷贝文件出错！下列 1 个文档的文件没有拷贝：\n清单.doc"_qs});
        QCOMPARE(f.prompts.shown()[0].caption, u"青岚提示"_qs);
        QCOMPARE(f.prompts.shown()[0].icon, MsgIcon::Error);
        QCOMPARE(LibraryFixture::outline(f.tree()), QStringList());
        // Inside a dropped folder the failures are listed, under the window's usual caption.
        f.prompts.clear();
        f.prompts.answerMessage(MbOk);
        dragAttached(f, QString(), u"-"_qs);
        QCOMPARE(f.prompts.messages(),
                 QStringList{u"拷贝文件出错！下列 1 个文档的文件没有拷贝：\n清单.doc"_qs});
        QCOMPARE(f.prompts.shown()[0].caption, u"Orra 提示"_qs);
        QCOMPARE(f.children(u"附件"_qs), QStringList{u"资料"_qs});
        CHECK_PROMPTS(f);
    }

    // A folder whose copies all fail (its library's documents are gone) says so once, with
    // the number of documents and the first of their names, not once a document.
    void manyFailedCopiesSayItOnce() {
        LibraryFixture f;
        f.open();
        TCodeList list;
        TCodeOb* folder = LibraryFixture::addFolder(list, u"资料"_qs);
        for (int i = 1; i <= 25; ++i)
            f.addDoc(*folder->ChildList, u"文档"_qs + QString::number(i), i, TDocType::DtDoc,
                     false);
        attachList(f, u"空库"_qs, list);
        f.prompts.answerMessage(MbOk);
        dragAttached(f, u"资料"_qs, u"-"_qs);
        QStringList listed;
        for (int i = 1; i <= 20; ++i)
            listed << u"文档"_qs + QString::number(i) + u".doc"_qs;
        QCOMPARE(f.prompts.messages(),
                 QStringList{u"拷贝文件出错！下列 25 个文档的文件没有拷贝：\n"_qs +
                             listed.join(u'\n') + u"\n……"_qs});
        QCOMPARE(f.prompts.shown()[0].icon, MsgIcon::Error);
        QCOMPARE(f.node(u"资料"_qs)->Count(), 0);
        CHECK_PROMPTS(f);
    }

    // With the counter used up nothing arrives by a drop from the attached library or a drag
    // that keeps the original: a record keeping the source's identifier would share the
    // source's file. A folder whose documents do not all get one takes back the files
    // already copied for it.
    void copiesStopWhenTheCounterIsUsedUp_data() {
        QTest::addColumn<bool>("fromAttached");
        QTest::addColumn<QString>("source");
        QTest::addColumn<qint32>("counter");
        const qint32 last = TTxtFrm::kMaxDocumentId;
        QTest::newRow("attached document") << true << u"清单"_qs << last;
        QTest::newRow("attached folder") << true << u"资料"_qs << last - 1;
        QTest::newRow("attached root") << true << QString() << last - 1;
        QTest::newRow("kept document") << false << u"三"_qs << last;
        QTest::newRow("kept folder") << false << u"甲"_qs << last - 1;
    }
    void copiesStopWhenTheCounterIsUsedUp() {
        QFETCH(bool, fromAttached);
        QFETCH(QString, source);
        QFETCH(qint32, counter);
        LibraryFixture f;
        standardLibrary(f);
        TCodeOb* second = LibraryFixture::addFolder(f.records(), u"乙二"_qs);
        f.addDoc(*second->ChildList, u"四"_qs, 6);
        f.addDoc(*second->ChildList, u"五"_qs, 7);
        f.setCounter(counter);
        LibraryFixture::touch(f.appPath() + u"Vell.ini"_qs, "[Config]\nIsDelOrgNode=0\n");
        f.open();
        attachLibrary(f);
        const QStringList tree = LibraryFixture::outline(f.tree());
        const QStringList files = f.allFiles();
        f.prompts.answerMessage(MbOk);
        if (fromAttached)
            dragAttached(f, source, u"乙"_qs);
        else
            drag(f, source, u"乙"_qs);
        QCOMPARE(f.prompts.messages(),
                 QStringList{u"信息库的文档编号已经用完，不能再增加文档！"_qs});
        QCOMPARE(LibraryFixture::outline(f.tree()), tree);
        QCOMPARE(f.allFiles(), files);
        QCOMPARE(f.counter(), counter);
        CHECK_PROMPTS(f);
    }

    // The open library attached to itself: what is dragged across is copied from its own
    // document folder, with new identifiers and files; the pane keeps showing the library as
    // saved.
    void aLibraryAttachedToItself() {
        LibraryFixture f;
        standardLibrary(f);
        QVERIFY(SaveToFile(f.records(), libraryFile(u"行政"_qs), 10000, false));
        f.open();
        TCodeList saved;
        QVERIFY(LoadFromFile(saved, libraryFile(u"行政"_qs), false));
        attachList(f, u"行政"_qs, saved);
        QCOMPARE(app().FsDocPath, QDir::toNativeSeparators(u"信息库文件/行政/"_qs));
        const QStringList attached = LibraryFixture::outline(*f.frm->TvMB);
        dragAttached(f, u"甲/子"_qs, u"乙"_qs);
        dragAttached(f, u"三"_qs, QString());
        const QStringList tree{u"甲"_qs,       u"  一#1"_qs,   u"  子"_qs,   u"    孙#2"_qs,
                               u"    孙夹"_qs, u"乙"_qs,       u"  二#3"_qs, u"  子"_qs,
                               u"    孙#5"_qs, u"    孙夹"_qs, u"三#4"_qs,   u"三#6"_qs};
        QCOMPARE(LibraryFixture::outline(f.tree()), tree);
        QCOMPARE(LibraryFixture::content(f.docFile(u"孙"_qs, 5, TDocType::DtXls)),
                 QByteArray("孙"));
        QCOMPARE(LibraryFixture::content(f.docFile(u"三"_qs, 6, TDocType::DtDoc)),
                 QByteArray("三"));
        QCOMPARE(LibraryFixture::outline(*f.frm->TvMB), attached);
        QCOMPARE(f.counter(), 7);
        CHECK_PROMPTS(f);
    }

    void filesDroppedFromAFileManager() {
        LibraryFixture f;
        standardLibrary(f);
        f.open();
        const QString drop = f.outside(u"拖入"_qs);
        LibraryFixture::touch(drop + u"/报表/年度.XLS"_qs, "年度");
        LibraryFixture::touch(drop + u"/报表/说明.md"_qs, "md");
        LibraryFixture::touch(drop + u"/报表/季度/一季.doc"_qs, "一季");
        LibraryFixture::touch(drop + u"/报表/季度/草稿.docm"_qs, "docm");
        LibraryFixture::touch(drop + u"/报表/空/.keep"_qs, "");
        LibraryFixture::touch(drop + u"/纪要.Doc"_qs, "纪要");
        // A file of the library's own name left over from unsaved work is stepped over.
        LibraryFixture::touch(f.docFile(u"纪要"_qs, 7, TDocType::DtDoc), "stale");
        const QList<QUrl> urls{QUrl::fromLocalFile(drop + u"/报表"_qs),
                               QUrl::fromLocalFile(drop + u"/纪要.Doc"_qs)};

        // Dropped on a document: into that document's folder.
        f.prompts.answerMessage(MbOk);
        f.frm->MTVFilesDrop(urls, pointOf(f, u"乙/二"_qs));
        QCOMPARE(f.prompts.messages(),
                 QStringList{QDir::toNativeSeparators(
                     u"已导入 3 个文档。\n有 3 个文件没有导入：\n不是信息库能保存的文档（3 个）："
                     u"\n    报表/季度/草稿.docm\n    报表/空/.keep\n    报表/说明.md"_qs)});
        const QStringList tree{u"甲"_qs,       u"  一#1"_qs,       u"  子"_qs,   u"    孙#2"_qs,
                               u"    孙夹"_qs, u"乙"_qs,           u"  二#3"_qs, u"  报表"_qs,
                               u"    季度"_qs, u"      一季#5"_qs, u"    空"_qs, u"    年度#6"_qs,
                               u"  纪要#8"_qs, u"三#4"_qs};
        QCOMPARE(LibraryFixture::outline(f.tree()), tree);
        QCOMPARE(LibraryFixture::content(f.docFile(u"年度"_qs, 6, TDocType::DtXls)),
                 QByteArray("年度"));
        QCOMPARE(LibraryFixture::content(f.docFile(u"纪要"_qs, 8, TDocType::DtDoc)),
                 QByteArray("纪要"));
        QCOMPARE(f.counter(), 9);
        // The sources stay where they were.
        QVERIFY(QFileInfo::exists(drop + u"/纪要.Doc"_qs));

        // Many files show progress; on blank space they go to the top level.
        const QString many = f.outside(u"很多"_qs);
        for (int i = 0; i < 41; ++i)
            LibraryFixture::touch(many + u"/文档"_qs + QString::number(i) + u".doc"_qs, "d");
        f.prompts.clear();
        f.prompts.answerMessage(MbOk);
        f.frm->MTVFilesDrop({QUrl::fromLocalFile(many)}, pointOf(f, u"-"_qs));
        QCOMPARE(f.prompts.messages(), QStringList{u"已导入 41 个文档。"_qs});
        QCOMPARE(f.prompts.shown().back().icon, MsgIcon::Information);
        QCOMPARE(f.prompts.progressWindows(), 1);
        QCOMPARE(f.prompts.progressSteps(), 41);
        QCOMPARE(f.node(u"很多"_qs)->Count(), 41);
        CHECK_PROMPTS(f);
    }

    // A dropped folder's documents come in the order a Chinese file manager shows: folders
    // first, then by pinyin, then Latin letters whatever their case.
    void filesDroppedInFileManagerOrder() {
        if (!CollatesByPinyin())
            QSKIP("this system's collation has no pinyin order");
        SetFileOrderLocale(QLocale(QLocale::Chinese, QLocale::China));
        const auto reset = qScopeGuard([] { SetFileOrderLocale(QLocale()); });
        LibraryFixture f;
        f.open();
        const QString drop = f.outside(u"拖入"_qs);
        for (const QString& name : {u"中"_qs, u"张"_qs, u"不"_qs, u"阿"_qs, u"B"_qs, u"a"_qs})
            LibraryFixture::touch(drop + u"/夹/"_qs + name + u".doc"_qs, name.toUtf8());
        LibraryFixture::touch(drop + u"/夹/子/在下.doc"_qs, "x");
        f.prompts.answerMessage(MbOk);
        f.frm->MTVFilesDrop({QUrl::fromLocalFile(drop + u"/夹"_qs)}, pointOf(f, u"-"_qs));
        CHECK_PROMPTS(f);
#ifdef Q_OS_WIN
        QCOMPARE(f.children(u"夹"_qs),
                 (QStringList{u"子"_qs, u"a"_qs, u"B"_qs, u"阿"_qs, u"不"_qs, u"张"_qs, u"中"_qs}));
#else
        QCOMPARE(f.children(u"夹"_qs),
                 (QStringList{u"子"_qs, u"阿"_qs, u"不"_qs, u"张"_qs, u"中"_qs, u"a"_qs, u"B"_qs}));
#endif
    }

    // Every file a drop leaves out is named under its reason: hidden files come in, a hidden
    // folder is named and not walked, a name not in the system's encoding is named.
    void filesDroppedNameEveryFileLeftOut() {
        LibraryFixture f;
        f.open();
        const QString drop = f.outside(u"拖入"_qs);
        LibraryFixture::touch(drop + u"/夹/.草稿.docx"_qs, "draft");
        LibraryFixture::touch(drop + u"/夹/.git/a.doc"_qs, "git");
        QString expected = u"已导入 1 个文档。\n有 1 个文件没有导入：\n"
                           u"隐藏的文件夹，其中的文件没有导入（1 个）：\n    夹/.git"_qs;
#ifdef Q_OS_UNIX
        const QByteArray gbkName = QFile::encodeName(drop) + "/夹/\xBA\xCF\xCD\xAC.doc";
        const int fd = ::open(gbkName.constData(), O_WRONLY | O_CREAT | O_EXCL, 0600);
        QVERIFY(fd >= 0);
        ::close(fd);
        expected = u"已导入 1 个文档。\n有 2 个文件没有导入：\n"
                   u"隐藏的文件夹，其中的文件没有导入（1 个）：\n    夹/.git\n"
                   u"文件的名称不是本系统的编码（UTF-8），请改名后再导入（1 个）：\n"
                   u"    夹/\\xBA\\xCF\\xCD\\xAC.doc"_qs;
#endif
        f.prompts.answerMessage(MbOk);
        f.frm->MTVFilesDrop({QUrl::fromLocalFile(drop + u"/夹"_qs)}, pointOf(f, u"-"_qs));
        CHECK_PROMPTS(f);
        QCOMPARE(f.prompts.messages(), QStringList{QDir::toNativeSeparators(expected)});
        QCOMPARE(LibraryFixture::outline(f.tree()), (QStringList{u"夹"_qs, u"  .草稿#1"_qs}));
        QCOMPARE(LibraryFixture::content(f.docFile(u".草稿"_qs, 1, TDocType::DtDocx)),
                 QByteArray("draft"));
#ifdef Q_OS_UNIX
        ::unlink(gbkName.constData()); // the temporary folder's removal cannot reach it
#endif
    }

    // A link inside a dropped folder is named and not followed, wherever it leads; a link
    // dropped alone is the user's choice, and taken. A folder that cannot be read is named
    // with why, and no empty folder stands for it.
    void filesDroppedLeaveLinksAndUnreadableFolders() {
        LibraryFixture f;
        f.open();
        const QString drop = f.outside(u"拖入"_qs);
        const QString secret = f.outside(u"别处"_qs) + u"/机密.doc"_qs;
        LibraryFixture::touch(secret, "secret");
        LibraryFixture::touch(drop + u"/夹/甲.doc"_qs, "甲");
        if (!MakeSymLink(secret, drop + u"/夹/笔记.doc"_qs))
            QSKIP("this system makes no symbolic links");
        f.prompts.answerMessage(MbOk);
        f.frm->MTVFilesDrop({QUrl::fromLocalFile(drop + u"/夹"_qs)}, pointOf(f, u"-"_qs));
        CHECK_PROMPTS(f);
        QCOMPARE(f.prompts.messages(), QStringList{QDir::toNativeSeparators(
                                           u"已导入 1 个文档。\n有 1 个文件没有导入：\n"
                                           u"链接，没有跟随它导入（1 个）：\n    夹/笔记.doc"_qs)});
        QCOMPARE(LibraryFixture::outline(f.tree()), (QStringList{u"夹"_qs, u"  甲#1"_qs}));

        f.prompts.clear();
        f.prompts.answerMessage(MbOk);
        f.frm->MTVFilesDrop({QUrl::fromLocalFile(drop + u"/夹/笔记.doc"_qs)}, pointOf(f, u"-"_qs));
        CHECK_PROMPTS(f);
        QCOMPARE(f.prompts.messages(), QStringList{u"已导入 1 个文档。"_qs});
        QCOMPARE(LibraryFixture::content(f.docFile(u"笔记"_qs, 2, TDocType::DtDoc)),
                 QByteArray("secret"));

#ifdef Q_OS_UNIX
        LibraryFixture::touch(drop + u"/锁/乙.doc"_qs, "乙");
        LibraryFixture::touch(drop + u"/锁/闭/丙.doc"_qs, "丙");
        f.openToEveryone();
        QVERIFY(QFile::setPermissions(drop + u"/锁/闭"_qs, QFile::Permissions()));
        const QString failure = RunUnprivileged([&f, &drop]() -> QString {
            f.prompts.clear();
            f.prompts.answerMessage(MbOk);
            f.frm->MTVFilesDrop({QUrl::fromLocalFile(drop + u"/锁"_qs)}, pointOf(f, u"-"_qs));
            const QString said = f.prompts.messages().join(u'\n');
            if (!said.startsWith(u"已导入 1 个文档。\n有 1 个文件没有导入：\n"
                                 u"文件夹不能读取，其中的文件没有导入（1 个）：\n    锁/闭（"_qs))
                return said;
            if (f.children(u"锁"_qs) != QStringList{u"乙"_qs})
                return f.children(u"锁"_qs).join(u' ');
            return f.prompts.problems().join(u'\n');
        });
        QFile::setPermissions(drop + u"/锁/闭"_qs,
                              QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        QVERIFY2(failure.isEmpty(), qPrintable(failure));
#endif
    }

    // A folder saved with no children has no list until something goes in: every file of one
    // drop lands in the list the first of them made.
    void filesDroppedIntoAFolderWithoutList() {
        LibraryFixture f;
        standardLibrary(f);
        auto* sub =
            static_cast<TCodeOb*>(static_cast<TCodeOb*>(f.records().at(0))->ChildList->at(1));
        auto* empty = static_cast<TCodeOb*>(sub->ChildList->at(1));
        empty->ChildList.reset();
        f.open();
        const QString drop = f.outside(u"拖入"_qs);
        LibraryFixture::touch(drop + u"/甲件.doc"_qs, "甲件");
        LibraryFixture::touch(drop + u"/乙件.xls"_qs, "乙件");
        f.prompts.answerMessage(MbOk);
        f.frm->MTVFilesDrop({QUrl::fromLocalFile(drop + u"/甲件.doc"_qs),
                             QUrl::fromLocalFile(drop + u"/乙件.xls"_qs)},
                            pointOf(f, u"甲/子/孙夹"_qs));
        QCOMPARE(f.node(u"甲/子/孙夹"_qs)->Count(), 2);
        QVERIFY(empty->ChildList);
        QCOMPARE(LibraryFixture::names(empty->ChildList.get()),
                 (QStringList{u"甲件"_qs, u"乙件"_qs}));
        QVERIFY(f.loadsBack());
        QCOMPARE(LibraryFixture::content(f.docFile(u"甲件"_qs, 5, TDocType::DtDoc)),
                 QByteArray("甲件"));
        QCOMPARE(LibraryFixture::content(f.docFile(u"乙件"_qs, 6, TDocType::DtXls)),
                 QByteArray("乙件"));
        CHECK_PROMPTS(f);
    }

    // Folders nested deeper than the library can be read back with are refused whole, before
    // any file is copied; one level less is taken, and the library loads again.
    void foldersDroppedTooDeepAreRefused() {
        LibraryFixture f;
        f.open();
        QString chain = f.outside(u"深"_qs);
        for (int level = 1; level < kMaxListDepth; ++level)
            chain += u"/d"_qs; // kMaxListDepth folders, the top one included
        LibraryFixture::touch(chain + u"/底.doc"_qs, "底");
        const QString top = f.outside(u"深"_qs);
        const QStringList before = f.allFiles();
        f.prompts.answerMessage(MbOk);
        f.frm->MTVFilesDrop({QUrl::fromLocalFile(top)}, pointOf(f, u"-"_qs));
        QCOMPARE(f.prompts.messages(), QStringList{u"文件夹的层次太深，不能再往下增加！"_qs});
        QCOMPARE(f.children(QString()), QStringList());
        QCOMPARE(f.allFiles(), before);

        f.prompts.answerMessage(MbOk);
        f.frm->MTVFilesDrop({QUrl::fromLocalFile(top + u"/d"_qs)}, pointOf(f, u"-"_qs));
        QCOMPARE(f.children(QString()), QStringList{u"d"_qs});
        QCOMPARE(f.allFiles().size(), before.size() + 1);
        QVERIFY(f.loadsBack());
        CHECK_PROMPTS(f);
    }

    // After a rename, a paste, a move, a drop and a move down the node the command changed is
    // selected and shown, and the location line names its file.
    void theLocationLineFollowsTheCommand() {
        LibraryFixture f;
        standardLibrary(f);
        f.open();
        attachLibrary(f);
        f.tree().FullCollapse();
        const auto shows = [&f](const QString& path, const QString& name, qint32 id,
                                TDocType kind) {
            TMyTreeNode* n = f.node(path);
            QVERIFY2(n, qPrintable(path));
            QCOMPARE(f.tree().Selected(), n);
            QVERIFY(f.tree().visualItemRect(n).isValid()); // its folders are open
            QCOMPARE(f.frm->Memo->toPlainText(), u"文档位置："_qs + f.docFile(name, id, kind));
        };
        f.select(u"甲/一"_qs);
        f.prompts.answerInput(u"壹"_qs);
        f.run("N_EditName");
        shows(u"甲/壹"_qs, u"壹"_qs, 1, TDocType::DtDoc);

        f.select(u"三"_qs);
        f.run("N_Copy");
        f.select(u"乙"_qs);
        f.run("N_Paste");
        shows(u"乙/三"_qs, u"三"_qs, 5, TDocType::DtDoc);

        drag(f, u"甲/子/孙"_qs, u"乙/二"_qs); // the tree is built anew, its folders closed
        shows(u"乙/孙"_qs, u"孙"_qs, 2, TDocType::DtXls);

        dragAttached(f, u"资料/说明"_qs, u"甲"_qs);
        shows(u"甲/说明"_qs, u"说明"_qs, 6, TDocType::DtDoc);

        const QString dropped = f.outside(u"纪要.doc"_qs);
        LibraryFixture::touch(dropped, "纪要");
        f.prompts.answerMessage(MbOk);
        f.frm->MTVFilesDrop({QUrl::fromLocalFile(dropped)}, pointOf(f, u"乙"_qs));
        shows(u"乙/纪要"_qs, u"纪要"_qs, 7, TDocType::DtDoc);

        f.select(u"乙/孙"_qs);
        f.run("N_MoveDown");
        shows(u"乙/孙"_qs, u"孙"_qs, 2, TDocType::DtXls);
        QCOMPARE(f.children(u"乙"_qs).indexOf(u"孙"_qs), 1);
        CHECK_PROMPTS(f);
    }

    // With the counter used up a file drop stops at the first file: one message that says so
    // first, nothing added, and no box for each of the other files.
    void filesDroppedStopWhenTheCounterIsUsedUp() {
        LibraryFixture f;
        f.setCounter(TTxtFrm::kMaxDocumentId);
        f.open();
        const QString drop = f.outside(u"拖入"_qs);
        QList<QUrl> urls;
        for (const QString& name : {u"甲.doc"_qs, u"乙.doc"_qs, u"丙.xls"_qs}) {
            LibraryFixture::touch(drop + u'/' + name, "d");
            urls << QUrl::fromLocalFile(drop + u'/' + name);
        }
        const QStringList files = f.allFiles();
        f.prompts.answerMessage(MbOk);
        f.frm->MTVFilesDrop(urls, pointOf(f, u"-"_qs));
        QCOMPARE(
            f.prompts.messages(),
            QStringList{u"信息库的文档编号已经用完，不能再增加文档！\n\n已导入 0 个文档。"_qs});
        QCOMPARE(f.prompts.shown().back().icon, MsgIcon::Error);
        QCOMPARE(f.children(QString()), QStringList());
        QCOMPARE(f.allFiles(), files);
        CHECK_PROMPTS(f);
    }

    // Files whose names cannot be document names (a control character, too long a name) are
    // left out, counted and named. No file on Windows has a control character in its name, and its
    // limit is 255 UTF-16 units, not bytes (in Latin letters: Wine keeps a name only as long
    // as Linux takes it in UTF-8).
    void filesWithRefusedNames() {
        LibraryFixture f;
        f.open();
        const QString drop = f.outside(u"拖入"_qs);
#ifdef Q_OS_WIN
        const QStringList names{QString(241, u'z') + u".doc"_qs, u"好.xls"_qs};
#else
        const QStringList names{u"两\n行.doc"_qs, QString(81, u'长') + u".doc"_qs, u"好.xls"_qs};
#endif
        const qsizetype refused = names.size() - 1;
        QList<QUrl> urls;
        for (const QString& name : names) {
            LibraryFixture::touch(drop + u'/' + name, "d");
            urls << QUrl::fromLocalFile(drop + u'/' + name);
        }
        f.prompts.answerMessage(MbOk);
        f.frm->MTVFilesDrop(urls, pointOf(f, u"-"_qs));
        QCOMPARE(f.prompts.messages(),
                 QStringList{u"已导入 1 个文档。\n有 %1 个文件没有导入：\n"
                             u"文件的名称不能作为文档名称（%1 个）：\n    "_qs.arg(refused) +
                             names.mid(0, refused).join(u"\n    "_qs)});
        QCOMPARE(f.children(QString()), QStringList{u"好"_qs});
        CHECK_PROMPTS(f);
    }

    // Files dropped whose copies fail are counted and named in the one message about what was
    // left out.
    void filesWhoseCopiesFailAreReported() {
        LibraryFixture f;
        // The document folder is a file: nothing can be copied into it. Made so before the
        // library opens: on Windows a folder the open library watches goes only once the
        // watch has let it go.
        QVERIFY(QDir(f.docFolder()).removeRecursively());
        LibraryFixture::touch(QDir::cleanPath(f.docFolder()), "not a folder");
        f.open();
        const QString drop = f.outside(u"拖入"_qs);
        LibraryFixture::touch(drop + u"/甲.doc"_qs, "甲");
        LibraryFixture::touch(drop + u"/乙.xls"_qs, "乙");
        f.prompts.answerMessage(MbOk);
        f.frm->MTVFilesDrop(
            {QUrl::fromLocalFile(drop + u"/甲.doc"_qs), QUrl::fromLocalFile(drop + u"/乙.xls"_qs)},
            pointOf(f, u"-"_qs));
        QCOMPARE(f.prompts.messages(),
                 QStringList{u"已导入 0 个文档。\n有 2 个文件没有导入：\n拷贝出错（2 个）："
                             u"\n    甲.doc\n    乙.xls"_qs});
        QCOMPARE(f.prompts.shown()[0].icon, MsgIcon::Warning);
        QCOMPARE(f.children(QString()), QStringList());
        CHECK_PROMPTS(f);
    }

    void aDocumentDraggedOutIsAFileNamedAsTheDocument() {
        LibraryFixture f;
        standardLibrary(f);
        f.open();
        f.tree().FullExpand();
        std::unique_ptr<QMimeData> data(f.tree().MakeDragData(f.node(u"甲/子/孙"_qs)));
        QVERIFY(data->hasFormat(TMyTreeView::NodeMimeType()));
        QVERIFY(data->hasUrls());
        const QList<QUrl> urls = data->urls();
        QCOMPARE(urls.size(), 1);
        const QString file = urls[0].toLocalFile();
        QCOMPARE(QFileInfo(file).fileName(), u"孙.xls"_qs);
        QCOMPARE(LibraryFixture::content(file), QByteArray("孙"));
        QCOMPARE(QString::fromUtf8(data->data(u"text/uri-list"_qs)).trimmed(),
                 urls[0].toString(QUrl::FullyEncoded));
        // Each drag hands out the file anew, also while the copy of the one before is still
        // there, and also after the program it went to moved it away.
        for (int again = 0; again < 2; ++again) {
            std::unique_ptr<QMimeData> next(f.tree().MakeDragData(f.node(u"甲/子/孙"_qs)));
            const QList<QUrl> nextUrls = next->urls();
            QCOMPARE(nextUrls.size(), 1);
            QVERIFY(nextUrls[0] != urls[0]);
            QCOMPARE(QFileInfo(nextUrls[0].toLocalFile()).fileName(), u"孙.xls"_qs);
            QCOMPARE(LibraryFixture::content(nextUrls[0].toLocalFile()), QByteArray("孙"));
            QVERIFY(QFile::remove(nextUrls[0].toLocalFile()));
        }
        // Folders carry no files; the library is unchanged.
        std::unique_ptr<QMimeData> folder(f.tree().MakeDragData(f.node(u"甲"_qs)));
        QVERIFY(!folder->hasUrls());
        // A drag of one of several selected nodes hands out the documents among them, in tree
        // order; a node outside the selection goes alone.
        f.selectMany({u"三"_qs, u"甲"_qs, u"甲/子/孙"_qs, u"甲/一"_qs});
        std::unique_ptr<QMimeData> several(f.tree().MakeDragData(f.node(u"三"_qs)));
        QStringList names;
        for (const QUrl& url : several->urls())
            names << QFileInfo(url.toLocalFile()).fileName() +
                         QString::fromUtf8(LibraryFixture::content(url.toLocalFile()));
        QCOMPARE(names, QStringList({u"一.doc一"_qs, u"孙.xls孙"_qs, u"三.doc三"_qs}));
        std::unique_ptr<QMimeData> alone(f.tree().MakeDragData(f.node(u"乙/二"_qs)));
        QCOMPARE(alone->urls().size(), 1);
        QCOMPARE(f.counter(), 5);
        QVERIFY(!f.allFiles().contains(u"孙.xls"_qs));
        CHECK_PROMPTS(f);
    }
};

QTEST_MAIN(tst_DragOps)
#include "tst_DragOps.moc"
