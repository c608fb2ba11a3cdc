#pragma once
// A library opened to be changed and saved, as the library window opens one: locked (refused
// with the window's message when another copy holds it), loaded, and, when the last session
// with it did not end cleanly, its document folder brought in step with the saved records
// (held files come back, what a killed copy left half written goes). Its changes are the
// engine's (Editor()), recorded in its History().
//
// Document files change at once while the records reach the library file only at Save(): a
// deleted document's file waits in the holding folder until the save has written the records,
// and, with KeepOldNames, a renamed document keeps its old file name too until then. So a
// process killed at any moment leaves every saved record with its file.
//
// A session that changes the document folder marks itself open first (Changing(); Editor()
// does so), as the window does, and takes the mark away once the records are saved: one that
// is killed or cannot save leaves it, so that the next open looks for the copies no record
// names. A mark an earlier session left stays for the window, which alone can ask what to do
// with such files.
//
// Closed without a save, a session takes back every change it made, records and files, and
// its mark; after a save that failed the mark stays, as after a kill.
//
// The records are not released record by record when the library is closed: a process that
// ends with the change (juanxia-cli) would take longer to free 100,000 records than to save.
#include "DataStruc.h"
#include "DocFolder.h"
#include "EditHistory.h"
#include "LibraryEditor.h"
#include "LockFiles.h"
#include "StoredFile.h"

#include <QList>
#include <QSet>
#include <QString>
#include <QStringList>
#include <functional>
#include <memory>

class OpenLibrary {
public:
    // Where a library lies.
    struct Place {
        QString file;      // its library file
        QString name;      // its name, as the lock names it
        QString docFolder; // its document folder, ending in '/'
    };

    // What became of Open.
    struct Opened {
        enum class Failure { None, NoFile, Locked, Unreadable };
        Failure failure = Failure::None;
        QString message;   // Locked: the lock's message (naming the holder)
        LoadResult loaded; // Unreadable: what the load said
        bool ok() const { return failure == Failure::None; }
    };

    OpenLibrary();
    ~OpenLibrary();
    OpenLibrary(const OpenLibrary&) = delete;
    OpenLibrary& operator=(const OpenLibrary&) = delete;

    // Locks place for action ("修改", "删除", "更名": what the holder's lock refuses), then
    // loads it and puts right what a session that did not end cleanly left. A lock file that
    // names no holder may be one a process killed while making it left: it is asked for again
    // for up to waitUnclearMs, until it is old enough to be provably left over.
    Opened Open(const Place& place, const QString& action, int waitUnclearMs = 12000);

    const Place& Where() const { return where_; }
    TCodeList& Records() { return *records_; }
    EditHistory& History() { return history_; }
    // The engine's changes on the records; the session is marked open first, as any change
    // may touch the document folder.
    LibraryEditor& Editor();

    // A renamed document's file under its new name only (the default), or under both names
    // until the save, the old one going with it (a hard link where the file system has them,
    // else a copy): for a process that saves after every change and may be killed before.
    void KeepOldNames(bool keep);

    // Marks the session open, before anything in the document folder changes.
    void Changing();
    // Writes the records atomically, then ends the files this session held (the history's
    // HeldFiles(): to the desktop's trash when toTrash, else for good) and the old names
    // KeepOldNames kept; files earlier sessions left held stay as they are. The history is
    // cleared: the files its steps would bring back are gone. When the records cannot be
    // written (why says so), every change is taken back, records and files, and the library
    // stays as it was.
    bool Save(bool toTrash, QString* why = nullptr);
    // The files this session held that the save's trash could not take, by their names in the
    // holding folder: they stay held, and onNotice said so.
    const QStringList& Untrashed() const { return untrashed_; }
    // Takes this session's mark away when it changed the document folder in no way after all.
    void LeaveUnchanged();

    // Told what the user should know that is no failure (the trash takes no files).
    std::function<void(const QString&)> onNotice;

private:
    void endHeld(bool toTrash, const QSet<QString>& keep = {});
    void takeBack();

    std::unique_ptr<TCodeList> records_;
    EditHistory history_;
    LibraryEditor editor_;
    Place where_;
    LibraryLockAttempt lock_;
    QList<StoredDocKey> saved_; // the documents as loaded, names decoded only when needed
    bool leftOpen_ = false;     // an earlier session left its mark
    bool marked_ = false;       // this session marked itself open
    bool saveFailed_ = false;   // a save failed: the mark stays for the next open
    QStringList untrashed_;
};
