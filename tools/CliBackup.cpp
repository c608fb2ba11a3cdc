// The backup commands: a generation of a library made now, the generations listed, and one
// restored as a new library. The backup engine (src/backup) does the work, as for the
// window's timed backup and its restore; a library open in the window is backed up from its
// saved state.
#include "CliCommon.h"

#include "BackupCopy.h"
#include "BackupDamage.h"
#include "BackupRestore.h"
#include "BackupRun.h"
#include "BackupVerify.h"
#include "FileUtils.h"
#include "Gbk.h"
#include "LibraryName.h"
#include "Settings.h"
#include "StoredFile.h"

#include <QDateTime>
#include <QDir>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonObject>
#include <QLockFile>

#include <algorithm>
#include <optional>
#include <vector>

namespace {

// How long a backup waits for another backup of the library (the window's timer) to end.
constexpr int kWaitForOtherBackupMsec = 10000;

QString backupFolderOf(const Cli& cli) {
    return cli.appPath + QStringLiteral("信息库定时备份/");
}

QString libraryFolderOf(const Cli& cli) {
    return cli.appPath + QStringLiteral("信息库文件/");
}

QString ledgerFileOf(const Cli& cli) {
    return libraryFolderOf(cli) + QStringLiteral("XxkList.orr");
}

// The library's backups in folder (the data folder's backup folder unless given).
backup::Place placeOf(const Cli& cli, const LibraryArg& library, const QString& folder = {}) {
    return backup::Place{library.name, folder.isEmpty() ? backupFolderOf(cli) : folder,
                         library.docFolder, cli.appPath};
}

// "--from DIR": a folder backups were made in (with --to, or the second folder of the
// settings); empty when not given, nullopt (said) when it is no folder.
std::optional<QString> fromFolder(Cli& cli, bool* missing) {
    const std::optional<QString> from = cli.takeValue("--from", missing);
    if (!from)
        return QString();
    const QFileInfo dir(*from);
    if (!dir.isDir()) {
        complain(QStringLiteral("%1: no such folder").arg(*from));
        return std::nullopt;
    }
    return QDir::cleanPath(dir.absoluteFilePath()) + u'/';
}

QString timeText(const QDateTime& time) {
    return time.toString(QStringLiteral("yyyy-MM-dd HH:mm:ss"));
}

// A ledger date: days since 1899-12-30 in local time, the time of day as the fraction.
double creDateNow() {
    const QDateTime now = QDateTime::currentDateTime();
    const double days = double(QDate(1899, 12, 30).daysTo(now.date()));
    return days + now.time().msecsSinceStartOfDay() / 86400000.0;
}

// The second folder the settings name for every generation made in the data folder, as the
// window's timed backup copies there; empty when none is set or it is the backup folder.
QString secondFolderOf(const Cli& cli, const backup::Place& place) {
    const QString folder = ReadSettings(SettingsFileIn(cli.appPath)).BackupSecond;
    if (folder.isEmpty() || QDir::cleanPath(folder) == QDir::cleanPath(place.backupFolder))
        return {};
    return QDir::cleanPath(folder) + u'/';
}

// Copies the generation just made to the second folder under the backups' lock. A folder that
// is not there (a disk not plugged in) is not made: the copy waits for the next backup.
backup::SecondCopy copyToSecond(const backup::Place& place, const QString& folder,
                                const QString& generation, int keep) {
    backup::SecondCopy copy;
    const LibraryLockAttempt lock = backup::lockBackups(place, kWaitForOtherBackupMsec);
    if (!lock.usable()) {
        copy.problem = lock.message;
        return copy;
    }
    backup::Place second = place;
    second.backupFolder = folder;
    return backup::copyGeneration(generation, second, keep);
}

QString secondState(backup::SecondCopy::State state) {
    switch (state) {
    case backup::SecondCopy::State::Made:
        return QStringLiteral("made");
    case backup::SecondCopy::State::Waiting:
        return QStringLiteral("waiting");
    case backup::SecondCopy::State::Failed:
        break;
    }
    return QStringLiteral("failed");
}

} // namespace

