#include "OpenLibrary.h"

#include "DocFiles.h"
#include "DocFolder.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QThread>

#include <vector>

OpenLibrary::OpenLibrary()
    : records_(std::make_unique<TCodeList>()),
      history_([this] { return static_cast<tcxlist*>(records_.get()); },
               [this] { return where_.docFolder; }),
      editor_(history_) {}

OpenLibrary::~OpenLibrary() {
    // Left without a save: as the window leaves a library it does not save.
    if (marked_ && !saveFailed_) {
        takeBack();
        DocFolder(where_.docFolder).markSessionEnded();
    }
    history_.Clear();
    // Kept where a leak check still reaches them, and let go with the process.
    static std::vector<std::unique_ptr<TCodeList>>* const untilExit =
        new std::vector<std::unique_ptr<TCodeList>>;
    untilExit->push_back(std::move(records_));
}

OpenLibrary::Opened OpenLibrary::Open(const Place& place, const QString& action,
                                      int waitUnclearMs) {
    where_ = place;
    Opened opened;
    if (!QFileInfo(where_.file).isFile()) {
        opened.failure = Opened::Failure::NoFile;
        return opened;
    }
    lock_ = TryLockLibrary(where_.file, where_.name, action);
    QElapsedTimer waited;
    waited.start();
    while (lock_.state == LibraryLockAttempt::State::Unclear && waited.elapsed() < waitUnclearMs) {
        QThread::msleep(250);
        lock_ = TryLockLibrary(where_.file, where_.name, action);
    }
    if (!lock_.usable()) {
        opened.failure = Opened::Failure::Locked;
        opened.message = lock_.message;
        return opened;
    }
    opened.loaded = LoadFromFile(*records_, where_.file, false);
    if (!opened.loaded) {
        opened.failure = Opened::Failure::Unreadable;
        lock_ = LibraryLockAttempt();
        return opened;
    }
    // As the library window opens a library: what a session that did not end cleanly left is
    // put right first.
    saved_ = StoredDocumentsOf(*records_);
    const DocFolder folder(where_.docFolder);
    leftOpen_ = folder.sessionLeftOpen();
    if (leftOpen_) {
        QStringList unnamed;
        folder.restore(Decoded(saved_), &unnamed);
        RemoveCopyLeftovers(folder.folder(), unnamed);
    }
    endHeld(true);
    return opened;
}

LibraryEditor& OpenLibrary::Editor() {
    Changing();
    return editor_;
}

void OpenLibrary::KeepOldNames(bool keep) {
    editor_.SetKeepOldNames(keep);
}

void OpenLibrary::Changing() {
    if (leftOpen_ || marked_)
        return;
    const DocFolder folder(where_.docFolder);
    // A library may have lost its document folder, or never had one: the mark needs it.
    QDir().mkpath(folder.folder());
    folder.markSessionOpen();
    marked_ = true;
}

void OpenLibrary::endHeld(bool toTrash, const QSet<QString>& keep) {
    const DocFolder folder(where_.docFolder);
    int untrashed = 0;
    folder.purge(toTrash, keep, &untrashed);
    if (untrashed > 0 && onNotice)
        onNotice(QCoreApplication::translate("OpenLibrary",
                                             "the desktop's trash cannot be used: %1 deleted "
                                             "documents' files stay in %2 (they go to the trash "
                                             "once it takes files)")
                     .arg(untrashed)
                     .arg(QDir::toNativeSeparators(folder.holdingFolder())));
}

bool OpenLibrary::Save(bool toTrash, QString* why) {
    const DocFolder folder(where_.docFolder);
    if (!SaveToFile(*records_, where_.file, 10000, false)) {
        if (why)
            *why = QCoreApplication::translate("OpenLibrary",
                                               "%1: cannot be written; nothing was changed")
                       .arg(where_.file);
        takeBack();
        saveFailed_ = true;
        return false;
    }
    for (const LibraryEditor::KeptName& kept : editor_.KeptOldNames())
        QFile::remove(where_.docFolder + kept.from);
    editor_.ForgetOldNames();
    // What earlier sessions left held is theirs: the trash was asked for it at the open.
    const QSet<QString> now = history_.HeldFiles();
    QSet<QString> earlier;
    for (const QString& file : folder.held())
        if (!now.contains(file))
            earlier.insert(file);
    endHeld(toTrash, earlier);
    untrashed_.clear();
    for (const QString& file : folder.held())
        if (now.contains(file))
            untrashed_ << file;
    history_.Clear();
    if (marked_)
        folder.markSessionEnded();
    marked_ = false;
    return true;
}

void OpenLibrary::takeBack() {
    // Every step back, records and files: deleted files come back, renamed ones take their
    // old names, and what arrived goes to the holding folder, from where it goes for good.
    while (history_.CanUndo() && history_.Undo().isEmpty()) {
    }
    const DocFolder folder(where_.docFolder);
    for (const QString& held : history_.HeldFiles())
        QFile::remove(folder.holdingFolder() + held);
    for (const LibraryEditor::KeptName& kept : editor_.KeptOldNames())
        QFile::remove(where_.docFolder + kept.to);
    editor_.ForgetOldNames();
    history_.Clear();
    // Whatever a step could not take back: the saved records get their files all the same.
    folder.restore(Decoded(saved_));
}

void OpenLibrary::LeaveUnchanged() {
    if (marked_)
        DocFolder(where_.docFolder).markSessionEnded();
    marked_ = false;
}
