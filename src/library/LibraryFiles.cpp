#include "LibraryFiles.h"

#include "AppState.h"
#include "DocFiles.h"
#include "DocFolder.h"
#include "Gbk.h"
#include "StoredFile.h"

namespace {

// The documents the library file names, as last loaded or saved (names as stored, decoded
// only when the files are brought in step), and whose they are.
struct SavedState {
    QString library;
    QList<StoredDocKey> documents;
};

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

void remember(QList<StoredDocKey> documents) {
    saved().library = openLibraryName();
    saved().documents = std::move(documents);
}

void remember() {
    remember(app().CurCodeList ? StoredDocumentsOf(*app().CurCodeList) : QList<StoredDocKey>());
}

} // namespace

QStringList OpenedLibrary() {
    return OpenedLibrary(app().CurCodeList ? StoredDocumentsOf(*app().CurCodeList)
                                           : QList<StoredDocKey>());
}

QStringList OpenedLibrary(QList<StoredDocKey> documents) {
    remember(std::move(documents));
    if (!app().CurCodeList || saved().library.isEmpty())
        return {};
    const DocFolder folder(libraryDocFolder(saved().library));
    QStringList unnamed;
    // After a clean end the folder is in step with the library file: nothing to look at.
    if (folder.sessionLeftOpen()) {
        folder.restore(Decoded(saved().documents), &unnamed);
        // What copies cut short by the end left is removed; the rest no record names.
        RemoveCopyLeftovers(folder.folder(), unnamed);
        unnamed.removeIf([](const QString& f) { return IsCopyTemporary(f); });
    }
    folder.purge(app().TrashOnDelete);
    folder.markSessionOpen();
    return unnamed;
}

QList<StoredDocKey> SavedDocuments() {
    if (saved().library == openLibraryName())
        return saved().documents;
    return app().CurCodeList ? StoredDocumentsOf(*app().CurCodeList) : QList<StoredDocKey>();
}

void LeftOpenLibrary() {
    const QString name = openLibraryName();
    if (!name.isEmpty() && name == saved().library)
        DocFolder(libraryDocFolder(name)).markSessionEnded();
    // Its names go with it, not at the next open.
    saved() = {};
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
    folder.restore(Decoded(saved().documents));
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
