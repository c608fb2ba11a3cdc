#include "LibraryFiles.h"

#include "AppState.h"
#include "DocFiles.h"
#include "DocFolder.h"
#include "Gbk.h"
#include "Prompter.h"
#include "StoredFile.h"
#include "TxtTreeOps.h"

#include <QCoreApplication>
#include <QDir>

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

// Ends the held files of folder. Those the desktop's trash cannot take stay held, never
// deleted in its place; the user is told once a run where they are. At an end the system
// asked for, they all stay held, and the library's next open ends them with the user there.
void endHeld(const DocFolder& folder, const QSet<QString>& keep = {}) {
    if (app().EndingOnRequest)
        return;
    int untrashed = 0;
    folder.purge(app().TrashOnDelete, keep, &untrashed);
    static bool told = false;
    if (untrashed == 0 || told)
        return;
    told = true;
    showMessage(QCoreApplication::translate(
                    "LibraryFiles",
                    "系统回收站无法使用，%1 个已删除文档的文件没有移入回收站，仍保留在 %2 中。"
                    "若要彻底删除它们，请在设置中取消“删除时移入回收站”。")
                    .arg(untrashed)
                    .arg(QDir::toNativeSeparators(folder.holdingFolder())),
                txtops::caption(), MsgIcon::Warning);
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
    endHeld(folder);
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
    endHeld(DocFolder(libraryDocFolder(name)), keptHeldFiles());
    return true;
}

void LeftOpenLibraryUnsaved() {
    const QString name = openLibraryName();
    if (!app().CurCodeList || name.isEmpty() || name != saved().library)
        return;
    const DocFolder folder(libraryDocFolder(name));
    folder.restore(Decoded(saved().documents));
    endHeld(folder, keptHeldFiles());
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
        endHeld(DocFolder(libraryDocFolder(name)), keptHeldFiles());
}
