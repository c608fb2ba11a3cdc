// Copy and paste in the library window, and what every command that brings records in
// shares: where they go and how their documents get identifiers and files of their own.
//
// Copy keeps a deep copy of the selected record (app().CopyOb) and the document folder it
// came from; paste places a fresh copy of that snapshot, so one copy pastes any number of
// times. Every document that arrives as a copy draws a new identifier from the open
// library's counter and gets its own copy of the file: no two records share a file, and one
// whose file cannot be copied does not arrive.
#include "TxtTreeU.h"

#include "AppState.h"
#include "DocFiles.h"
#include "DocFolder.h"
#include "Gbk.h"
#include "LibraryPaths.h"
#include "Prompter.h"
#include "TxtTreeCopy.h"
#include "TxtTreeOps.h"

#include <QAction>
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <algorithm>
#include <limits>

using namespace txtops;

namespace txtcopy {

Placement placeAt(TMyTreeNode* target) {
    Placement place;
    if (!target)
        return place;
    place.depth = target->Level() + 1;
    place.owner = target;
    if (target->Level() == 0) {
        place.list = target->ChildList;
        return place;
    }
    TCodeOb* ob = recordOf(target);
    if (isDocument(ob)) {
        TMyTreeNode* parent = target->Parent();
        place.owner = parent;
        place.list = parent ? parent->ChildList : nullptr;
        place.before = target->CodeOb;
        place.depth = target->Level();
        return place;
    }
    place.list = target->ChildList;
    if (!place.list && ob) {
        place.folder = ob;
        place.folderNode = target;
    }
    return place;
}

bool fitsAt(const Placement& place, const TCxOb& record) {
    return fitsAt(place, NestedLists(record));
}

bool fitsAt(const Placement& place, int nested) {
    if (FitsAtDepth(place.depth, nested))
        return true;
    showMessage(tooDeepMessage(), caption(), MsgIcon::Error);
    return false;
}

Placement placeInFolderOf(TMyTreeNode* target) {
    if (target && target->ID > 0)
        target = target->Parent();
    return placeAt(target);
}

Placement dropPlace(TMyTreeView& tree, QPoint pos) {
    TMyTreeNode* target = tree.GetNodeAt(pos);
    if (!target && tree.ItemsCount() > 0)
        target = tree.ItemAt(0);
    return placeInFolderOf(target);
}

TCxOb* put(const Placement& place, std::unique_ptr<TCxOb> record) {
    tcxlist* list = place.list;
    if (!list) {
        if (!place.folder)
            return nullptr;
        // Made by the first of several records put at the same place (a drop of many files).
        if (!place.folder->ChildList)
            place.folder->ChildList = std::make_unique<tcxlist>();
        list = place.folder->ChildList.get();
        if (place.folderNode)
            place.folderNode->ChildList = list;
    }
    TCxOb* raw = record.get();
    if (place.before) {
        for (int i = 0; i < list->Count(); ++i)
            if (list->at(i) == place.before) {
                list->InsertOb(i, std::move(record));
                return raw;
            }
    }
    list->AddOb(std::move(record));
    return raw;
}

namespace {

CopyResult copyNewDocumentFile(const QString& from, const QString& to) {
    const CopyResult copied =
        CopyDocumentFileUpTo(from, to, CopyMode::NewFile, std::numeric_limits<qint64>::max());
    if (copied != CopyResult::Failed)
        return copied;
    // The library's document folder may have gone missing since the library was made.
    const QString folder = QFileInfo(to).absolutePath();
    if (QFileInfo::exists(folder) || !QFileInfo::exists(from) || !QDir().mkpath(folder))
        return copied;
    return CopyDocumentFileUpTo(from, to, CopyMode::NewFile, std::numeric_limits<qint64>::max());
}

} // namespace

bool copyDocumentFile(const QString& from, const QString& to) {
    return copyNewDocumentFile(from, to) == CopyResult::Copied;
}

QString documentFileIn(const QString& folder, const QString& name, qint32 id, TDocType kind) {
    if (!isSafeDocumentName(name))
        return QString();
    return folder + DocumentFileName(name, id, kind);
}

Renewed renewDocument(TTxtFrm& frm, TCodeOb& ob, const QString& sourceFolder) {
    const QString name = fromGbk(ob.Mc);
    // A name that would lead out of the document folder names no file to read or write.
    const bool safe = !documentFileIn(sourceFolder, name, ob.ID, ob.NodeStyle).isEmpty();
    // The source's record may have left its library since the copy was taken (deleted, or
    // its paste undone): its file then waits in the holding folder, and is copied from there.
    const QString source =
        safe ? DocFolder(sourceFolder).locateByName(DocumentFileName(name, ob.ID, ob.NodeStyle))
             : QString();
    const bool copies = !source.isEmpty();
    // The copy itself never replaces a file: one left under the identifier given makes it
    // report so, and the next identifier is tried, with no look into the folder beforehand.
    for (;;) {
        const qint32 id = frm.AllocDocumentId(
            name, ob.NodeStyle, copies ? TTxtFrm::IdCheck::ByCopy : TTxtFrm::IdCheck::Folder);
        if (id == 0) // no identifier left, and said so
            return Renewed::NoIdentifier;
        app().CurCodeList->IncMaxId();
        if (!copies) {
            ob.ID = id;
            return Renewed::NotCopied;
        }
        const CopyResult copied =
            copyNewDocumentFile(source, frm.DocumentPath(name, id, ob.NodeStyle));
        if (copied == CopyResult::Exists)
            continue;
        ob.ID = id;
        return copied == CopyResult::Copied ? Renewed::Copied : Renewed::NotCopied;
    }
}

namespace {

// Most names one message lists; a longer list ends in "……".
constexpr int kListedFailures = 20;

// The walk of renewDocuments and renewOne: the files it made, so that a walk cut short can
// take them away, and the documents whose files it could not copy, whose records it takes
// out of the copy: no record arrives without a file.
class Renewal {
public:
    Renewal(TTxtFrm& frm, const QString& sourceFolder)
        : frm_(frm), source_(sourceFolder), counter_(app().CurCodeList->GetMaxId()) {}

