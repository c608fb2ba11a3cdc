// Copies of records, from this library or another (the attached one, a copy taken before a
// library was closed): each arrives with everything below it, every document with a new
// identifier from the library's counter and a file of its own, so that no two records share a
// file. Whatever the copy could not finish is taken back before anything is placed.
#include "LibraryEditor.h"

#include "DocFiles.h"
#include "DocFolder.h"
#include "DocImport.h"
#include "Gbk.h"
#include "LibraryPaths.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <limits>

using namespace edit;

namespace {

// Copies a document file into a new file, never over one that is there; the document folder
// is made again when it has gone missing since the library was made.
CopyResult copyNewFile(const QString& from, const QString& to) {
    constexpr qint64 kNoLimit = std::numeric_limits<qint64>::max();
    const CopyResult copied = CopyDocumentFileUpTo(from, to, CopyMode::NewFile, kNoLimit);
    if (copied != CopyResult::Failed)
        return copied;
    const QString folder = QFileInfo(to).absolutePath();
    if (QFileInfo::exists(folder) || !QFileInfo::exists(from) || !QDir().mkpath(folder))
        return copied;
    return CopyDocumentFileUpTo(from, to, CopyMode::NewFile, kNoLimit);
}

// The walk over the copies: every document gets its identifier and file, the files made are
// remembered so that a walk cut short takes them away, and the documents whose files could
// not be copied are taken out of the copies.
class Renewal {
public:
    Renewal(TCodeList& counter, const QString& source, const QString& target)
        : counter_(counter), source_(source), target_(target), start_(counter.GetMaxId()) {}

    enum class Result { Copied, NotCopied, NoIdentifier };

    Result renew(TCodeOb& ob, const QString& path) {
        const QString name = fromGbk(ob.Mc);
        // A name that would lead out of the document folder names no file to read or write.
        // The source's record may have left its library since the copy was taken: its file
        // then waits in the holding folder, and is copied from there.
        const QString from = IsPlainFileName(name)
                                 ? source_.locateByName(DocumentFileName(name, ob.ID, ob.NodeStyle))
                                 : QString();
        // The copy itself never replaces a file: one left under the identifier given makes it
        // report so, and the next identifier is tried, with no look into the folder beforehand.
        for (;;) {
            const qint32 id = NextDocumentId(counter_, target_, name, ob.NodeStyle, from.isEmpty());
            if (id == 0)
                return Result::NoIdentifier;
            counter_.IncMaxId();
            if (from.isEmpty()) {
                failed_ << path + name + DocumentExtension(ob.NodeStyle);
                return Result::NotCopied;
            }
            const QString to = target_ + DocumentFileName(name, id, ob.NodeStyle);
            const CopyResult copied = copyNewFile(from, to);
            if (copied == CopyResult::Exists)
                continue;
            if (copied != CopyResult::Copied) {
                failed_ << path + name + DocumentExtension(ob.NodeStyle);
                return Result::NotCopied;
            }
            ob.ID = id;
            made_ << to;
            return Result::Copied;
        }
    }

    // Every document of list and below it; false when the counter ran out.
    bool run(tcxlist* list, const QString& path) {
        for (int i = 0; list && i < list->Count(); ++i) {
            auto* ob = dynamic_cast<TCodeOb*>(list->at(i));
            if (!ob)
                continue;
            if (ob->NodeStyle != TDocType::DtFolder) {
                const Result result = renew(*ob, path);
                if (result == Result::NoIdentifier)
                    return false;
                if (result == Result::NotCopied)
                    list->TakeOb(i--);
                continue;
            }
            if (!run(ob->ChildList.get(), path + fromGbk(ob->Mc) + QLatin1Char('/')))
                return false;
        }
        return true;
    }

    // The files made so far go, and the counter is set back.
    void takeBack() {
        for (const QString& file : made_)
            QFile::remove(file);
        made_.clear();
        counter_.GetAttOb()->ID = start_;
    }

    const QStringList& failed() const { return failed_; }

private:
    TCodeList& counter_;
    DocFolder source_;
    QString target_;
    qint32 start_;
    QStringList made_;
    QStringList failed_;
};

} // namespace

EditOutcome LibraryEditor::CopyInto(const std::vector<const TCxOb*>& records,
                                    const QString& sourceDocFolder, const RecordPath& folder,
                                    int index) {
    EditOutcome out;
    auto* counter = dynamic_cast<TCodeList*>(Records());
    if (!counter) {
        out.refused = Refusal{};
        return out;
    }
    int nested = 0;
    for (const TCxOb* record : records)
        if (record)
            nested = std::max(nested, NestedLists(*record));
    if (auto why = CanAddInto(folder, nested)) {
        out.refused = std::move(why);
        return out;
    }
    const tcxlist* list = listAt(Records(), folder);
    if (index > (list ? list->Count() : 0)) {
        out.refused = Refusal{};
        return out;
    }
    tcxlist copies;
    for (const TCxOb* record : records)
        if (record)
            copies.AddOb(record->CopySelf());
    Renewal renewal(*counter, sourceDocFolder, history_.Folder().folder());
    // A folder copied alone names its documents from inside it.
    auto* alone = copies.Count() == 1 ? dynamic_cast<TCodeOb*>(copies.at(0)) : nullptr;
    tcxlist* walked =
        alone && alone->NodeStyle == TDocType::DtFolder ? alone->ChildList.get() : &copies;
    if (!renewal.run(walked, QString())) {
        renewal.takeBack();
        out.refused = Refusal{rules::noIdentifierLeft(), false, true};
        return out;
    }
    out.uncopied = renewal.failed();
    if (copies.Count() == 0) {
        renewal.takeBack();
        out.refused = Refusal{};
        return out;
    }
    std::vector<std::unique_ptr<TCxOb>> placed;
    while (copies.Count() > 0)
        placed.push_back(copies.TakeOb(0));
    EditOutcome added = AddRecords(folder, index, std::move(placed));
    if (!added.done()) { // cannot happen: the place was checked
        renewal.takeBack();
        return added;
    }
    added.uncopied = out.uncopied;
    return added;
}

EditOutcome LibraryEditor::CopyInto(std::vector<RecordPath> sources, const RecordPath& folder,
                                    int index) {
    std::vector<RecordPath> tops = Tops(std::move(sources));
    EditOutcome out;
    if (!tops.empty() && tops.front().empty()) {
        out.refused = Refusal{rules::rootNotCopied()};
        return out;
    }
    std::vector<const TCxOb*> records;
    for (const RecordPath& path : tops) {
        const TCxOb* record = anyRecordAt(Records(), path);
        if (!record) {
            out.refused = Refusal{};
            return out;
        }
        records.push_back(record);
    }
    return CopyInto(records, history_.Folder().folder(), folder, index);
}
