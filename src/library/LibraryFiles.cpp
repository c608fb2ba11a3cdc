#include "LibraryFiles.h"

#include "AppState.h"
#include "DocFolder.h"
#include "Gbk.h"
#include "StoredFile.h"

namespace {

// The documents the library file names, as last loaded or saved, and whose they are.
struct SavedState {
    QString library;
    QList<DocKey> documents;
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

void remember() {
    saved().library = openLibraryName();
    saved().documents = app().CurCodeList ? DocumentsOf(*app().CurCodeList) : QList<DocKey>();
}

} // namespace

void OpenedLibrary() {
    remember();
    if (!app().CurCodeList || saved().library.isEmpty())
        return;
    const DocFolder folder(libraryDocFolder(saved().library));
    folder.restore(saved().documents);
    folder.purge(app().TrashOnDelete);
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
    folder.restore(saved().documents);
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
