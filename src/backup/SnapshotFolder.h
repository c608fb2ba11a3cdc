#pragma once
// A folder whose files a backup snapshot looks at, links and removes by name, many thousands
// at a time on the window's thread: opened once, every call made relative to it, so that the
// system does not walk the whole path again for each file.
#include <QByteArray>
#include <QList>
#include <QString>

#include <filesystem>
#include <system_error>

namespace backup {

// A plain file's size and modification time, in one look, as the file system keeps them.
struct Stamp {
    bool file = false;
    qint64 size = 0;
    qint64 time = 0;
};

class SnapshotFolder {
public:
#ifdef Q_OS_WIN
    using Name = QString;
#else
    using Name = QByteArray;
#endif
    static Name nameOf(const QString& fileName);

    SnapshotFolder() = default;
    explicit SnapshotFolder(const QString& path);
    ~SnapshotFolder();
    SnapshotFolder(const SnapshotFolder&) = delete;
    SnapshotFolder& operator=(const SnapshotFolder&) = delete;
    void open(const QString& path);

    Stamp stamp(const Name& name) const;
    static Stamp stampOf(const QString& path); // of a file anywhere
    // Links name here to the same name in target; the error, if any.
    std::error_code linkTo(const Name& name, const SnapshotFolder& target) const;
    // Removes the file name; true when it is gone.
    bool remove(const Name& name) const;
    // Removes name, a file or a folder with everything in it.
    void removeAll(const Name& name) const;
    // Every entry of the folder.
    QList<Name> names() const;

private:
#ifdef Q_OS_WIN
    std::filesystem::path path_;
#else
    QByteArray path_;
    int fd_ = -1;
#endif
};

} // namespace backup
