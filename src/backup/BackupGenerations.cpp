#include "BackupGenerations.h"

#include "BackupDamage.h"
#include "BackupFolder.h"
#include "DocFiles.h"
#include "DocFolder.h"
#include "FileDigest.h"
#include "FileUtils.h"
#include "StoredFile.h"

#include <QCoreApplication>
#include <QCryptographicHash>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QSaveFile>
#include <QSet>
#include <QSysInfo>

#include <algorithm>
#include <charconv>
#include <filesystem>
#include <system_error>

namespace backup {

namespace {

const QString kStampFormat = QStringLiteral("yyyyMMdd-HHmmss");
#ifdef Q_OS_WIN
constexpr Qt::CaseSensitivity kPathCase = Qt::CaseInsensitive;
#else
constexpr Qt::CaseSensitivity kPathCase = Qt::CaseSensitive;
#endif
const QString kWorking = QStringLiteral(".~part");
// A pruned backup is renamed to this first, so that a kill during its removal leaves no
// backup with half its files that still looks complete.
const QString kGoing = QStringLiteral(".~old");
// The newest backup that fell out of the kept ones is kept aside under this suffix, never
// listed, and becomes the next backup's working folder: its documents that did not change
// stay where they are instead of being linked or copied again.
const QString kSpare = QStringLiteral(".~spare");
const QString kManifestName = QStringLiteral("备份清单.txt");
const QByteArray kManifestHead = "juanxia backup 2";
// The list of earlier versions: its documents have no digest.
const QByteArray kManifestHeadWithoutDigests = "juanxia backup 1";
// A document line's digest where there is none.
const QByteArray kNoDigest = "-";
// The list of a library of a million documents is some tens of megabytes.
constexpr qint64 kMaxManifest = qint64(256) << 20;

// A document name may hold any character but '/'; in the list, control characters and '%'
// are written as %XX so that one name is one line.
void appendName(QByteArray& out, const QString& name) {
    const QByteArray utf8 = name.toUtf8();
    if (std::none_of(utf8.begin(), utf8.end(), [](char c) {
            const auto u = static_cast<unsigned char>(c);
            return u < 0x20 || u == 0x7f || c == '%';
        })) {
        out.append(utf8);
        return;
    }
    for (const char c : utf8) {
        const auto u = static_cast<unsigned char>(c);
        if (u < 0x20 || u == 0x7f || c == '%')
            out.append('%').append(QByteArray::number(u, 16).rightJustified(2, '0'));
        else
            out.append(c);
    }
}

QString decodeName(QByteArrayView line) {
    if (!line.contains('%'))
        return QString::fromUtf8(line);
    return QString::fromUtf8(QByteArray::fromPercentEncoding(line.toByteArray()));
}

// A backup folder of library: its time and number, the data folder it was made from, whether
// it is a working one (being written or being removed), and whether it is the spare.
struct Entry {
    QString name;
    QString stamp;  // "yyyyMMdd-HHmmss", local time
    int repeat = 0; // n of "_n" (a backup of an earlier version made in the same second)
    qint64 seq = 0; // the backup's number; 0 for one of an earlier version
    QString origin; // the data folder's short name (originOf); empty in an earlier version's
    bool working = false;
    bool spare = false;
};

// Newer first: by number, and the unnumbered ones of earlier versions after all numbered ones,
// by their time and then "_2" before the plain stamp it repeats.
bool newerThan(const Entry& a, const Entry& b) {
    if (a.seq != b.seq)
        return a.seq > b.seq;
    if (a.stamp != b.stamp)
        return a.stamp > b.stamp;
    if (a.repeat != b.repeat)
        return a.repeat > b.repeat;
    return a.origin > b.origin;
}

// Every entry of place's backup folder named like a backup of its library, sorted newest
// first. Only real folders are backups; what else bears such a name (a link, a file) goes to
// strangers when given, and is never touched.
QList<Entry> scan(const Place& place, QStringList* strangers = nullptr) {
    const QString& library = place.library;
    static const QString suffixes = QRegularExpression::escape(kWorking) + QLatin1Char('|') +
                                    QRegularExpression::escape(kGoing) + QLatin1Char('|') +
                                    QRegularExpression::escape(kSpare);
    const QRegularExpression pattern(
        QLatin1Char('^') + QRegularExpression::escape(library + QStringLiteral("bak.")) +
        QStringLiteral("(\\d{8}-\\d{6})(?:_(\\d{1,9}))?(?:\\.(\\d{1,18}))?(?:@([0-9a-f]{8}))?(") +
        suffixes + QStringLiteral(")?$"));
    QList<Entry> found;
    const QFileInfoList all =
        QDir(place.backupFolder)
            .entryInfoList(QDir::AllEntries | QDir::System | QDir::Hidden | QDir::NoDotAndDotDot);
    for (const QFileInfo& info : all) {
        const QString name = info.fileName();
        const QRegularExpressionMatch m = pattern.match(name);
        if (!m.hasMatch())
            continue;
        if (!isRealFolder(info.filePath())) {
            if (strangers)
                strangers->append(name);
            continue;
        }
        Entry e;
        e.name = name;
        e.stamp = m.captured(1);
        e.repeat = m.captured(2).toInt();
        e.seq = m.captured(3).toLongLong();
        e.origin = m.captured(4);
        e.spare = m.captured(5) == kSpare;
        e.working = m.capturedLength(5) > 0 && !e.spare;
        found.append(e);
    }
    std::sort(found.begin(), found.end(), newerThan);
    return found;
}

QList<Entry> entries(const Place& place) {
    return scan(place);
}

// Whether the backups in place's backup folder are all of place's data folder: those in a
// folder inside it are, whatever their names say (the data folder may have been moved since
// they were made, and no other data folder backs up into it).
bool insideDataFolder(const Place& place) {
    if (place.dataFolder.isEmpty())
        return false;
    const QString data = QDir::cleanPath(place.dataFolder) + QLatin1Char('/');
    return QDir::cleanPath(place.backupFolder).startsWith(data, kPathCase);
}

// The backups of entries that place's data folder made: those it may take as its spare,
// remove when unfinished and prune. A backup without the name of its data folder (one of an
// earlier version) outside the data folder may be another data folder's: it is listed and
// restored, never removed.
QList<Entry> ownEntries(const Place& place, const QList<Entry>& all) {
    if (insideDataFolder(place))
        return all;
    const QString origin = originOf(place);
    QList<Entry> own;
    for (const Entry& e : all)
        if (e.origin == origin)
            own.append(e);
    return own;
}

// Removes a backup folder with everything in it. One call per entry: a backup of a large
// library holds many thousands of files, removed at every backup once it falls out of the
// kept ones.
void removeTree(const QString& path) {
    std::error_code e;
#ifdef Q_OS_WIN
    std::filesystem::remove_all(std::filesystem::path(path.toStdWString()), e);
#else
    std::filesystem::remove_all(std::filesystem::path(QFile::encodeName(path).toStdString()), e);
#endif
}

// Whether a backup folder looks complete, cheaply: its list ends whole and names the size of
// the record file beside it. The list's digest is checked where a backup is read.
bool looksComplete(const QString& generationFolder, const QString& library) {
    QFile f;
    if (!openPlainFile(QDir(generationFolder).filePath(kManifestName), f) ||
        f.size() > kMaxManifest || f.size() < 8)
        return false;
    const QByteArray head = f.read(4096);
    if (!f.seek(f.size() - 5) || f.read(5) != "\nend\n")
        return false;
    const QList<QByteArray> lines = head.split('\n');
    if (lines.size() < 3 ||
        (lines[0] != kManifestHead && lines[0] != kManifestHeadWithoutDigests) ||
        !lines[2].startsWith("records "))
        return false;
    const QList<QByteArray> parts = lines[2].split(' ');
    return parts.size() == 3 &&
           parts[1].toLongLong() == plainFileSize(recordFileIn(generationFolder, library));
}

qint64 bytesBelow(const QString& path) {
    qint64 bytes = 0;
    QDirIterator it(path, QDir::Files | QDir::Hidden | QDir::System | QDir::NoSymLinks,
                    QDirIterator::Subdirectories);
    while (it.hasNext()) {
        it.next();
        bytes += it.fileInfo().size();
    }
    return bytes;
}

// A number of the list: decimal digits, with a minus sign where it is negative.
bool readNumber(QByteArrayView text, qint64* n) {
    const char* end = text.data() + text.size();
    const auto [stop, error] = std::from_chars(text.data(), end, *n);
    return error == std::errc() && stop == end;
}

// Read line by line in place: a list names every document, and a copy of each line and of its
// parts cost more than the rest of a backup of an unchanged library.
bool parseManifest(QByteArrayView text, Manifest* m) {
    if (!text.endsWith("\nend\n"))
        return false;
    const qsizetype end = text.size() - 4; // where the line "end" begins
    const qsizetype headEnd = text.indexOf('\n');
    const QByteArrayView head = text.first(headEnd);
    const bool digests = head == kManifestHead;
    if (!digests && head != kManifestHeadWithoutDigests)
        return false;
    // About one line in a hundred bytes: a list is not counted through before it is read.
    m->documents.reserve(text.size() / 100);
    bool timeSeen = false, recordsSeen = false;
    for (qsizetype at = headEnd + 1; at < end;) {
        const qsizetype next = text.indexOf('\n', at);
        const QByteArrayView line = text.sliced(at, next - at);
        at = next + 1;
        const qsizetype space = line.indexOf(' ');
        if (space < 0)
            return false;
        const QByteArrayView key = line.first(space), value = line.sliced(space + 1);
        if (key == "time") {
            m->time = QDateTime::fromString(QString::fromLatin1(value), Qt::ISODateWithMs);
            timeSeen = m->time.isValid();
        } else if (key == "records") {
            const qsizetype split = value.indexOf(' ');
            const bool ok = split >= 0 && value.indexOf(' ', split + 1) < 0 &&
                            readNumber(value.first(split), &m->recordsSize);
            if (ok)
                m->recordsHash = value.sliced(split + 1).toByteArray();
            recordsSeen = ok;
        } else if (key == "doc") {
            // "doc <size> <time> <digest> <name>" ("doc <size> <time> <name>" in an earlier
            // version's list)
            const qsizetype a = value.indexOf(' '), b = a < 0 ? -1 : value.indexOf(' ', a + 1);
            const qsizetype c = b < 0 || !digests ? b : value.indexOf(' ', b + 1);
            DocumentStamp d;
            bool sizeOk = false, timeOk = false, digestOk = !digests;
            if (c > 0) {
                sizeOk = readNumber(value.first(a), &d.size);
                timeOk = readNumber(value.sliced(a + 1, b - a - 1), &d.time);
                if (digests) {
                    const QByteArrayView digest = value.sliced(b + 1, c - b - 1);
                    digestOk = digest == kNoDigest || isDigest(digest);
                    if (digest != kNoDigest)
                        d.hash = digest.toByteArray();
                }
                d.fileName = decodeName(value.sliced(c + 1));
            }
            if (!sizeOk || !timeOk || !digestOk || d.size < 0 || d.fileName.isEmpty() ||
                !IsPlainFileName(d.fileName))
                return false;
            m->documents.append(std::move(d));
        } else if (key == "missing") {
            DocumentStamp d;
            d.fileName = decodeName(value);
            if (d.fileName.isEmpty() || !IsPlainFileName(d.fileName))
                return false;
            m->documents.append(std::move(d));
        } else {
            return false;
        }
    }
    return timeSeen && recordsSeen;
}

} // namespace

int Manifest::missing() const {
    return int(std::count_if(documents.begin(), documents.end(),
                             [](const DocumentStamp& d) { return d.missing(); }));
}

QString recordFileIn(const QString& generationFolder, const QString& library) {
    return QDir(generationFolder).filePath(library + QStringLiteral("bak.xxk"));
}

QString documentFolderIn(const QString& generationFolder, const QString& library) {
    return QDir(generationFolder).filePath(library + QStringLiteral("bak")) + QLatin1Char('/');
}

bool digestOf(const QString& file, QByteArray* hash, qint64* size) {
    QFile f;
    if (!openPlainFile(file, f))
        return false;
    QCryptographicHash digest(QCryptographicHash::Sha256);
    if (!digest.addData(&f) || f.error() != QFileDevice::NoError)
        return false;
    *hash = digest.result().toHex();
    *size = f.size();
    return true;
}

bool readList(const QString& folder, Manifest* manifest) {
    QFile f;
    if (!openPlainFile(QDir(folder).filePath(kManifestName), f) || f.size() > kMaxManifest)
        return false;
    Manifest m;
    if (!parseManifest(f.readAll(), &m))
        return false;
    *manifest = std::move(m);
    return true;
}

bool readManifest(const QString& generationFolder, const QString& library, Manifest* manifest) {
    Manifest m;
    if (!readList(generationFolder, &m))
        return false;
    QByteArray hash;
    qint64 size = 0;
    if (!digestOf(recordFileIn(generationFolder, library), &hash, &size) || size != m.recordsSize ||
        hash != m.recordsHash)
        return false;
    *manifest = std::move(m);
    return true;
}

namespace {

QString legacyRecordFile(const Place& place) {
    return place.backupFolder + place.library + QStringLiteral("bak.xxk");
}

// The backup of the original layout, listed from its records: every document they name, with
// the size of its file in the backup's document folder (missing when there is none).
bool legacyGeneration(const Place& place, bool measure, Generation* g) {
    const QString records = legacyRecordFile(place);
    const QFileInfo info(records);
    if (!info.isFile() || info.isSymLink())
        return false;
    TCodeList list;
    if (CheckStoredFile(records, &list).status != LoadStatus::Loaded)
        return false;
    g->legacy = true;
    g->folder = place.backupFolder;
    g->recordFile = records;
    g->documentFolder = place.backupFolder + place.library + QStringLiteral("bak/");
    g->manifest.time = info.lastModified();
    g->manifest.recordsSize = info.size();
    g->bytes = info.size();
    const QFileInfo documents(QDir::cleanPath(g->documentFolder));
    const bool folderThere = documents.isDir() && !documents.isSymLink();
    QSet<QString> seen;
    for (const DocKey& key : DocumentsOf(list)) {
        DocumentStamp d;
        d.fileName = DocumentFileName(key);
        if (seen.contains(d.fileName) || !IsPlainFileName(d.fileName))
            continue;
        seen.insert(d.fileName);
        const QFileInfo file(g->documentFolder + d.fileName);
        if (folderThere && file.isFile() && !file.isSymLink()) {
            d.size = file.size();
            d.time = file.lastModified().toMSecsSinceEpoch();
            if (measure)
                g->bytes += d.size;
        }
        g->manifest.documents.append(d);
    }
    return true;
}

// Whether the document folder of a backup folder is a folder of its own, not a link.
bool realDocumentFolder(const QString& generationFolder, const QString& library) {
    return isRealFolder(generationFolder, library + QStringLiteral("bak"));
}

QList<Generation> complete(const Place& place, bool measure, int most, bool withLegacy,
                           bool ownOnly = false) {
    const QString& library = place.library;
    QList<Generation> list;
    const QList<Entry> all = entries(place);
    for (const Entry& e : ownOnly ? ownEntries(place, all) : all) {
        if (e.working || e.spare)
            continue;
        Generation g;
        g.folder = place.backupFolder + e.name + QLatin1Char('/');
        if (!readManifest(g.folder, library, &g.manifest) || !realDocumentFolder(g.folder, library))
            continue;
        g.recordFile = recordFileIn(g.folder, library);
        g.documentFolder = documentFolderIn(g.folder, library);
        if (measure)
            g.bytes = QFileInfo(g.recordFile).size() + bytesBelow(g.documentFolder);
        list.append(std::move(g));
        if (list.size() == most)
            return list;
    }
    Generation legacy;
    if (withLegacy && legacyGeneration(place, measure, &legacy))
        list.append(std::move(legacy));
    return list;
}

} // namespace

QString generationId(const Generation& g, const Place& place) {
    if (g.legacy)
        return QStringLiteral("original");
    QString name = QFileInfo(QDir::cleanPath(g.folder)).fileName();
    return name.mid(place.library.size() + 4); // after "<L>bak."
}

QList<Listed> listGenerations(const Place& place) {
    const QString& library = place.library;
    QList<Listed> list;
    // Every document with a file is damaged where the document folder is a link.
    const auto damagedFiles = [](const Generation& g, bool realFolder) {
        QStringList damaged;
        for (const DocumentStamp& d : g.manifest.documents) {
            const QFileInfo file(g.documentFile(d));
            if (!d.missing() &&
                (!realFolder || !file.isFile() || file.isSymLink() || file.size() != d.size))
                damaged << d.fileName;
        }
        return damaged;
    };
    for (const Entry& e : entries(place)) {
        if (e.spare || (e.working && !e.name.endsWith(kWorking)))
            continue;
        Listed l;
        Generation& g = l.generation;
        g.folder = place.backupFolder + e.name + QLatin1Char('/');
        g.recordFile = recordFileIn(g.folder, library);
        g.documentFolder = documentFolderIn(g.folder, library);
        l.id = e.name.mid(library.size() + 4);
        if (e.working) {
            l.id.chop(kWorking.size());
            l.state = Listed::State::Unfinished;
        } else if (!readManifest(g.folder, library, &g.manifest)) {
            l.state = Listed::State::Damaged;
        } else {
            l.damaged = damagedFiles(g, realDocumentFolder(g.folder, library));
            // What a verification found stays named (BackupDamage.h).
            for (const QString& noted : notedDamage(g.folder))
                if (!l.damaged.contains(noted))
                    l.damaged << noted;
            if (!l.damaged.isEmpty())
                l.state = Listed::State::Damaged;
        }
        if (!g.manifest.time.isValid())
            g.manifest.time = QDateTime::fromString(e.stamp, kStampFormat);
        g.bytes = std::max<qint64>(plainFileSize(g.recordFile), 0);
        if (realDocumentFolder(g.folder, library))
            g.bytes += bytesBelow(g.documentFolder);
        list.append(std::move(l));
    }
    Listed legacy;
    if (legacyGeneration(place, true, &legacy.generation)) {
        legacy.id = QStringLiteral("original");
        legacy.damaged = damagedFiles(legacy.generation, true);
        // The original layout's list is made from its records: a document without its file
        // is listed as missing there, not as damaged.
        list.append(std::move(legacy));
    }
    return list;
}

QList<Generation> generations(const Place& place, bool measure) {
    return complete(place, measure, -1, true);
}

bool newestGeneration(const Place& place, Generation* newest) {
    QList<Generation> list = complete(place, false, 1, false, true);
    if (list.isEmpty())
        return false;
    *newest = std::move(list.first());
    return true;
}

bool stillThere(const Generation& g, const QString& library) {
    if (!g.legacy) {
        Manifest now;
        return readManifest(g.folder, library, &now);
    }
    const QFileInfo info(g.recordFile);
    return info.isFile() && !info.isSymLink() && info.size() == g.manifest.recordsSize &&
           info.lastModified() == g.manifest.time;
}

QString originOf(const Place& place) {
    // The computer's own identity where the system keeps one: two computers may give one
    // data folder the same path.
    QByteArray computer = QSysInfo::machineUniqueId();
    if (computer.isEmpty())
        computer = QSysInfo::machineHostName().toUtf8();
    QString folder = QFileInfo(place.dataFolder).canonicalFilePath();
    if (folder.isEmpty())
        folder = QDir::cleanPath(QFileInfo(place.dataFolder).absoluteFilePath());
#ifdef Q_OS_WIN
    folder = folder.toCaseFolded();
#endif
    const QByteArray digest =
        QCryptographicHash::hash(computer + '\n' + folder.toUtf8(), QCryptographicHash::Sha256);
    return QString::fromLatin1(digest.first(4).toHex());
}

QStringList strangers(const Place& place) {
    QStringList names;
    scan(place, &names);
    names.sort();
    return names;
}

QString startGeneration(const Place& place, const QDateTime& time) {
    const QString& library = place.library;
    const QString stamp = time.toString(kStampFormat);
    const QString base = place.backupFolder + library + QStringLiteral("bak.");
    // Named with its data folder where another data folder may back up too.
    const QString origin = insideDataFolder(place) ? QString() : QLatin1Char('@') + originOf(place);
    const QString docs = library + QStringLiteral("bak");
    const QList<Entry> all = entries(place);
    // One more than any backup of the library has, working, spare and going ones included,
    // whichever data folder made them: the order of a folder's backups is the order they were
    // made in.
    qint64 seq = 1;
    for (const Entry& e : all)
        seq = std::max(seq, e.seq + 1);
    const auto nameOf = [&] { return stamp + QLatin1Char('.') + QString::number(seq) + origin; };
    // The working folder's own name is taken by making it: whatever is there already, a link
    // above all, makes it fail.
    const auto taken = [&base](const QString& name) {
        return FileOrLinkExists(base + name) || FileOrLinkExists(base + name + kGoing) ||
               FileOrLinkExists(base + name + kSpare);
    };
    QString name = nameOf();
    while (taken(name)) {
        ++seq;
        name = nameOf();
    }
    QString working = base + name + kWorking;
    // The spare of this data folder, when there is one, is taken as it is: from here on it is
    // a working folder, removed whole should this backup not end. What was renamed is looked
    // at once more through its own handle: a folder of ours, its document folder in it.
    for (const Entry& e : ownEntries(place, all)) {
        if (!e.spare || !QDir().rename(place.backupFolder + e.name, working))
            continue;
        if (isRealFolder(working, docs))
            return working + QLatin1Char('/');
        QDir().rename(working, place.backupFolder + e.name); // left as it was
        break;
    }
    // A new folder, made where nothing is: a link planted under its name is never filled.
    QDir().mkpath(place.backupFolder);
    for (int attempt = 0; attempt < 100; ++attempt) {
        if (makeNewFolder(working))
            return makeNewFolder(QDir(working).filePath(docs)) ? working + QLatin1Char('/')
                                                               : QString();
        if (!FileOrLinkExists(working))
            return QString();
        do {
            ++seq;
            name = nameOf();
        } while (taken(name));
        working = base + name + kWorking;
    }
    return QString();
}

QString completedName(const QString& workingFolder) {
    QString name = QFileInfo(QDir::cleanPath(workingFolder)).fileName();
    if (name.endsWith(kWorking))
        name.chop(kWorking.size());
    return name;
}

bool completeGeneration(const QString& workingFolder, const Manifest& manifest, QString* why) {
    // Appended piece by piece into one buffer: a list names every document, and a temporary
    // for each line cost more than writing the list out.
    QByteArray text;
    text.reserve(256 + manifest.documents.size() * 160);
    text.append(kManifestHead).append('\n');
    text.append("time ").append(manifest.time.toString(Qt::ISODateWithMs).toLatin1()).append('\n');
    text.append("records ").append(QByteArray::number(manifest.recordsSize)).append(' ');
    text.append(manifest.recordsHash).append('\n');
    char number[24];
    const auto appendNumber = [&text, &number](qint64 n) {
        const auto end = std::to_chars(number, number + sizeof number, n).ptr;
        text.append(number, end - number);
    };
    for (const DocumentStamp& d : manifest.documents) {
        if (d.missing()) {
            text.append("missing ");
        } else {
            text.append("doc ");
            appendNumber(d.size);
            text.append(' ');
            appendNumber(d.time);
            text.append(' ').append(d.hash.isEmpty() ? kNoDigest : d.hash).append(' ');
        }
        appendName(text, d.fileName);
        text.append('\n');
    }
    text.append("end\n");
    const QString listFile = QDir(workingFolder).filePath(kManifestName);
    QSaveFile out(listFile);
    if (!out.open(QIODevice::WriteOnly) || out.write(text) != text.size() || !out.flush() ||
        !out.commit()) {
        if (why)
            *why = QCoreApplication::translate("LibraryBackup", "无法写入 %1")
                       .arg(QDir::toNativeSeparators(listFile));
        return false;
    }
    QString final = QDir::cleanPath(workingFolder);
    final.chop(kWorking.size());
    if (!QDir().rename(QDir::cleanPath(workingFolder), final)) {
        if (why)
            *why = QCoreApplication::translate("LibraryBackup", "无法改名 %1")
                       .arg(QDir::toNativeSeparators(workingFolder));
        return false;
    }
    return true;
}

void removeUnfinished(const Place& place) {
    // Only this data folder's: another one's may be being written now.
    for (const Entry& e : ownEntries(place, entries(place)))
        if (e.working)
            removeTree(place.backupFolder + e.name);
}

void prune(const Place& place, int keep, const QString& completed) {
    const QString& library = place.library;
    const QString& folder = place.backupFolder;
    // Only this data folder's backups count and go.
    const QList<Entry> all = ownEntries(place, entries(place));
    QStringList spares;
    for (const Entry& e : all)
        if (e.spare)
            spares << e.name;
    // Only complete backups count and go: a folder of that name without a list that matches
    // is no backup of ours.
    const auto counts = [&library, &folder](const Entry& e) {
        return !e.working && !e.spare && looksComplete(folder + e.name, library);
    };
    int kept = 0;
    for (const Entry& e : all)
        if (e.name == completed && counts(e))
            kept = 1;
    bool spareMade = false;
    for (const Entry& e : all) {
        if (e.name == completed || !counts(e))
            continue;
        if (++kept <= keep)
            continue;
        // The newest one beyond the kept ones becomes the spare; older spares go.
        if (!spareMade && QDir().rename(folder + e.name, folder + e.name + kSpare)) {
            spareMade = true;
            continue;
        }
        const QString going = folder + e.name + kGoing;
        if (QDir().rename(folder + e.name, going))
            removeTree(going);
    }
    if (!spareMade)
        return;
    for (const QString& spare : spares) {
        const QString going = folder + spare.chopped(kSpare.size()) + kGoing;
        if (QDir().rename(folder + spare, going))
            removeTree(going);
    }
}

} // namespace backup