int runBackup(Cli& cli) {
    bool missing = false;
    const std::optional<QString> to = cli.takeValue("--to", &missing);
    const std::optional<QString> keepText = cli.takeValue("--keep", &missing);
    if (missing || cli.args.size() != 1)
        return usage();
    int keep = ReadSettings(SettingsFileIn(cli.appPath)).keptBackups();
    if (keepText) {
        bool ok = false;
        keep = keepText->toInt(&ok);
        if (!ok || keep < 1 || keep > 99)
            return fail(QStringLiteral("--keep: a number from 1 to 99"));
    }
    const LibraryArg library = libraryArg(cli, cli.args.first());
    if (!QFileInfo(library.file).isFile())
        return fail(QStringLiteral("%1: no such library").arg(library.file));
    QString folder;
    if (to) {
        // A destination that is not there (a disk not plugged in) is not made: the backup
        // would land on the disk its mount point lies on.
        const QFileInfo dir(*to);
        if (!dir.isDir())
            return fail(QStringLiteral("%1: no such folder").arg(*to));
        folder = QDir::cleanPath(dir.absoluteFilePath()) + u'/';
    }
    const backup::Place place = placeOf(cli, library, folder);
    const backup::Made made = backup::backUpSavedLibrary(
        place, library.file, QDateTime::currentDateTime(), keep, kWaitForOtherBackupMsec);
    if (!made.made)
        return fail(QStringLiteral("%1: no backup made: %2").arg(library.name, made.problem));
    // A backup named to a folder of its own is that copy; one in the data folder also goes to
    // the second folder of the settings.
    const QString secondFolder = to ? QString() : secondFolderOf(cli, place);
    std::optional<backup::SecondCopy> second;
    if (!secondFolder.isEmpty())
        second = copyToSecond(place, secondFolder, made.folder, keep);
    if (cli.json) {
        QJsonObject out{{QStringLiteral("library"), library.name},
                        {QStringLiteral("folder"), QDir::toNativeSeparators(made.folder)},
                        {QStringLiteral("documents"), made.documents},
                        {QStringLiteral("copied"), made.copy.copied},
                        {QStringLiteral("shared"), made.copy.shared},
                        {QStringLiteral("missing"), QJsonArray::fromStringList(made.missing)}};
        if (second)
            out.insert(
                QStringLiteral("second"),
                QJsonObject{{QStringLiteral("state"), secondState(second->state)},
                            {QStringLiteral("folder"), QDir::toNativeSeparators(second->folder)},
                            {QStringLiteral("copied"), second->copied},
                            {QStringLiteral("shared"), second->shared},
                            {QStringLiteral("problem"), second->problem}});
        printJson(QJsonDocument(out));
    } else {
        say(QStringLiteral("%1: backup made in %2: %3 documents, %4 copied, %5 unchanged")
                .arg(library.name, QDir::toNativeSeparators(made.folder))
                .arg(made.documents)
                .arg(made.copy.copied)
                .arg(made.copy.shared));
    }
    for (const QString& name : made.missing)
        complain(QStringLiteral("%1: the library has no file for the document %2; the backup "
                                "lists it without one")
                     .arg(library.name, name));
    const QString secondShown = QDir::toNativeSeparators(secondFolder);
    if (second && second->state == backup::SecondCopy::State::Made && !cli.json)
        say(QStringLiteral("%1: second copy made in %2: %3 copied, %4 unchanged")
                .arg(library.name, QDir::toNativeSeparators(second->folder))
                .arg(second->copied)
                .arg(second->shared));
    if (second && second->state == backup::SecondCopy::State::Waiting)
        complain(QStringLiteral("%1: the second backup folder %2 is not there; the next backup "
                                "copies there once it is")
                     .arg(library.name, secondShown));
    if (second && second->state == backup::SecondCopy::State::Failed)
        complain(QStringLiteral("%1: no second copy made in %2: %3")
                     .arg(library.name, secondShown, second->problem));
    const bool secondFailed = second && second->state == backup::SecondCopy::State::Failed;
    return made.missing.isEmpty() && !secondFailed ? kDone : kPartly;
}

