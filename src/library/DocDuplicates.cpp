#include "DocDuplicates.h"

#include "AppState.h"
#include "DocFiles.h"
#include "Gbk.h"
#include "Prompter.h"
#include "TxtTreeOps.h"
#include "TxtTreeU.h"

#include <QCryptographicHash>
#include <QDateTime>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QThread>
#include <algorithm>
#include <atomic>
#include <mutex>

namespace {

struct CachedHash {
    qint64 size;
    QDateTime modified;
    QByteArray hash;
};

// Filled by the worker that hashes while the user waits, read by later checks.
QHash<QString, CachedHash>& hashCache() {
    static QHash<QString, CachedHash> cache;
    return cache;
}
std::mutex& hashCacheMutex() {
    static std::mutex mutex;
    return mutex;
}

} // namespace

QByteArray DocumentContentHash(const QString& path) {
    const QFileInfo info(path);
    if (!info.isFile())
        return {};
    const QString key = info.absoluteFilePath();
    const QDateTime modified = info.lastModified();
    {
        const std::lock_guard lock(hashCacheMutex());
        auto it = hashCache().constFind(key);
        if (it != hashCache().constEnd() && it->size == info.size() && it->modified == modified)
            return it->hash;
    }
    QFile file(key);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    QCryptographicHash hash(QCryptographicHash::Sha256);
    if (!hash.addData(&file))
        return {};
    const QByteArray result = hash.result();
    const std::lock_guard lock(hashCacheMutex());
    hashCache().insert(key, CachedHash{info.size(), modified, result});
    return result;
}

TDuplicateCheck::TDuplicateCheck(const TTxtFrm& frm)
    : frm_(frm), folder_(libraryDocFolder(frm.LibraryName())) {}

void TDuplicateCheck::indexFolder() {
    indexed_ = true;
    // Only the files that are there: a library whose documents mostly have no file costs
    // nothing, and the holding folder of deleted documents is not looked into.
    QDirIterator it(folder_, QDir::Files | QDir::Hidden | QDir::System);
    while (it.hasNext()) {
        const QFileInfo info = it.nextFileInfo();
        bySize_[info.size()].files << info.fileName();
    }
}

void TDuplicateCheck::nameDocuments() {
    named_ = true;
    const TCodeList* records = app().CurCodeList.get();
    if (!records)
        return;
    int order = 0;
    // Top down, with the folder names above each list.
    const auto walk = [&](const auto& self, const tcxlist& list, int place) -> void {
        for (int i = 0; i < list.Count(); ++i) {
            const auto* ob = dynamic_cast<const TCodeOb*>(list.at(i));
            if (!ob)
                continue;
            if (txtops::isDocument(ob)) {
                if (ob->ID > 0)
                    byId_.emplace(ob->ID, Record{ob, place, order++});
            } else if (ob->ChildList) {
                places_ << places_.at(place) + QStringLiteral(" / ") + fromGbk(ob->Mc);
                self(self, *ob->ChildList, int(places_.size()) - 1);
            }
        }
    };
    places_ << frm_.LibraryName();
    walk(walk, *records, 0);
}

namespace {

// The identifier in a document file's name "<name>_<id>.<ext>"; 0 when it has none.
qint32 fileId(const QString& file) {
    const qsizetype dot = file.lastIndexOf(u'.');
    const qsizetype bar = file.lastIndexOf(u'_', dot - 1);
    if (dot < 0 || bar < 0)
        return 0;
    bool ok = false;
    const qint32 id = QStringView(file).mid(bar + 1, dot - bar - 1).toInt(&ok);
    return ok ? id : 0;
}

} // namespace

QStringList TDuplicateCheck::SameContent(const QString& source) {
    if (!indexed_)
        indexFolder();
    QStringList files;
    if (bySize_.empty()) // a library with no files yet holds no copy of anything
        return files;
    const QFileInfo info(source);
    if (!info.isFile())
        return files;
    const auto same = bySize_.find(info.size());
    if (same == bySize_.end())
        return files;
    const QByteArray wanted = DocumentContentHash(source);
    if (wanted.isEmpty())
        return files;
    if (!same->hashed) {
        same->hashed = true;
        for (const QString& file : std::as_const(same->files)) {
            const QByteArray hash = DocumentContentHash(folder_ + file);
            if (!hash.isEmpty())
                same->byHash.insert(hash, file);
        }
    }
    const auto [first, last] = std::as_const(same->byHash).equal_range(wanted);
    for (auto it = first; it != last; ++it)
        files << *it;
    return files;
}

