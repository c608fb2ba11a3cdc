// Copy and paste in the library window, and what every command that brings records in
// shares: where they go and how their documents get identifiers and files of their own.
//
// Copy keeps a deep copy of the selected record (app().CopyOb) and the document folder it
// came from; paste places a fresh copy of that snapshot, so one copy pastes any number of
// times. Every document that arrives as a copy draws a new identifier from the open
// library's counter and gets its own copy of the file: no two records share a file.
#include "TxtTreeU.h"

#include "AppState.h"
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
#include <filesystem>
#include <system_error>

using namespace txtops;

namespace txtcopy {

namespace {

std::filesystem::path fsPath(const QString& path) {
#ifdef Q_OS_WIN
    return std::filesystem::path(path.toStdWString());
#else
    return std::filesystem::path(QFile::encodeName(path).toStdString());
#endif
}

bool copyOnce(const std::filesystem::path& from, const std::filesystem::path& to) {
    namespace fs = std::filesystem;
    std::error_code ec;
    // copy_options::none refuses an existing target.
    if (!fs::copy_file(from, to, fs::copy_options::none, ec) || ec)
        return false;
    const fs::perms perms = fs::status(to, ec).permissions();
    if (!ec && (perms & fs::perms::owner_write) == fs::perms::none)
        fs::permissions(to, fs::perms::owner_read | fs::perms::owner_write, fs::perm_options::add,
                        ec);
    return true;
}

} // namespace

Placement placeAt(TMyTreeNode* target) {
    Placement place;
    if (!target)
        return place;
    place.depth = target->Level() + 1;
    if (target->Level() == 0) {
        place.list = target->ChildList;
        return place;
    }
    TCodeOb* ob = recordOf(target);
    if (isDocument(ob)) {
        const TMyTreeNode* parent = target->Parent();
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

bool copyDocumentFile(const QString& from, const QString& to) {
    const std::filesystem::path source = fsPath(from);
    const std::filesystem::path target = fsPath(to);
    if (copyOnce(source, target))
        return true;
    // The library's document folder may have gone missing since the library was made.
    const QString folder = QFileInfo(to).absolutePath();
    if (QFileInfo::exists(folder) || !QFileInfo::exists(from) || !QDir().mkpath(folder))
        return false;
    return copyOnce(source, target);
}

QString documentFileIn(const QString& folder, const QString& name, qint32 id, TDocType kind) {
    if (!isSafeDocumentName(name))
        return QString();
    return folder + name + QLatin1Char('_') + QString::number(id) +
           (kind == TDocType::DtDoc ? QStringLiteral(".doc") : QStringLiteral(".xls"));
}

bool renewDocument(TTxtFrm& frm, TCodeOb& ob, const QString& sourceFolder) {
    const QString name = fromGbk(ob.Mc);
    const QString source = documentFileIn(sourceFolder, name, ob.ID, ob.NodeStyle);
    const qint32 id = frm.AllocDocumentId(name, ob.NodeStyle);
    if (id == 0) // no identifier left, and said so
        return false;
    app().CurCodeList->IncMaxId();
    ob.ID = id;
    // A name that would lead out of the document folder names no file to read or write.
    return !source.isEmpty() && isSafeDocumentName(name) &&
           copyDocumentFile(source, frm.DocumentPath(name, id, ob.NodeStyle));
}

void renewDocuments(TTxtFrm& frm, tcxlist* list, const QString& sourceFolder,
                    const QString& caption) {
    if (!list)
        return;
    for (int i = 0; i < list->Count(); ++i) {
        auto* ob = dynamic_cast<TCodeOb*>(list->at(i));
        if (!ob)
            continue;
        if (isDocument(ob) && !renewDocument(frm, *ob, sourceFolder))
            showMessage(QCoreApplication::translate("TTxtFrm", "拷贝文件出错！"), caption,
                        MsgIcon::Error);
        renewDocuments(frm, ob->ChildList.get(), sourceFolder, caption);
    }
}

} // namespace txtcopy

using namespace txtcopy;

void TTxtFrm::N_CopyClick() {
    TMyTreeNode* node = MTV->Selected();
    if (!node)
        return;
    if (node->Level() == 0) {
        showMessage(QCoreApplication::translate("TTxtFrm", "对不起!根目录不允许复制!"), caption());
        return;
    }
    std::unique_ptr<TCxOb> snapshot = CopyNodeRecord(node);
    if (!snapshot)
        return;
    app().CopyOb = std::move(snapshot);
    app().CopySourceDir = libraryDocFolder(LibraryName()).mid(app().AppPath.size());
    N_Paste->setEnabled(true);
}

void TTxtFrm::N_PasteClick() {
    TMyTreeNode* node = MTV->Selected();
    if (!node) {
        showMessage(QCoreApplication::translate("TTxtFrm", "请选择要粘贴的文件夹！!"), caption());
        return;
    }
    const Placement place = placeAt(node);
    if (!app().CopyOb || !place.valid())
        return;
    if (!fitsAt(place, *app().CopyOb))
        return;
    std::unique_ptr<TCxOb> copy = app().CopyOb->CopySelf();
    auto* ob = dynamic_cast<TCodeOb*>(copy.get());
    if (isDocument(ob)) {
        if (!renewDocument(*this, *ob, app().AppPath + app().CopySourceDir))
            showMessage(QCoreApplication::translate("TTxtFrm", "拷贝文件出错！"), caption(),
                        MsgIcon::Error);
    } else if (ob) {
        CopyPastedFiles(ob->ChildList.get());
    }
    ShowArrived(put(place, std::move(copy)));
}

void TTxtFrm::CopyPastedFiles(tcxlist* list) {
    renewDocuments(*this, list, app().AppPath + app().CopySourceDir, caption());
}

void TTxtFrm::CopyAttachedFiles(tcxlist* list) {
    renewDocuments(*this, list, app().AppPath + app().FsDocPath, caption());
}

void TTxtFrm::ShowArrived(TCxOb* record) {
    RebuildTree(record);
}
