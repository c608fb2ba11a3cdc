// The ledger window's restore: a backup of the selected library becomes a new library
// "<L>_恢复<yyyyMMdd>" with its documents, listed at the top of the ledger. The original
// library is never touched.
#include "GcTzU.h"

#include "AppState.h"
#include "Clock.h"
#include "CreDate.h"
#include "FileUtils.h"
#include "Gbk.h"
#include "LibraryBackup.h"
#include "LibraryName.h"
#include "Prompter.h"
#include "RestoreU.h"
#include "ShellFiles.h"
#include "StoredFile.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>

namespace {

QString caption() {
    return QCoreApplication::translate("TGcTzFrm", "Orra 提示");
}

bool listed(const QString& name) {
    const QByteArray stored = toGbk(name);
    for (int i = 0; i < app().GcList->Count(); ++i)
        if (app().GcList->at(i)->Mc == stored)
            return true;
    return false;
}

// "<L>_恢复<yyyyMMdd>", with "_2", "_3"... when a library of that name is there already.
QString restoredName(const QString& library) {
    const QString base =
        library + QStringLiteral("_恢复") + appClock().now().toString(QStringLiteral("yyyyMMdd"));
    QString name = base;
    for (int n = 2; listed(name) || QFileInfo::exists(libraryFile(name)) ||
                    QFileInfo::exists(QDir::cleanPath(libraryDocFolder(name)));
         ++n)
        name = base + QLatin1Char('_') + QString::number(n);
    return name;
}

bool wholeContainer(const QString& file) {
    QFile f(file);
    if (!f.open(QIODevice::ReadOnly) || f.size() > kMaxStreamSize)
        return false;
    QByteArray stream;
    return inflateContainer(f.readAll(), stream);
}

} // namespace

void TGcTzFrm::RestoreBackupClick() {
    const QString library = SelectedName();
    if (!app().GcList || library.isEmpty())
        return;
    QList<backup::Generation> generations;
    for (const backup::Generation& g : backup::generations(library))
        if (QFileInfo(g.recordFile).isFile())
            generations << g;
    if (generations.isEmpty()) {
        showMessage(QCoreApplication::translate("TGcTzFrm", "信息库“%1”还没有备份！").arg(library),
                    caption(), MsgIcon::Information);
        return;
    }
    TRestoreFrm frm(library, generations, this);
    if (prompter().execDialog(frm) != QDialog::Accepted)
        return;
    const int chosen = frm.SelectedGeneration();
    if (chosen < 0 || chosen >= generations.size())
        return;
    const backup::Generation& g = generations[chosen];
    if (!wholeContainer(g.recordFile)) {
        showMessage(QCoreApplication::translate("TGcTzFrm", "备份文件已经被损坏，不能恢复！"),
                    caption(), MsgIcon::Error);
        return;
    }

    const QString name = restoredName(library);
    const QString docs = libraryDocFolder(name);
    bool ok = EnsureLibraryFolder() && QDir().mkpath(docs);
    if (ok && QFileInfo(g.documentFolder).isDir())
        ok = backup::copyChanged(g.documentFolder, docs).failed == 0;
    // The record file last: a library appears only with all its documents.
    ok = ok && CopyFileReplacing(g.recordFile, libraryFile(name));
    if (!ok) {
        DeleteFolderTree(QDir::cleanPath(docs));
        showMessage(QCoreApplication::translate("TGcTzFrm", "恢复失败：无法写入信息库“%1”的文件！")
                        .arg(name),
                    caption(), MsgIcon::Error);
        return;
    }
    auto entry = std::make_unique<TGcOb>();
    entry->Mc = toGbk(name);
    entry->CreDate = NowCreDate();
    app().GcList->InsertOb(0, std::move(entry));
    FillList();
    SelectRow(1);
    showMessage(QCoreApplication::translate("TGcTzFrm", "已将备份恢复为新的信息库“%1”。").arg(name),
                caption(), MsgIcon::Information);
}
