#include "DocDuplicates.h"

#include "AppState.h"
#include "Prompter.h"
#include "TxtTreeOps.h"
#include "TxtTreeU.h"
#include "WorkerProgress.h"

#include <QFileInfo>
#include <atomic>
#include <memory>

namespace {
std::atomic<int> g_quietMs{kDuplicatesQuietMs};
} // namespace

void SetDuplicatesQuietMsForTesting(int ms) {
    g_quietMs = ms;
}

TDuplicateCheck LibraryDuplicateCheck(const TTxtFrm& frm) {
    return TDuplicateCheck(app().CurCodeList.get(), libraryDocFolder(frm.LibraryName()),
                           frm.LibraryName());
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
    TDuplicateCheck check = LibraryDuplicateCheck(frm);
    // The files are read and hashed on a worker, while the window stays responsive and a
    // progress window (shown once the work lasts) offers Cancel. The worker touches only
    // files; the records are read here, once it is done.
    std::vector<QStringList> same(size_t(files.size()));
    std::atomic<int> done{0};
    std::atomic<bool> stop{false};
    const auto work = [&] {
        for (qsizetype i = 0; i < files.size() && !stop; ++i) {
            same[size_t(i)] = check.SameContent(files[i]);
            ++done;
        }
    };
    // Most checks are over before anyone could tell: they show nothing.
    const WorkerRun run{QObject::tr("正在查找内容相同的文档..."), int(files.size()), g_quietMs,
                        kDuplicatesShowAfterMs};
    if (!RunOnWorker(run, work, done, stop))
        return std::nullopt;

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
