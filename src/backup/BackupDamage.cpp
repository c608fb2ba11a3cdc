/*
 * Records and reads the damage a verification found, as a note file inside each generation folder,
 * and keeps the time of the last verification in a stamp file. recordVerification writes the
 * verified generation's note through writeNote, then walks the library's other generation folders
 * and adds each damaged name whose file is the same file on the disk there. notedDamage parses a
 * note back, refusing links, notes over the size cap and any text that lacks the head and end
 * lines. lastVerified and setLastVerified read and write the stamp as one ISO time line.
 */
#include "BackupDamage.h"

#include "FileReplace.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSet>

#include <filesystem>
#include <system_error>

namespace backup {

namespace {

const QString kNoteName = QStringLiteral("校验损坏.txt");
const QByteArray kNoteHead = "juanxia damage 1";
const QString kWorking = QStringLiteral(".~part");
const QString kGoing = QStringLiteral(".~old");
// Cap on a note that is read back: 64 << 20 bytes, 64 MiB.
constexpr qint64 kMaxNote = qint64(64) << 20;

std::filesystem::path pathOf(const QString& path) {
#ifdef Q_OS_WIN
    return std::filesystem::path(path.toStdWString());
#else
    return std::filesystem::path(QFile::encodeName(path).toStdString());
#endif
}

// Whether two paths name one file on the disk (hard links of each other).
bool sameFile(const QString& a, const QString& b) {
    std::error_code e;
    // An error, such as a missing file, counts as not the same file.
    return std::filesystem::equivalent(pathOf(a), pathOf(b), e) && !e;
}

// One name a line: control characters and '%' as %XX.
QByteArray noteText(const QStringList& names) {
    QByteArray text = kNoteHead + '\n';
    for (const QString& name : names) {
        for (const char c : name.toUtf8()) {
            const auto u = static_cast<unsigned char>(c);
            // Escaping keeps each name on its own line: a name "a%b" is written as "a%25b", and a
            // tab as "%09".
            if (u < 0x20 || u == 0x7f || c == '%')
                text.append('%').append(QByteArray::number(u, 16).rightJustified(2, '0'));
            else
                text.append(c);
        }
        text.append('\n');
    }
    return text + "end\n";
}

// A real folder, not a link to one: a note is written only there.
bool realFolder(const QString& folder) {
    const QFileInfo info(QDir::cleanPath(folder));
    return info.isDir() && !info.isSymLink();
}

bool writeNote(const QString& generationFolder, const QStringList& names) {
    if (!realFolder(generationFolder))
        return false;
    const QString note = damageNoteIn(generationFolder);
    // An empty list takes the note away; with no note there, it succeeds at once.
    if (names.isEmpty())
        return !QFileInfo::exists(note) || QFile::remove(note);
    return WriteFileAtomically(note, noteText(names));
}

QString stampFile(const Place& place) {
    return place.dataFolder + QStringLiteral(".juanxia-backup-") + place.library +
           QStringLiteral(".verified");
}

} // namespace

QString damageNoteIn(const QString& generationFolder) {
    return QDir(generationFolder).filePath(kNoteName);
}

QStringList notedDamage(const QString& generationFolder) {
    QFile f(damageNoteIn(generationFolder));
    if (QFileInfo(f.fileName()).isSymLink() || !f.open(QIODevice::ReadOnly) || f.size() > kMaxNote)
        return {};
    const QList<QByteArray> lines = f.readAll().split('\n');
    // Head, names, "end" and the empty piece after the last line end; anything else is no note.
    if (lines.size() < 3 || lines.first() != kNoteHead || lines[lines.size() - 2] != "end" ||
        !lines.last().isEmpty())
        return {};
    QStringList names;
    for (qsizetype i = 1; i + 2 < lines.size(); ++i)
        if (!lines[i].isEmpty())
            names << QString::fromUtf8(QByteArray::fromPercentEncoding(lines[i]));
    return names;
}

bool recordVerification(const Place& place, const Generation& g, const Verification& v) {
    // A cancelled verification, or a legacy generation, leaves the notes as they are and counts as
    // success.
    if (v.cancelled || g.legacy)
        return true;
    QStringList damaged;
    for (const Damage& d : v.damaged)
        if (d.why != Damage::Why::Extra)
            damaged << d.fileName;
    bool ok = writeNote(g.folder, damaged);
    if (damaged.isEmpty())
        return ok;
    // The other generations of the library that hold one of these files: the same rotted
    // bytes, whatever their lists say.
    const QString own = QDir::cleanPath(g.folder);
    const QString prefix = place.library + QStringLiteral("bak.");
    const QStringList names =
        QDir(place.backupFolder).entryList(QDir::Dirs | QDir::Hidden | QDir::NoDotAndDotDot);
    for (const QString& name : names) {
        const QString folder = place.backupFolder + name;
        // Working and going folders, g itself and any folder reached through a link are left
        // alone.
        if (!name.startsWith(prefix) || name.endsWith(kWorking) || name.endsWith(kGoing) ||
            QDir::cleanPath(folder) == own || !realFolder(folder))
            continue;
        const QString documents = documentFolderIn(folder, place.library);
        QStringList noted = notedDamage(folder);
        const qsizetype before = noted.size();
        for (const QString& file : damaged)
            if (!noted.contains(file) && sameFile(g.documentFolder + file, documents + file))
                noted << file;
        // A note is rewritten only when it gained a name. writeNote runs before the && so a
        // failure earlier still lets every folder be tried.
        if (noted.size() != before)
            ok = writeNote(folder, noted) && ok;
    }
    return ok;
}

QDateTime lastVerified(const Place& place) {
    QFile f(stampFile(place));
    if (QFileInfo(f.fileName()).isSymLink() || !f.open(QIODevice::ReadOnly))
        return {};
    // At most 64 bytes are read; a missing, linked or unparsable stamp gives an invalid time, read
    // as never verified.
    return QDateTime::fromString(QString::fromLatin1(f.read(64)).trimmed(), Qt::ISODateWithMs);
}

bool setLastVerified(const Place& place, const QDateTime& time) {
    return WriteFileAtomically(stampFile(place),
                               time.toString(Qt::ISODateWithMs).toLatin1() + '\n');
}

} // namespace backup