int runBackups(Cli& cli) {
    const bool verify = cli.takeFlag("--verify");
    bool missing = false;
    const std::optional<QString> from = fromFolder(cli, &missing);
    if (missing || cli.args.size() != 1)
        return usage();
    if (!from)
        return kNothing;
    const LibraryArg library = libraryArg(cli, cli.args.first());
    const backup::Place place = placeOf(cli, library, *from);
    QList<backup::Listed> all = backup::listGenerations(place);
    // --verify: every file of every complete generation read again and matched against its
    // list; a generation with a file whose bytes changed is damaged, the file named, and
    // noted so that the next backup copies that document afresh.
    QList<backup::Verification> verified(all.size());
    int damagedGenerations = 0;
    for (qsizetype i = 0; i < all.size(); ++i) {
        backup::Listed& l = all[i];
        // A generation damaged only by what an earlier check noted is read again: this check's
        // finding replaces the note.
        const QStringList noted = backup::notedDamage(l.generation.folder);
        const bool onlyNoted = l.state == backup::Listed::State::Damaged && !noted.isEmpty() &&
                               std::all_of(l.damaged.cbegin(), l.damaged.cend(),
                                           [&](const QString& f) { return noted.contains(f); });
        if (verify && (l.state == backup::Listed::State::Complete || onlyNoted)) {
            if (onlyNoted) {
                l.state = backup::Listed::State::Complete;
                l.damaged.clear();
            }
            verified[i] = backup::verifyGeneration(l.generation);
            if (!backup::recordVerification(place, l.generation, verified[i]))
                complain(
                    QStringLiteral("%1: backup %2: what the check found could not be noted "
                                   "in %3")
                        .arg(library.name, l.id, QDir::toNativeSeparators(l.generation.folder)));
            for (const backup::Damage& d : verified[i].damaged)
                if (!l.damaged.contains(d.fileName))
                    l.damaged << d.fileName;
            if (!verified[i].damaged.isEmpty())
                l.state = backup::Listed::State::Damaged;
        }
        if (l.state == backup::Listed::State::Damaged)
            ++damagedGenerations;
    }
    // The window's timed backup verifies the data folder's backups by itself once they were
    // not verified for a while: this check counts.
    if (verify && from->isEmpty())
        backup::setLastVerified(place, QDateTime::currentDateTime());
    const auto verifiedName = [verify](const backup::Listed& l, const backup::Verification& v) {
        if (!verify || l.state == backup::Listed::State::Unfinished)
            return QString();
        if (l.state == backup::Listed::State::Damaged)
            return QStringLiteral("damaged");
        return v.sizeOnly > 0 ? QStringLiteral("sizes") : QStringLiteral("verified");
    };
    const int status = verify && damagedGenerations > 0 ? kPartly : kDone;
    // What bears the name of a backup and is none (a link above all) is left as it is.
    const QStringList strangers = backup::strangers(place);
    const auto nameStrangers = [&] {
        for (const QString& name : strangers)
            complain(QStringLiteral("%1: %2 is no backup folder (a link or a file); left as it is")
                         .arg(library.name, QDir::toNativeSeparators(place.backupFolder + name)));
    };
    const auto stateName = [](backup::Listed::State s) {
        switch (s) {
        case backup::Listed::State::Complete:
            return QStringLiteral("complete");
        case backup::Listed::State::Damaged:
            return QStringLiteral("damaged");
        case backup::Listed::State::Unfinished:
            break;
        }
        return QStringLiteral("unfinished");
    };
    if (cli.json) {
        QJsonArray list;
        for (qsizetype i = 0; i < all.size(); ++i) {
            const backup::Listed& l = all[i];
            const backup::Generation& g = l.generation;
            QJsonObject item{
                {QStringLiteral("id"), l.id},
                {QStringLiteral("time"), g.time().toString(Qt::ISODate)},
                {QStringLiteral("documents"), g.documents()},
                {QStringLiteral("missing"), g.manifest.missing()},
                {QStringLiteral("bytes"), g.bytes},
                {QStringLiteral("place"), QDir::toNativeSeparators(g.folder)},
                {QStringLiteral("state"), stateName(l.state)},
                {QStringLiteral("complete"), l.state == backup::Listed::State::Complete},
                {QStringLiteral("damaged"), QJsonArray::fromStringList(l.damaged)}};
            if (verify) {
                item.insert(QStringLiteral("verified"), verifiedName(l, verified[i]));
                QJsonArray files;
                for (const backup::Damage& d : verified[i].damaged)
                    files.append(backup::describe(d));
                item.insert(QStringLiteral("damagedFiles"), files);
            }
            list.append(item);
        }
        printJson(QJsonDocument(
            QJsonObject{{QStringLiteral("library"), library.name},
                        {QStringLiteral("generations"), list},
                        {QStringLiteral("strangers"), QJsonArray::fromStringList(strangers)}}));
        nameStrangers();
        return status;
    }
    struct Line {
        QString id, time, documents, bytes, state, place;
    };
    std::vector<Line> lines{{QStringLiteral("ID"), QStringLiteral("TIME"),
                             QStringLiteral("DOCUMENTS"), QStringLiteral("BYTES"),
                             QStringLiteral("STATE"), QStringLiteral("PLACE")}};
    for (qsizetype i = 0; i < all.size(); ++i) {
        const backup::Listed& l = all[i];
        const backup::Generation& g = l.generation;
        const QString checked = verifiedName(l, verified[i]);
        lines.push_back(
            {l.id, timeText(g.time()), QString::number(g.documents()), QString::number(g.bytes),
             checked.isEmpty() || checked == QLatin1String("damaged") ? stateName(l.state)
                                                                      : checked,
             QDir::toNativeSeparators(g.folder)});
    }
    int width = 0;
    for (const Line& line : lines)
        width = std::max(width, displayWidth(line.id) + 2);
    for (const Line& line : lines)
        say(padded(line.id, width) + padded(line.time, 21) + line.documents.rightJustified(10) +
            line.bytes.rightJustified(14) + QStringLiteral("  ") + padded(line.state, 12) +
            line.place);
    for (qsizetype i = 0; i < all.size(); ++i)
        for (const backup::Damage& d : verified[i].damaged)
            complain(QStringLiteral("%1: backup %2: %3")
                         .arg(library.name, all[i].id, backup::describe(d)));
    nameStrangers();
    return status;
}

