#pragma once
// Keeps a library's document folder in step with its library file.
//
// Document files change at once while the records reach the library file only when the
// library is saved. So that the saved records never name a file that is gone:
//   - a deleted document's file is not removed but moved to the holding folder
//     "<document folder>/.待删除/";
//   - after a save, the held files are gone for good: moved to the desktop's trash (where
//     wanted and available; from the document folder, so that the trash can put a file back
//     there) or removed;
//   - when a library is left without saving, and when it is opened (after a crash), every
//     document the saved records name gets its file back: from the holding folder, or from
//     the one file that carries its identifier and extension but is named by no saved record
//     (left by a rename that was never saved).
#include "DataStruc.h"

#include <QList>
#include <QSet>
#include <QString>
#include <functional>
#include <optional>

// A document as the library file names it.
struct DocKey {
    QString name;
    qint32 id = 0;
    TDocType kind = TDocType::DtDoc;
    bool operator==(const DocKey&) const = default;
};

// "<name>_<id>" and the extension of its kind.
QString DocumentFileName(const DocKey& doc);
// Every document in records, at any depth.
QList<DocKey> DocumentsOf(const tcxlist& records);

// A document with its name as the records store it, shared with them: listing many thousands
// costs next to nothing, and names are decoded only where they are needed.
struct StoredDocKey {
    QByteArray mc;
    qint32 id = 0;
    TDocType kind = TDocType::DtDoc;
    DocKey decoded() const;
};
Q_DECLARE_TYPEINFO(StoredDocKey, Q_RELOCATABLE_TYPE);
// Every document in records, at any depth, names as stored.
QList<StoredDocKey> StoredDocumentsOf(const tcxlist& records);
QList<DocKey> Decoded(const QList<StoredDocKey>& documents);

struct RestoreResult {
    int restored = 0; // brought back from the holding folder
    int relinked = 0; // an unnamed file with the document's identifier and extension renamed back
    int missing = 0;  // named by a record, and no file to give it
};

class DocFolder {
public:
    // folder: the library's document folder, with or without a trailing separator.
    explicit DocFolder(const QString& folder);

    QString folder() const { return folder_; } // ends in '/'
    QString holdingFolder() const;             // ends in '/'
    static QString holdingName();              // ".待删除"

    // Moves the document file fileName (a plain name in the folder) to the holding folder.
    // True when the file is no longer in the document folder afterwards (a file that was
    // not there counts as done); false for a folder in the file's place.
    bool hold(const QString& fileName) const;
    // hold, telling where the file went: its name in the holding folder (a file of the same
    // name held earlier keeps its place, this one is numbered after it); an empty name when
    // there was no file to move; nullopt when it could not be moved.
    std::optional<QString> holdAs(const QString& fileName) const;
    // Moves the held file heldName back into the folder as fileName. Never replaces a file:
    // false when fileName is there already or the move fails.
    bool unhold(const QString& heldName, const QString& fileName) const;
    // Where the file of doc is now: under its own name, in the holding folder, or else the one
    // file in the folder that carries its identifier and kind (after a rename). Empty when
    // there is none.
    QString locate(const DocKey& doc) const;
    // The first two places of locate, without the listing of the folder: the plain file
    // fileName in the folder, or else in the holding folder. Empty when neither has it.
    QString locateByName(const QString& fileName) const;
    // Gives every document of saved its file back where it is missing, from one listing of
    // the folder (and of the holding folder when anything is missing). unnamed, when given,
    // receives the files left in the folder that no document of saved names, sorted.
    RestoreResult restore(const QList<DocKey>& saved, QStringList* unnamed = nullptr) const;

    // The mark of a session that changes the folder: an empty folder in the document folder,
    // made when the library is opened and removed when it is left cleanly (saved, or its
    // saved files given back). Found at the next open, it says that the last session ended
    // without either (a crash, a kill), so that the folder must be brought in step with the
    // library file again. Being no file, it is no document to any listing of documents.
    static QString sessionMarkerName(); // ".会话未结束"
    bool sessionLeftOpen() const;
    void markSessionOpen() const;
    void markSessionEnded() const;
    // Ends the held files but those named in keep: to the desktop's trash when toTrash,
    // removed otherwise. Returns how many were ended; what cannot be ended stays held. A file
    // the trash cannot take (there is none, it refuses the file, or it deletes it for good
    // instead) is never lost: it stays held, and untrashed (when given) receives how many
    // did, for the caller to say.
    int purge(bool toTrash, const QSet<QString>& keep = {}, int* untrashed = nullptr) const;
    // Whether the desktop's trash can take files: on Linux a trash folder in the user's data
    // folder that is there or can be made (without one, files would go to a "files" folder
    // below the current folder).
    static bool trashUsable();
    // What purge hands a file to: moves the file at path to the trash and gives the place it
    // took there (none when the file was deleted instead). QFile::moveToTrash unless set.
    using Trash = std::function<bool(const QString& path, QString* inTrash)>;
    void setTrash(Trash trash);
    // What every folder without a trash of its own hands files to, for the whole process
    // (empty: QFile::moveToTrash). Tests on Windows give theirs a bin folder of their own:
    // the Recycle Bin is the user's, and Wine's deletes the files it is given.
    static void setDefaultTrash(Trash trash);
    // The file names in the holding folder.
    QStringList held() const;

private:
    QString folder_;
    Trash trash_;
};
