// Copies of records with their files: each document that arrives as a copy draws a new
// identifier from the library's counter and gets its own copy of the file, so that no two
// records share a file; the copies arrive only when every file was copied.
#include "LibraryEditor.h"

#include "DocFiles.h"
#include "DocFolder.h"
#include "DocImport.h"
#include "DocKinds.h"
#include "EditStep.h"
#include "Gbk.h"
#include "LibraryPaths.h"
#include "LibraryView.h"

#include <QDir>
#include <QFile>
#include <limits>

using namespace edit;

namespace {

EditOutcome refusedFor(std::optional<Refusal> why) {
    EditOutcome out;
    out.refused = why.value_or(Refusal{});
    return out;
}

// The walk over the copies: every document gets its identifier and its file, or the files
// made so far go again and the counter is set back.
class Renewal {
public:
    Renewal(TCodeList& records, const QString& sourceFolder, const QString& folder)
        : records_(records), source_(sourceFolder), folder_(folder), counter_(records.GetMaxId()) {}

    std::optional<Refusal> run(TCxOb* record, const QString& path) {
        auto* ob = dynamic_cast<TCodeOb*>(record);
        if (!ob)
            return std::nullopt;
        if (isDocument(ob))
            return renew(*ob, path);
        const QString below = path + fromGbk(ob->Mc) + u'/';
        for (int i = 0; ob->ChildList && i < ob->ChildList->Count(); ++i)
            if (auto why = run(ob->ChildList->at(i), below))
                return why;
        return std::nullopt;
    }

    void takeBack() {
        for (const QString& file : made_)
            QFile::remove(file);
        records_.GetAttOb()->ID = counter_;
    }

private:
    std::optional<Refusal> renew(TCodeOb& ob, const QString& path) {
        const QString name = fromGbk(ob.Mc);
        // The source's record may have left its library since the copy was taken: its file
        // then waits in the holding folder, and is copied from there.
        const QString file = fileOf(&ob);
        const QString source = file.isEmpty() ? QString() : DocFolder(source_).locateByName(file);
        const auto failed = [&] {
            return Refusal{rules::filesNotCopied({path + name + DocumentExtension(ob.NodeStyle)}),
                           false, true};
        };
        if (source.isEmpty())
            return failed();
        // The copy never replaces a file: one left under the identifier given makes it report
        // so, and the next identifier is tried.
        for (;;) {
            const qint32 id = NextDocumentId(records_, folder_, name, ob.NodeStyle, false);
            if (id == 0)
                return Refusal{rules::noIdentifierLeft(), false, true};
            records_.IncMaxId();
            const QString target = folder_ + DocumentFileName(name, id, ob.NodeStyle);
            const CopyResult copied = CopyDocumentFileUpTo(source, target, CopyMode::NewFile,
                                                           std::numeric_limits<qint64>::max());
            if (copied == CopyResult::Exists)
                continue;
            if (copied != CopyResult::Copied)
                return failed();
            ob.ID = id;
            made_ << target;
            return std::nullopt;
        }
    }

    TCodeList& records_;
    QString source_;
    QString folder_;
    qint32 counter_;
    QStringList made_;
};

} // namespace

EditOutcome LibraryEditor::CopyInto(std::vector<RecordPath> sources, const RecordPath& folder,
                                    int index) {
    std::vector<RecordPath> tops = Tops(std::move(sources));
    if (!tops.empty() && tops.front().empty())
        return refusedFor(Refusal{rules::rootNotCopied()});
    std::vector<const TCxOb*> records;
    for (const RecordPath& path : tops) {
        const TCxOb* record = anyRecordAt(Records(), path);
        if (!record)
            return refusedFor(std::nullopt);
        records.push_back(record);
    }
    return CopyInto(records, history_.Folder().folder(), folder, index);
}

EditOutcome LibraryEditor::CopyInto(const std::vector<const TCxOb*>& records,
                                    const QString& sourceFolder, const RecordPath& folder,
                                    int index) {
    auto* top = dynamic_cast<TCodeList*>(Records());
    if (!top || records.empty())
        return refusedFor(std::nullopt);
    // Everything is checked before anything changes, so a copy arrives whole or not at all.
    TCodeOb* owner = folder.empty() ? nullptr : recordAt(top, folder);
    if (!folder.empty() && (!owner || owner->NodeStyle != TDocType::DtFolder))
        return refusedFor(std::nullopt);
    tcxlist* list = folder.empty() ? top : owner->ChildList.get();
    const int count = list ? list->Count() : 0;
    if (index > count)
        return refusedFor(std::nullopt);
    int nested = 0;
    for (const TCxOb* record : records)
        nested = std::max(nested, NestedLists(*record));
    if (auto why = rules::fitsBelow(int(folder.size()) + 1, nested))
        return refusedFor(why);

    std::vector<std::unique_ptr<TCxOb>> copies;
    for (const TCxOb* record : records)
        copies.push_back(record->CopySelf());
    const QString docFolder = history_.Folder().folder();
    QDir().mkpath(docFolder); // a library may have lost its document folder
    Renewal renewal(*top, sourceFolder, docFolder);
    for (const auto& copy : copies)
        if (auto why = renewal.run(copy.get(), QString())) {
            renewal.takeBack();
            return refusedFor(why);
        }

    EditOutcome out;
    const int first = index < 0 ? count : index;
    for (size_t i = 0; i < copies.size(); ++i) {
        const bool madeList = !list;
        if (madeList) {
            owner->ChildList = std::make_unique<tcxlist>();
            list = owner->ChildList.get();
            if (LibraryView* view = history_.View())
                view->listChanged(folder, list);
        }
        const RecordPath at = childPath(folder, first + int(i));
        TCxOb* placed = copies[i].get();
        list->InsertOb(at.back(), std::move(copies[i]));
        if (LibraryView* view = history_.View())
            view->arrived(at, placed);
        history_.Arrived(at, madeList, EditHistory::Files::Travel);
        out.at.push_back(at);
    }
    return out;
}
