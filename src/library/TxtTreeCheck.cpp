// The library check of the library window: the records against the document folder, shown
// as a report with three repairs. Unregistered files are put into a new folder
// "未登记文档"; the records of missing files are removed after a question; a missing
// document is relinked to a chosen file, which is copied in. Like every other command, the
// repairs change the files at once and the records in memory, which reach the library file
// when it is saved.
#include "TxtTreeU.h"

#include "AppState.h"
#include "BulkRun.h"
#include "CheckLibU.h"
#include "DocFiles.h"
#include "Gbk.h"
#include "LibraryCheck.h"
#include "LibraryFiles.h"
#include "LibrarySearch.h"
#include "Prompter.h"
#include "TxtTreeOps.h"

#include <QCoreApplication>
#include <QFile>
#include <QFileInfo>
#include <QPushButton>
#include <QRegularExpression>
#include <QSet>

using namespace txtops;

namespace {

void collectIds(const tcxlist* list, QSet<qint32>& ids) {
    for (int i = 0; list && i < list->Count(); ++i)
        if (const auto* ob = dynamic_cast<const TCodeOb*>(list->at(i))) {
            if (ob->NodeStyle != TDocType::DtFolder)
                ids.insert(ob->ID);
            collectIds(ob->ChildList.get(), ids);
        }
}

struct Adopted {
    std::unique_ptr<TCodeOb> folder;
    QStringList notDocuments; // of no kind the library keeps
    QStringList notRenamed;   // could not be renamed to the library's pattern
};

// Records for the unregistered files of the folder. A file named as the library names its
// documents, "<name>_<ID>" and the extension of its kind, keeps its name and identifier when
// both are free; any other document is renamed to that pattern under a new identifier.
Adopted adoptFiles(TTxtFrm& frm, const QStringList& files) {
    static const QRegularExpression pattern(QStringLiteral("^(.*)_(\\d{1,9})\\.[^.]+$"));
    TCodeList& records = *app().CurCodeList;
    QSet<qint32> ids;
    collectIds(&records, ids);
    Adopted out;
    out.folder = std::make_unique<TCodeOb>();
    out.folder->Mc =
        toGbk(QCoreApplication::translate("TTxtFrm", "未登记文档", "the folder of adopted files"));
    out.folder->ChildList = std::make_unique<tcxlist>();
    const QString folder = libraryDocFolder(frm.LibraryName());
    for (const QString& file : files) {
        const QFileInfo info(folder + file);
        const std::optional<TDocType> kind = DocKindOfFile(file);
        if (!kind) {
            out.notDocuments << file;
            continue;
        }
        QString name = DocumentNameOfFile(file);
        qint32 id = 0;
        const QRegularExpressionMatch m = pattern.match(file);
        if (m.hasMatch()) {
            name = m.captured(1);
            // "x_5.DOCX" and "x_05.docx" are documents of their kind, but not under the name
            // the library gives document 5: they get a new identifier and that name.
            if (DocumentFileName(name, m.captured(2).toInt(), *kind) == file)
                id = m.captured(2).toInt();
        }
        // The record keeps its name as stored bytes; the file must be found under that name.
        const QString stored = fromGbk(toGbk(name));
        if (id < 1 || ids.contains(id) || stored != name) {
            id = frm.AllocDocumentId(stored, *kind);
            const QString renamed = frm.DocumentPath(stored, id, *kind);
            if (!QFile::rename(info.filePath(), renamed)) {
                out.notRenamed << file;
                continue;
            }
            frm.Undo().FileRenamed(file, QFileInfo(renamed).fileName());
        }
        ids.insert(id);
        if (id >= records.GetMaxId())
            records.GetAttOb()->ID = id + 1;
        auto ob = std::make_unique<TCodeOb>();
        ob->Mc = toGbk(stored);
        ob->ID = id;
        ob->NodeStyle = *kind;
        out.folder->ChildList->AddOb(std::move(ob));
    }
    return out;
}

} // namespace

void TTxtFrm::AdoptUnregistered(const QStringList& files) {
    Adopted adopted;
    int added = 0;
    {
        UndoStack::Scope step(Undo(), UndoVerb("CheckAdopt"));
        adopted = adoptFiles(*this, files);
        added = adopted.folder->ChildList->Count();
        if (added > 0) {
            MTV->Clear(); // the nodes point into the list that grows below
            // The files were registered where they lie: undone, the folder leaves them there.
            const int at = app().CurCodeList->AddOb(std::move(adopted.folder));
            Undo().History().Arrived({at}, false, EditHistory::Files::Stay);
        }
    }
    if (added > 0) {
        BuildTree(MTV, app().CurCodeList.get(), LibraryName());
        TMyTreeNode* root = MTV->ItemAt(0);
        TMyTreeNode* node = root->Item(root->Count() - 1);
        node->SetExpanded(true);
        node->SetSelected(true);
    }
    BulkSummary summary(QCoreApplication::translate("TTxtFrm", "有 %1 个文件没有登记："));
    for (const QString& file : adopted.notDocuments)
        summary.skip(QCoreApplication::translate("TTxtFrm", "不是信息库能保存的文档"), file);
    for (const QString& file : adopted.notRenamed)
        summary.skip(QCoreApplication::translate("TTxtFrm", "无法改名"), file);
    summary.done(added > 0 ? QCoreApplication::translate(
                                 "TTxtFrm", "已登记 %1 个文件，放在“未登记文档”文件夹中。")
                                 .arg(added)
                           : QCoreApplication::translate("TTxtFrm", "已登记 0 个文件。"));
    summary.show(caption());
}