namespace {

// The ledger file, read under its lock: the names it lists.
bool readLedger(const Cli& cli, TGcList& ledger, QString& why) {
    return !QFileInfo::exists(ledgerFileOf(cli)) ||
           loadStored(ledger, ledgerFileOf(cli), cli.prompts, why);
}

bool listedIn(const TGcList& ledger, const QString& name) {
    const QByteArray stored = toGbk(name);
    for (int i = 0; i < ledger.Count(); ++i)
        if (const TGcOb* entry = ledger.GetObject(i); entry && entry->Mc == stored)
            return true;
    return false;
}

// Whether a library name is taken: listed, or its file, folder or lock is there.
bool taken(const Cli& cli, const TGcList& ledger, const QString& name) {
    const QString file = libraryFolderOf(cli) + name + QStringLiteral(".xxk");
    return listedIn(ledger, name) || FileOrLinkExists(file) ||
           FileOrLinkExists(libraryFolderOf(cli) + name) || FileOrLinkExists(LockFileOf(file));
}

// Lists name at the top of the ledger file, under the lock the program saves it with.
bool listInLedgerFile(const Cli& cli, const QString& name, double creDate) {
    QDir().mkpath(libraryFolderOf(cli));
    QLockFile lock(ledgerFileOf(cli) + QStringLiteral(".lock"));
    lock.setStaleLockTime(30000);
    lock.tryLock(10000);
    TGcList ledger;
    QString why;
    if (!readLedger(cli, ledger, why))
        return false;
    if (listedIn(ledger, name))
        return true;
    auto entry = std::make_unique<TGcOb>();
    entry->Mc = toGbk(name);
    entry->CreDate = creDate;
    ledger.InsertOb(0, std::move(entry));
    return SaveToFile(ledger, ledgerFileOf(cli), 0, false);
}

} // namespace

