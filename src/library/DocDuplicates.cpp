#include "DocDuplicates.h"

#include "AppState.h"
#include "Gbk.h"
#include "Prompter.h"
#include "TxtTreeOps.h"
#include "TxtTreeU.h"

#include <QCryptographicHash>
#include <QDateTime>
#include <QFile>
#include <QFileInfo>
#include <QHash>

namespace {

struct CachedHash {
    qint64 size;
    QDateTime modified;
    QByteArray hash;
};

QHash<QString, CachedHash>& hashCache() {
    static QHash<QString, CachedHash> cache;
    return cache;
}

} // namespace

QByteArray DocumentContentHash(const QString& path) {
    const QFileInfo info(path);
    if (!info.isFile())
        return {};
    const QString key = info.absoluteFilePath();
    const QDateTime modified = info.lastModified();
    auto it = hashCache().constFind(key);
    if (it != hashCache().constEnd() && it->size == info.size() && it->modified == modified)
        return it->hash;
    QFile file(key);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    QCryptographicHash hash(QCryptographicHash::Sha256);
    if (!hash.addData(&file))
        return {};
    const QByteArray result = hash.result();
    hashCache().insert(key, CachedHash{info.size(), modified, result});
    return result;
}

TDuplicateCheck::TDuplicateCheck(const TTxtFrm& frm) : frm_(frm) {}

void TDuplicateCheck::addDoc(Match match) {
    const QFileInfo info(match.path);
    if (!info.isFile())
        return; // a document whose file is gone holds nothing to compare
    bySize_.emplace(info.size(), docs_.size());
    docs_.push_back(Doc{std::move(match), info.size()});
}

void TDuplicateCheck::index() {
    indexed_ = true;
    const TCodeList* records = app().CurCodeList.get();
    if (!records)
        return;
    // Depth first over the records, with the folder names above each list.
    struct Level {
        const tcxlist* list;
        QString place;
    };
    std::vector<Level> stack{{records, frm_.LibraryName()}};
    while (!stack.empty()) {
        const Level level = stack.back();
        stack.pop_back();
        for (int i = 0; i < level.list->Count(); ++i) {
            const auto* ob = dynamic_cast<const TCodeOb*>(level.list->at(i));
            if (!ob)
                continue;
            const QString name = fromGbk(ob->Mc);
            if (txtops::isDocument(ob)) {
                if (ob->ID > 0 && txtops::isSafeDocumentName(name))
                    addDoc(
                        Match{name, level.place, frm_.DocumentPath(name, ob->ID, ob->NodeStyle)});
            } else if (ob->ChildList) {
                stack.push_back({ob->ChildList.get(), level.place + QStringLiteral(" / ") + name});
            }
        }
    }
}

void TDuplicateCheck::Add(const Match& document) {
    if (!indexed_)
        index(); // the document is then in the index already, read from the records
    else
        addDoc(document);
}

std::vector<TDuplicateCheck::Match> TDuplicateCheck::Find(const QString& source) {
    if (!indexed_)
        index();
    std::vector<Match> found;
    const QFileInfo info(source);
    if (!info.isFile())
        return found;
    const auto [first, last] = bySize_.equal_range(info.size());
    if (first == last)
        return found;
    const QByteArray wanted = DocumentContentHash(source);
    if (wanted.isEmpty())
        return found;
    std::vector<size_t> hits;
    for (auto it = first; it != last; ++it)
        hits.push_back(it->second);
    std::sort(hits.begin(), hits.end()); // in the library's order
    for (size_t at : hits)
        if (DocumentContentHash(docs_[at].match.path) == wanted)
            found.push_back(docs_[at].match);
    return found;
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