void TTxtFrm::OfferUnsavedFiles(const QStringList& files) {
    if (files.isEmpty() || !app().CurCodeList)
        return;
    constexpr int kNamesShown = 10;
    QString names = files.mid(0, kNamesShown).join(QLatin1Char('\n'));
    if (files.size() > kNamesShown)
        names += QLatin1Char('\n') +
                 QCoreApplication::translate("TTxtFrm", "……等 %1 个文件").arg(files.size());
    const MsgButton answer = showMessage(
        QCoreApplication::translate(
            "TTxtFrm",
            "上次使用本信息库时程序没有正常结束。文档文件夹中有 %1 个文件没有登记在信息库中"
            "（多半是当时导入或粘贴的文档）：\n%2\n\n选“是”把它们登记到“未登记文档”文件夹，"
            "选“否”删除它们，选“取消”暂不处理（以后可用“检查信息库”处理）。")
            .arg(files.size())
            .arg(names),
        caption(), MsgIcon::Question, MbYes | MbNo | MbCancel, MbYes);
    if (answer == MbYes) {
        AdoptUnregistered(files);
        return;
    }
    if (answer != MbNo)
        return;
    QStringList kept;
    for (const QString& file : files)
        if (!HoldDocumentFile(file))
            kept << file;
    if (!kept.isEmpty())
        showMessage(QCoreApplication::translate("TTxtFrm", "以下文件无法删除：\n%1")
                        .arg(kept.join(QLatin1Char('\n'))),
                    caption(), MsgIcon::Warning);
}

void TTxtFrm::N_CheckLibClick() {
    const QString folder = libraryDocFolder(LibraryName());
    // Besides the folder's faults, the documents whose text the search could not read.
    auto check = [this, &folder] {
        LibraryCheckReport made = CheckLibrary(*app().CurCodeList, folder);
        if (search_)
            NoteUnreadable(made, *app().CurCodeList, search_->Unreadable());
        return made;
    };
    LibraryCheckReport report = check();
    TCheckLibFrm dlg(this);
    dlg.ShowReport(report);

    auto rebuild = [this] {
        BuildTree(MTV, app().CurCodeList.get(), LibraryName());
        MTV->ItemAt(0)->SetSelected(true);
    };
    auto recheck = [&] {
        report = check();
        dlg.ShowReport(report);
    };

    connect(dlg.bbtnAdopt, &QPushButton::clicked, &dlg, [&] {
        AdoptUnregistered(report.unregistered);
        recheck();
    });

    connect(dlg.bbtnRemoveMissing, &QPushButton::clicked, &dlg, [&] {
        const qsizetype n = report.missing.size();
        if (n == 0)
            return;
        if (showMessage(
                QCoreApplication::translate("TTxtFrm", "将删除 %1 个文件缺失的文档记录，是否继续？")
                    .arg(n),
                caption(), MsgIcon::Warning, MbYes | MbNo, MbNo) != MbYes)
            return;
        UndoStack::Scope step(Undo(), UndoVerb("CheckRemoveMissing"));
        MTV->Clear(); // the nodes point at the records taken out below
        std::vector<std::pair<tcxlist*, const TCxOb*>> gone;
        for (const CheckedDocument& doc : report.missing)
            gone.emplace_back(doc.parent, doc.record);
        Undo().RemoveRecords(gone);
        rebuild();
        recheck();
        showMessage(
            QCoreApplication::translate("TTxtFrm", "已删除 %1 个文件缺失的文档记录。").arg(n),
            caption(), MsgIcon::Information);
    });

    connect(dlg.bbtnRelink, &QPushButton::clicked, &dlg, [&] {
        const int index = dlg.SelectedMissing();
        if (index < 0)
            return;
        const CheckedDocument doc = report.missing[index];
        const TDocType kind = doc.record->NodeStyle;
        FileRequest request;
        request.caption = QCoreApplication::translate("TTxtFrm", "为“%1”选择文件").arg(doc.place);
        request.filter = ExportFilter(kind);
        const QString source = prompter().openFileName(request);
        if (source.isEmpty())
            return;
        // The file must be of the document's kind: its extension, whatever its letter case.
        if (!QFileInfo(source).fileName().endsWith(DocumentExtension(kind), Qt::CaseInsensitive)) {
            showMessage(
                QCoreApplication::translate("TTxtFrm", "所选文件不是%1！").arg(DocKindLabel(kind)),
                caption(), MsgIcon::Error);
            return;
        }
        if (!CopyDocumentFile(source, folder + doc.fileName, CopyMode::NewFile, nullptr,
                              SourceLinks::Follow)) {
            showMessage(QCoreApplication::translate("TTxtFrm", "拷贝文件出错！"), caption(),
                        MsgIcon::Error);
            return;
        }
        UndoStack::Scope step(Undo(), UndoVerb("CheckRelink"));
        Undo().FileAdded(doc.fileName);
        recheck();
    });

    prompter().execDialog(dlg);
}