int runRestore(Cli& cli) {
    bool missingValue = false;
    const std::optional<QString> as = cli.takeValue("--as", &missingValue);
    const std::optional<QString> from = fromFolder(cli, &missingValue);
    if (missingValue || cli.args.isEmpty() || cli.args.size() > 2)
        return usage();
    if (!from)
        return kNothing;
    const LibraryArg library = libraryArg(cli, cli.args.first());
    const backup::Place place = placeOf(cli, library, *from);
    const backup::RestorePlace target{cli.appPath, libraryFolderOf(cli),
                                      [&cli](const QString& name, double creDate) {
                                          return listInLedgerFile(cli, name, creDate);
                                      }};
    backup::finishInterruptedRestores(target);

    const QList<backup::Generation> all = backup::generations(place);
    if (all.isEmpty())
        return fail(QStringLiteral("%1: no complete backup").arg(library.name));
    qsizetype chosen = 0;
    if (cli.args.size() == 2) {
        // Its id, or the number or the time in it.
        const QString wanted = cli.args.at(1);
        chosen = -1;
        for (qsizetype i = 0; i < all.size() && chosen < 0; ++i) {
            // Without the name of the data folder it was made from, as well.
            const QString id = backup::generationId(all[i], place), bare = id.section(u'@', 0, 0);
            if (id == wanted || bare == wanted || bare.section(u'.', 1) == wanted ||
                bare.section(u'.', 0, 0) == wanted)
                chosen = i;
        }
        if (chosen < 0)
            return fail(QStringLiteral("%1: no complete backup %2 (see backups)")
                            .arg(library.name, wanted));
    }
    const backup::Generation& g = all[chosen];
    if (!backup::wholeRecords(g))
        return fail(QStringLiteral("%1: the backup of %2 is damaged: its record file does not read")
                        .arg(library.name, timeText(g.time())));

    TGcList ledger;
    QString why;
    if (!readLedger(cli, ledger, why))
        return fail(why);
    QString name;
    if (as) {
        name = *as;
        if (!IsLegalLibraryName(name))
            return fail(QStringLiteral("%1: no name a library can have").arg(name));
        if (taken(cli, ledger, name))
            return fail(QStringLiteral("%1: a library of this name is there already").arg(name));
    } else {
        const QString base = library.name + QStringLiteral("_恢复") +
                             QDateTime::currentDateTime().toString(QStringLiteral("yyyyMMdd"));
        name = base;
        for (int n = 2; taken(cli, ledger, name); ++n)
            name = base + u'_' + QString::number(n);
    }
    // Every file read and matched against its digest before anything is written: a document
    // without a whole file is named, taken from an older backup whose copy is whole, or left out.
    const backup::RestorePlan plan = backup::planRestore(all, chosen);
    backup::recordVerification(place, g, plan.verification);
    const QString backupOf =
        QStringLiteral("%1: the backup of %2: ").arg(library.name, timeText(g.time()));
    for (const QString& document : plan.noFile)
        complain(backupOf + QStringLiteral("the library had no file for the document %1 when it "
                                           "was made; it is restored without it")
                                .arg(document));
    for (const backup::RestorePlan::Taken& taken : plan.replaced)
        complain(backupOf + QStringLiteral("%1; restored from the backup of %2, whose copy "
                                           "matches its digest")
                                .arg(backup::describe(taken.damage), timeText(taken.from)));
    for (const backup::Damage& lost : plan.lost)
        complain(backupOf + QStringLiteral("%1; no backup has it whole: it is restored without it")
                                .arg(backup::describe(lost)));
    QStringList without = plan.noFile;
    for (const backup::Damage& lost : plan.lost)
        without << lost.fileName;
    const RestoreOutcome outcome =
        backup::restoreGeneration(target, plan, name, creDateNow(), &why);
    switch (outcome) {
    case RestoreOutcome::Restored:
        break;
    case RestoreOutcome::Vanished:
        return fail(QStringLiteral("%1: the backup of %2 went while it was read (a newer backup "
                                   "replaced it); choose another")
                        .arg(library.name, timeText(g.time())));
    case RestoreOutcome::Failed:
    case RestoreOutcome::Stopped:
        return fail(QStringLiteral("%1: not restored: %2").arg(name, why));
    }
    if (cli.json) {
        QJsonArray replaced;
        for (const backup::RestorePlan::Taken& taken : plan.replaced)
            replaced.append(
                QJsonObject{{QStringLiteral("document"), taken.damage.fileName},
                            {QStringLiteral("from"), QDir::toNativeSeparators(taken.folder)},
                            {QStringLiteral("time"), taken.from.toString(Qt::ISODate)}});
        printJson(QJsonDocument(
            QJsonObject{{QStringLiteral("library"), name},
                        {QStringLiteral("from"), QDir::toNativeSeparators(g.folder)},
                        {QStringLiteral("time"), g.time().toString(Qt::ISODate)},
                        {QStringLiteral("without"), QJsonArray::fromStringList(without)},
                        {QStringLiteral("replaced"), replaced}}));
    } else {
        say(QStringLiteral("restored the backup of %1 as the library %2")
                .arg(timeText(g.time()), name));
    }
    return plan.partial() ? kPartly : kDone;
}
