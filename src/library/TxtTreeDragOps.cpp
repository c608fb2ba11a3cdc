// Drag and drop on the library window's trees. A node dragged within the library tree moves
// there, records, identifiers and files unchanged; a node dragged in from the attached tree
// arrives as a copy with new identifiers and files of its own. A document dragged out to
// another program (a file manager, the desktop) arrives there as a copy of its file named
// as the document, without the identifier.
#include "TxtTreeU.h"

#include "AppState.h"
#include "Gbk.h"
#include "Prompter.h"
#include "TxtTreeCopy.h"
#include "TxtTreeOps.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QMimeData>
#include <QTemporaryDir>
#include <QVariant>

using namespace txtops;
using namespace txtcopy;

namespace {

const QString kUriList = QStringLiteral("text/uri-list");

// The folder that holds the copies handed to other programs. They read the file after the
// drop, at their own pace, so the copies stay until the program ends.
QTemporaryDir& dragOutFolder() {
    static QTemporaryDir folder;
    return folder;
}

// The data of documents dragged from a tree: besides the nodes, the documents as files for
// other programs. The copies are made only when a program asks for them, so a drag that ends
// inside the window copies nothing.
class DocumentDragData : public QMimeData {
public:
    struct Document {
        QString file; // in the library's document folder
        QString name; // the name it is handed out under
    };
    explicit DocumentDragData(std::vector<Document> documents) : documents_(std::move(documents)) {}

    QStringList formats() const override {
        QStringList result = QMimeData::formats();
        result << kUriList;
        return result;
    }
    bool hasFormat(const QString& mimeType) const override {
        return mimeType == kUriList || QMimeData::hasFormat(mimeType);
    }

protected:
    QVariant retrieveData(const QString& mimeType, QMetaType type) const override {
        if (mimeType != kUriList)
            return QMimeData::retrieveData(mimeType, type);
        const QStringList copies = handedOut();
        if (copies.isEmpty())
            return QVariant();
        QByteArray encoded;
        QList<QVariant> urls;
        for (const QString& copy : copies) {
            const QUrl url = QUrl::fromLocalFile(copy);
            encoded += url.toEncoded() + "\r\n";
            urls << url;
        }
        if (type.id() == QMetaType::QByteArray)
            return encoded;
        return QVariant(urls);
    }

private:
    QStringList handedOut() const {
        if (handed_ || !dragOutFolder().isValid())
            return copies_;
        handed_ = true;
        // A folder of its own for each document of each drag: two documents may have the
        // same name.
        static int drags = 0;
        for (const Document& doc : documents_) {
            const QString folder = dragOutFolder().filePath(QString::number(++drags));
            const QString target = folder + QDir::separator() + doc.name;
            if (QDir().mkpath(folder) && copyDocumentFile(doc.file, target))
                copies_ << target;
        }
        return copies_;
    }

    std::vector<Document> documents_;
    mutable QStringList copies_;
    mutable bool handed_ = false;
};

// The data a drag of nodes from a tree showing the library whose documents lie in folder: the
// documents among them (folders carry no files).
QMimeData* dragData(const QList<TMyTreeNode*>& nodes, const QString& folder) {
    std::vector<DocumentDragData::Document> documents;
    for (const TMyTreeNode* node : nodes) {
        const TCodeOb* ob = recordOf(node);
        if (!node || node->ID <= 0 || !isDocument(ob))
            continue;
        const QString name = fromGbk(ob->Mc);
        const QString file = documentFileIn(folder, name, ob->ID, ob->NodeStyle);
        if (!file.isEmpty())
            documents.push_back({file, name + DocumentExtension(ob->NodeStyle)});
    }
    if (documents.empty())
        return nullptr;
    return new DocumentDragData(std::move(documents));
}

bool inSubtree(const TMyTreeNode* node, const TMyTreeNode* top) {
    for (const TMyTreeNode* p = node; p; p = p->Parent())
        if (p == top)
            return true;
    return false;
}

} // namespace

void TTxtFrm::setUpDragAndDrop() {
    MTV->SetDragDataFactory([this](const QList<TMyTreeNode*>& nodes) {
        return dragData(nodes, libraryDocFolder(LibraryName()));
    });
    TvMB->SetDragDataFactory([](const QList<TMyTreeNode*>& nodes) {
        return app().FsCodeList ? dragData(nodes, app().AppPath + app().FsDocPath) : nullptr;
    });
    connect(MTV, &TMyTreeView::FilesDropped, this, [this](const QList<QUrl>& urls, QPoint pos) {
        if (!app().CurCodeList)
            return;
        UndoStack::Scope step(Undo(), UndoVerb("FilesDropped"));
        MTVFilesDrop(urls, pos);
    });
}

