// The ledger window's import and export: a library travels as its file with its document
// folder beside it, named like the file without its extension.
#include "GcTzU.h"

#include "AppState.h"
#include "CreDate.h"
#include "Gbk.h"
#include "LibraryName.h"
#include "Prompter.h"
#include "ShellFiles.h"
#include "StoredFile.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>

namespace {

// Read when used, so that it speaks the language chosen at start.
QString kCaption() {
    return QCoreApplication::translate("TGcTzFrm", "Orra 提示");
}
// Read when used, so that it speaks the language chosen at start.
QString kFilter() {
    return QCoreApplication::translate("TGcTzFrm", "信息库文件(*.xxk)");
}

QString backupFolder() {
    return app().AppPath + QStringLiteral("信息库备份") + QDir::separator();
}

// The file name of path without its last four characters (".xxk").
QString stem(const QString& path) {
    const QString name = QFileInfo(path).fileName();
    return name.left(std::max<qsizetype>(0, name.size() - 4));
}

// The folder named folderName beside the file at path.
QString folderBeside(const QString& path, const QString& folderName) {
    return QFileInfo(path).absolutePath() + QLatin1Char('/') + folderName + QLatin1Char('/');
}

// True when file holds a library that loads; otherwise says the file is damaged.
bool loadsOrSaysDamaged(const QString& file) {
    if (CheckStoredFile(file).status == LoadStatus::Loaded)
        return true;
    showMessage(QCoreApplication::translate("TGcTzFrm", "文件已经被损坏！"), kCaption(),
                MsgIcon::Error);
    return false;
}

// Lists name at the top of the ledger and writes the ledger file.
void addEntry(const QString& name) {
    auto entry = std::make_unique<TGcOb>();
    entry->Mc = toGbk(name);
    entry->CreDate = NowCreDate();
    app().GcList->InsertOb(0, std::move(entry));
    SaveLedgerFile();
}

} // namespace

// 导出信息库
void TGcTzFrm::fcOutlookBar1OutlookList1Items3Click() {
    const QString name = SelectedName();
    if (name.isEmpty())
        return;
    if (!IsLegalLibraryName(name)) {
        showMessage(IllegalLibraryNameText(), kCaption(), MsgIcon::Error);
        return;
    }
    // The question about an existing file is asked below, once the extension is known, so the
    // dialog does not ask it as well.
    FileRequest request{QCoreApplication::translate("TGcTzFrm", "导出信息库文件"), backupFolder(),
                        kFilter(), name + QStringLiteral(".xxk")};
    request.confirmOverwrite = false;
    QString target = prompter().saveFileName(request);
    if (target.isEmpty())
        return;
    if (!target.contains(QStringLiteral(".xxk"), Qt::CaseInsensitive))
        target += QStringLiteral(".xxk");
    const QString exportName = stem(target);
    const QString source = libraryFile(name);
    if (QFileInfo::exists(target)) {
        if (showMessage(tr("要导出的目录下存在同名文件，是否覆盖此文件？"), kCaption(),
                        MsgIcon::Warning, MbYes | MbNo) == MbYes)
            CopyFileReplacing(source, target);
    } else {
        CopyFileReplacing(source, target);
    }
    // The documents go beside the file, in a folder named like it; never into the folder
    // holding it or above.
    const QString trimmed = exportName.trimmed();
    if (!trimmed.isEmpty() && trimmed != QLatin1String(".") && trimmed != QLatin1String(".."))
        CopyLibraryFolder(libraryDocFolder(name), folderBeside(target, exportName));
}

// 导入信息库
void TGcTzFrm::fcOutlookBar1OutlookList1Items4Click() {
    const QString source =
        prompter().openFileName({QCoreApplication::translate("TGcTzFrm", "导入信息库文件"),
                                 backupFolder(), kFilter(), QString()});
    if (!source.isEmpty() && app().GcList) {
        const QString name = stem(source);
        if (!QFileInfo(source).isFile()) {
            showMessage(tr("要导入的信息库库文件不存在！"), kCaption(), MsgIcon::Error);
        } else if (!IsLegalLibraryName(name)) {
            showMessage(IllegalLibraryNameText(), kCaption(), MsgIcon::Error);
        } else if (!QFileInfo::exists(libraryFile(name))) {
            // Listed only once its file loads and is really there.
            if (loadsOrSaysDamaged(source)) {
                EnsureLibraryFolder();
                // Listed last, once its file and documents are in place.
                if (CopyFileReplacing(source, libraryFile(name))) {
                    CopyLibraryFolder(folderBeside(source, name), libraryDocFolder(name));
                    addEntry(name);
                }
            }
        } else {
            const QByteArray mc = toGbk(name);
            bool listed = false;
            for (int i = 0; i < app().GcList->Count() && !listed; ++i)
                listed = app().GcList->at(i)->Mc == mc;
            if (listed) {
                showMessage(QCoreApplication::translate(
                                "TGcTzFrm",
                                "信息库已经存在列表中！不能导入，如果你确认\r\n需要导入，"
                                "请先重命名原有信息库再导入"),
                            kCaption(), MsgIcon::Error);
            } else if (loadsOrSaysDamaged(libraryFile(name))) {
                // The file already sits in the library folder: list it and bring the documents.
                CopyLibraryFolder(folderBeside(source, name), libraryDocFolder(name));
                addEntry(name);
            }
        }
    }
    FillList();
}
