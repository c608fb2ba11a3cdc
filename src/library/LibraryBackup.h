#pragma once
// The timed backup's files, without widgets: where a library's backups lie, the kept
// generations, and the document copy that skips files whose backup is already current.
//
// For library L the newest backup is "信息库定时备份/<L>bak.xxk" with the folder
// "信息库定时备份/<L>bak/". When more than one generation is kept, the newest is renamed
// aside as "<L>bak.<yyyyMMdd-HHmmss>.xxk" and "<L>bak.<yyyyMMdd-HHmmss>/" before the next
// backup is written.
#include <QDateTime>
#include <QList>
#include <QString>

#include <atomic>

namespace backup {

QString folder();                               // AppPath + "信息库定时备份/"
QString recordFile(const QString& library);     // folder() + L + "bak.xxk"
QString documentFolder(const QString& library); // folder() + L + "bak/"

struct Generation {
    QString recordFile;     // missing when a backup wrote only its documents
    QString documentFolder; // may be missing too, when the library had no documents
    QDateTime time;         // when the backup was made
    int documents = 0;      // files in its document folder
    qint64 bytes = 0;       // its record file and documents together
    bool current = false;   // the newest, under the plain name
};

// The backups of library, newest first.
QList<Generation> generations(const QString& library);

// Marks a freshly written backup record file with the time the backup was made, which the
// generation list and the renaming read back.
void stampTime(const QString& recordFile, const QDateTime& time);

// With keep > 1, renames the newest generation aside under its time; then removes the
// renamed generations beyond the newest keep - 1. False, with the reason in why, when the
// newest cannot be renamed; nothing has changed then.
bool rotate(const QString& library, int keep, QString* why);

struct CopyResult {
    int copied = 0;
    int skipped = 0; // unchanged: same size and modification time as the backup's copy
    int failed = 0;
    QString firstError; // the first file that could not be copied
    bool cancelled = false;
};

// Copies every file below source into dest (made as needed), keeping the relative paths,
// except files whose copy in dest has the same size and modification time. A copy is written
// beside its target and renamed over it, and takes the source's modification time. Files in
// dest that source no longer has stay. Symbolic links are not followed. Stops between two
// files once cancel is set.
CopyResult copyChanged(const QString& source, const QString& dest,
                       const std::atomic<bool>* cancel = nullptr);

} // namespace backup