    Renewed renew(TCodeOb& ob, const QString& path) {
        const QString name = path + fromGbk(ob.Mc) + DocumentExtension(ob.NodeStyle);
        const Renewed renewed = renewDocument(frm_, ob, source_);
        if (renewed == Renewed::Copied)
            made_ << frm_.DocumentPath(fromGbk(ob.Mc), ob.ID, ob.NodeStyle);
        else if (renewed == Renewed::NotCopied)
            failed_ << name;
        return renewed;
    }

    bool run(tcxlist* list, const QString& path) {
        if (!list)
            return true;
        for (int i = 0; i < list->Count(); ++i) {
            auto* ob = dynamic_cast<TCodeOb*>(list->at(i));
            if (!ob)
                continue;
            if (isDocument(ob)) {
                const Renewed renewed = renew(*ob, path);
                if (renewed == Renewed::NoIdentifier)
                    return false;
                if (renewed == Renewed::NotCopied) {
                    list->TakeOb(i--);
                    continue;
                }
            }
            if (!run(ob->ChildList.get(), path + fromGbk(ob->Mc) + QLatin1Char('/')))
                return false;
        }
        return true;
    }

    // The files made so far go, and the counter is set back.
    void takeBack() {
        for (const QString& file : made_)
            QFile::remove(file);
        app().CurCodeList->GetAttOb()->ID = counter_;
    }

