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
    std::unique_ptr<TCodeOb> whole;
    const TCxOb* record = source->CodeOb;
    if (source->Level() == 0) {
        // The attached root brings the whole attached library as one folder named after it.
        whole = std::make_unique<TCodeOb>();
        whole->Mc = toGbk(source->Text());
        whole->ChildList = std::make_unique<tcxlist>();
        const TCodeList& records = *app().FsCodeList;
        whole->ChildList->reserve(records.Count());
        for (int i = 0; i < records.Count(); ++i)
            whole->ChildList->AddOb(records.at(i)->CopySelf());
        record = whole.get();
    }
    if (!dynamic_cast<const TCodeOb*>(record))
        return;
    copyRecords({record}, app().AppPath + app().FsDocPath, place,
                QCoreApplication::translate("TTxtFrm", "青岚提示"));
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
        showMessage(rules::rootNotMoved(), caption());
        return;
    }
    TMyTreeNode* target = MTV->GetNodeAt(pos);
    if (!target || target == source)
        return;
    // Onto a document the node always moves, to stand before it. Onto a folder or the root
    // it moves unless the settings keep the original; the copy then gets identifiers and
    // files of its own, as a paste does.
    const bool keep = !isDocument(recordOf(target)) && app().IsDelOrgNode != 1;
    moveRecords({source}, target, keep, rules::intoOwnSubtree());
}