std::vector<TDuplicateCheck::Match> TDuplicateCheck::Named(const QStringList& files) {
    std::vector<const Record*> hits;
    for (const QString& file : files) {
        if (!named_)
            nameDocuments();
        // The first document in the library whose file it is; a file no record names is no
        // document.
        const Record* owner = nullptr;
        const auto [from, to] = byId_.equal_range(fileId(file));
        for (auto doc = from; doc != to; ++doc) {
            const TCodeOb* ob = doc->second.record;
            const QString name = fromGbk(ob->Mc);
            if ((!owner || doc->second.order < owner->order) && txtops::isSafeDocumentName(name) &&
                DocumentFileName(name, ob->ID, ob->NodeStyle) == file)
                owner = &doc->second;
        }
        if (owner)
            hits.push_back(owner);
    }
    std::sort(hits.begin(), hits.end(),
              [](const Record* a, const Record* b) { return a->order < b->order; });
    std::vector<Match> found;
    for (const Record* hit : hits) {
        const QString name = fromGbk(hit->record->Mc);
        found.push_back(
            {name, places_.at(hit->place),
             folder_ + DocumentFileName(name, hit->record->ID, hit->record->NodeStyle)});
    }
    return found;
}

std::vector<TDuplicateCheck::Match> TDuplicateCheck::Find(const QString& source) {
    return Named(SameContent(source));
}

bool AskImportDuplicates(const std::vector<DuplicateImport>& found) {
    if (found.empty())
        return true;
    // Long lists are cut short: the question must fit on the screen.
    constexpr size_t kShownFiles = 8;
    constexpr size_t kShownDocs = 3;
    QString text = QObject::tr("以下文件与信息库中已有的文档内容相同：") + QLatin1Char('\n');
    for (size_t i = 0; i < found.size() && i < kShownFiles; ++i) {
        const DuplicateImport& dup = found[i];
        text += QLatin1Char('\n') + QFileInfo(dup.source).fileName() + QLatin1Char('\n');
        for (size_t j = 0; j < dup.existing.size() && j < kShownDocs; ++j)
            text +=
                QObject::tr("    已有：%1（%2）").arg(dup.existing[j].name, dup.existing[j].place) +
                QLatin1Char('\n');
        if (dup.existing.size() > kShownDocs)
            text += QObject::tr("    另有 %1 个").arg(dup.existing.size() - kShownDocs) +
                    QLatin1Char('\n');
    }
    if (found.size() > kShownFiles)
        text += QLatin1Char('\n') +
                QObject::tr("另有 %1 个文件内容重复。").arg(found.size() - kShownFiles) +
                QLatin1Char('\n');
    text += QLatin1Char('\n') + QObject::tr("仍然导入这些文件吗？选“否”则跳过它们。");
    return showMessage(text, txtops::caption(), MsgIcon::Question, MbYes | MbNo, MbNo) == MbYes;
}

std::optional<QSet<QString>> DuplicatesToSkip(const TTxtFrm& frm, const QStringList& files) {
    if (!app().CheckDuplicates || files.isEmpty())
        return QSet<QString>();
    TDuplicateCheck check(frm);
    // The files are read and hashed on a worker, while the window stays responsive and a
    // progress window (shown once the work lasts) offers Cancel. The worker touches only
    // files; the records are read here, once it is done.
    std::vector<QStringList> same(size_t(files.size()));
    std::atomic<int> done{0};
    std::atomic<bool> stop{false};
    std::unique_ptr<QThread> worker(QThread::create([&] {
        for (qsizetype i = 0; i < files.size() && !stop; ++i) {
            same[size_t(i)] = check.SameContent(files[i]);
            ++done;
        }
    }));
    worker->start();
    // Most checks are over before anyone could tell: they show nothing.
    if (!worker->wait(QDeadlineTimer(kDuplicatesQuietMs))) {
        std::unique_ptr<ProgressWindow> progress = prompter().createProgress();
        progress->setCancelable(true);
        progress->setShowDelay(kDuplicatesShowAfterMs);
        progress->setMaximum(int(files.size()));
        progress->setLabel(QObject::tr("正在查找内容相同的文档..."));
        progress->show();
        int shown = 0;
        do {
            for (const int now = done; shown < now; ++shown)
                progress->step();
            if (progress->canceled())
                stop = true;
        } while (!worker->wait(QDeadlineTimer(20)));
        if (stop || progress->canceled())
            return std::nullopt;
    }

    std::vector<DuplicateImport> found;
    for (qsizetype i = 0; i < files.size(); ++i) {
        std::vector<TDuplicateCheck::Match> existing = check.Named(same[size_t(i)]);
        if (!existing.empty())
            found.push_back({files[i], std::move(existing)});
    }
    QSet<QString> skip;
    if (!AskImportDuplicates(found))
        for (const DuplicateImport& dup : found)
            skip.insert(dup.source);
    return skip;
}