    void report(const QString& caption) const {
        if (failed_.isEmpty())
            return;
        QStringList listed = failed_.mid(0, kListedFailures);
        if (failed_.size() > kListedFailures)
            listed << QStringLiteral("……");
        showMessage(
            QCoreApplication::translate("TTxtFrm", "拷贝文件出错！下列 %1 个文档的文件没有拷贝：\n")
                    .arg(failed_.size()) +
                listed.join(QLatin1Char('\n')),
            caption, MsgIcon::Error);
    }

private:
    TTxtFrm& frm_;
    QString source_;
    qint32 counter_;
    QStringList made_;
    QStringList failed_;
};

} // namespace

bool renewOne(TTxtFrm& frm, TCodeOb& ob, const QString& sourceFolder, const QString& caption) {
    Renewal renewal(frm, sourceFolder);
    const Renewed renewed = renewal.renew(ob, QString());
    if (renewed == Renewed::NotCopied) {
        renewal.takeBack();
        renewal.report(caption);
    }
    return renewed == Renewed::Copied;
}

bool renewDocuments(TTxtFrm& frm, tcxlist* list, const QString& sourceFolder) {
    if (!list || !app().CurCodeList)
        return true;
    Renewal renewal(frm, sourceFolder);
    if (!renewal.run(list, QString())) {
        renewal.takeBack();
        return false;
    }
    renewal.report(caption());
    return true;
}

} // namespace txtcopy

using namespace txtcopy;

void TTxtFrm::N_CopyClick() {
    TMyTreeNode* node = MTV->Selected();
    if (!node)
        return;
    const QList<TMyTreeNode*> several =
        MTV->SelectedCount() > 1 ? SelectedTops() : QList<TMyTreeNode*>();
    if (several.size() > 1) {
        // The first is the snapshot as for one node, the others go with it.
        app().CopyOb = CopyNodeRecord(several.front());
        app().CopyMore.clear();
        for (qsizetype i = 1; i < several.size(); ++i)
            app().CopyMore.push_back(CopyNodeRecord(several[i]));
        app().CopySourceDir = libraryDocFolder(LibraryName()).mid(app().AppPath.size());
        cut_.clear();
        N_Paste->setEnabled(true);
        return;
    }
    if (several.size() == 1) // a folder with what lies inside it: the folder
        node = several.front();
    if (node->Level() == 0) {
        showMessage(QCoreApplication::translate("TTxtFrm", "对不起!根目录不允许复制!"), caption());
        return;
    }
    std::unique_ptr<TCxOb> snapshot = CopyNodeRecord(node);
    if (!snapshot)
        return;
    app().CopyOb = std::move(snapshot);
    app().CopyMore.clear();
    cut_.clear();
    app().CopySourceDir = libraryDocFolder(LibraryName()).mid(app().AppPath.size());
    N_Paste->setEnabled(true);
}

void TTxtFrm::N_PasteClick() {
    TMyTreeNode* node = MTV->Selected();
    if (!node) {
        showMessage(QCoreApplication::translate("TTxtFrm", "请选择要粘贴的文件夹！!"), caption());
        return;
    }
    if (HasCut()) {
        pasteCut(node);
        return;
    }
    if (!app().CopyMore.empty()) {
        pasteSeveral(node);
        return;
    }
    const Placement place = placeAt(node);
    if (!app().CopyOb || !place.valid())
        return;
    if (!fitsAt(place, *app().CopyOb))
        return;
    std::unique_ptr<TCxOb> copy = app().CopyOb->CopySelf();
    auto* ob = dynamic_cast<TCodeOb*>(copy.get());
    // Without an identifier for each of its documents the copy is not placed at all: a
    // record keeping the source's identifier would share the source's file.
    if (isDocument(ob)) {
        if (!renewOne(*this, *ob, app().AppPath + app().CopySourceDir, caption()))
            return;
    } else if (ob && !CopyPastedFiles(ob->ChildList.get())) {
        return;
    }
    TCxOb* pasted = put(place, std::move(copy));
    Undo().ArrivedIn(place.owner, pasted, !place.list);
    ShowArrived(pasted);
}

bool TTxtFrm::CopyPastedFiles(tcxlist* list) {
    return renewDocuments(*this, list, app().AppPath + app().CopySourceDir);
}

bool TTxtFrm::CopyAttachedFiles(tcxlist* list) {
    return renewDocuments(*this, list, app().AppPath + app().FsDocPath);
}

void TTxtFrm::ShowArrived(TCxOb* record) {
    RebuildTree(record);
}
