#include "LibraryFiles.h"

#include "AppState.h"
#include "DocFiles.h"
#include "DocFolder.h"
#include "Gbk.h"
#include "StoredFile.h"

namespace {

// A document as the records keep it: its name still in their encoding, shared with them, so
// that remembering a library of many thousands at open and at every save costs next to
// nothing; names are decoded only when the files are brought in step.
struct SavedDocument {
    QByteArray mc;
    qint32 id = 0;
    TDocType kind = TDocType::DtDoc;
};

// The documents the library file names, as last loaded or saved, and whose they are.
struct SavedState {
    QString library;
    QList<SavedDocument> documents;
    QList<DocKey> keys() const {
        QList<DocKey> out;
        out.reserve(documents.size());
        for (const SavedDocument& d : documents)
            out.append({fromGbk(d.mc), d.id, d.kind});
        return out;
    }
};

void collect(const tcxlist& list, QList<SavedDocument>& out) {
    for (int i = 0; i < list.Count(); ++i) {
        const auto* ob = dynamic_cast<const TCodeOb*>(list.at(i));
        if (!ob)
            continue;
        if (ob->NodeStyle != TDocType::DtFolder)
            out.append({ob->Mc, ob->ID, ob->NodeStyle});
        if (ob->ChildList)
            collect(*ob->ChildList, out);
    }
}

SavedState& saved() {
    static SavedState state;
    return state;
}

std::function<QSet<QString>()>& keptHeld() {
    static std::function<QSet<QString>()> kept;
    return kept;
}

QSet<QString> keptHeldFiles() {
    return keptHeld() ? keptHeld()() : QSet<QString>();
}

QString openLibraryName() {
    return app().CurGcOb ? fromGbk(app().CurGcOb->Mc) : QString();
}

void remember() {
    saved().library = openLibraryName();
    saved().documents.clear();
    if (app().CurCodeList)
        collect(*app().CurCodeList, saved().documents);
}

} // namespace

QStringList OpenedLibrary() {
    remember();
    if (!app().CurCodeList || saved().library.isEmpty())
        return {};
    const DocFolder folder(libraryDocFolder(saved().library));
    QStringList unnamed;
    // After a clean end the folder is in step with the library file: nothing to look at.
    if (folder.sessionLeftOpen()) {
        folder.restore(saved().keys(), &unnamed);
        // What copies cut short by the end left is removed; the rest no record names.
        RemoveCopyLeftovers(folder.folder(), unnamed);
        unnamed.removeIf([](const QString& f) { return IsCopyTemporary(f); });
    }
    folder.purge(app().TrashOnDelete);
    folder.markSessionOpen();
    return unnamed;
}

void LeftOpenLibrary() {
    const QString name = openLibraryName();
    if (!name.isEmpty() && name == saved().library)
        DocFolder(libraryDocFolder(name)).markSessionEnded();
}

bool WriteOpenLibrary(bool showProgress) {
    if (!app().CurCodeList || !app().CurGcOb)
        return false;
    const QString name = openLibraryName();
    if (!SaveToFile(*app().CurCodeList, libraryFile(name), 10000, showProgress))
        return false;
    remember();
    DocFolder(libraryDocFolder(name)).purge(app().TrashOnDelete, keptHeldFiles());
    return true;
}

void LeftOpenLibraryUnsaved() {
    const QString name = openLibraryName();
    if (!app().CurCodeList || name.isEmpty() || name != saved().library)
        return;
    const DocFolder folder(libraryDocFolder(name));
    folder.restore(saved().keys());
    folder.purge(app().TrashOnDelete, keptHeldFiles());
}

bool HoldDocumentFile(const QString& fileName) {
    const QString name = openLibraryName();
    return !name.isEmpty() && DocFolder(libraryDocFolder(name)).hold(fileName);
}

void KeepHeldFiles(std::function<QSet<QString>()> kept) {
    keptHeld() = std::move(kept);
}

void EndHeldFiles() {
    const QString name = openLibraryName();
    if (!name.isEmpty())
        DocFolder(libraryDocFolder(name)).purge(app().TrashOnDelete, keptHeldFiles());
}