void TTxtFrm::MTVDragOver(QWidget* source, QPoint pos, bool* accept) {
    Q_UNUSED(source);
    Q_UNUSED(pos);
    // The library tree takes every drag; the drop decides what happens.
    *accept = true;
}

void TTxtFrm::MTVDragDrop(QWidget* source, QPoint pos) {
    if (source == TvMB)
        dropFromAttached(pos);
    else if (source == MTV)
        moveWithinTree(pos);
}

void TTxtFrm::dropFromAttached(QPoint pos) {
    TMyTreeNode* source = TvMB->Selected();
    // The pane shows the attached library's records, or nothing.
    if (!source || !app().FsCodeList || TvMB->ItemAt(0)->ChildList != app().FsCodeList.get())
        return;
    const Placement place = dropPlace(*MTV, pos);
    if (!place.valid())
        return;
    std::unique_ptr<TCxOb> copy;
    if (source->Level() == 0) {
        // The attached root brings the whole attached library as one folder named after it.
        auto folder = std::make_unique<TCodeOb>();
        folder->Mc = toGbk(source->Text());
        folder->ChildList = std::make_unique<tcxlist>();
        const TCodeList& records = *app().FsCodeList;
        folder->ChildList->reserve(records.Count());
        for (int i = 0; i < records.Count(); ++i)
            folder->ChildList->AddOb(records.at(i)->CopySelf());
        copy = std::move(folder);
    } else {
        copy = CopyNodeRecord(source);
    }
    auto* ob = dynamic_cast<TCodeOb*>(copy.get());
    if (!ob || !fitsAt(place, *ob))
        return;
    if (isDocument(ob)) {
        if (!renewOne(*this, *ob, app().AppPath + app().FsDocPath,
                      QCoreApplication::translate("TTxtFrm", "青岚提示")))
            return;
    } else if (!CopyAttachedFiles(ob->ChildList.get())) {
        return;
    }
    TCxOb* dropped = put(place, std::move(copy));
    Undo().ArrivedIn(place.owner, dropped, !place.list);
    ShowArrived(dropped);
}

void TTxtFrm::moveWithinTree(QPoint pos) {
    TMyTreeNode* source = MTV->Selected();
    if (!source)
        return;
    if (MTV->SelectedCount() > 1) {
        moveSeveral(pos);
        return;
    }
    if (source->Level() == 0) {
        showMessage(QCoreApplication::translate("TTxtFrm", "跟节点不允许操作"), caption());
        return;
    }
    TMyTreeNode* target = MTV->GetNodeAt(pos);
    if (!target || target == source)
        return;
    if (inSubtree(target, source)) {
        showMessage(QCoreApplication::translate(
                        "TTxtFrm", "目录不能拖动到自己的子目录下 !\n\n请重新选择拖动位置 !"),
                    caption());
        return;
    }
    // Everything is checked before anything changes, so a move happens whole or not at all.
    const TMyTreeNode* parent = source->Parent();
    const tcxlist* from = parent ? parent->ChildList : nullptr;
    const int index = source->Index();
    const Placement place = placeAt(target);
    if (!from || index >= from->Count() || from->at(index) != source->CodeOb || !place.valid()) {
        showMessage(QCoreApplication::translate("TTxtFrm", "拖放位置发生异常,请重新选择拖放位置"),
                    caption());
        return;
    }
    if (!fitsAt(place, *source->CodeOb))
        return;
    std::unique_ptr<TCxOb> copy = CopyNodeRecord(source);
    // Onto a document the node always moves, to stand before it. Onto a folder or the root
    // it moves unless the settings keep the original; the copy then gets identifiers and
    // files of its own, as a paste does.
    const bool moves = isDocument(recordOf(target)) || app().IsDelOrgNode == 1;
    if (moves) {
        RemoveNode(source, 1);
    } else if (auto* ob = dynamic_cast<TCodeOb*>(copy.get())) {
        const QString folder = libraryDocFolder(LibraryName());
        if (isDocument(ob) ? !renewOne(*this, *ob, folder, caption())
                           : !renewDocuments(*this, ob->ChildList.get(), folder))
            return;
    }
    TCxOb* moved = put(place, std::move(copy));
    Undo().ArrivedIn(place.owner, moved, !place.list,
                     moves ? UndoStack::Files::Stay : UndoStack::Files::Travel);
    ShowArrived(moved);
}

void TTxtFrm::RemoveNode(TMyTreeNode* node, int flag) {
    if (!node || flag != 1)
        return;
    // The record goes into the undo history; its documents' files stay where they are.
    Undo().Remove(node, UndoStack::Files::Stay);
}
