#include "DocImport.h"

#include "DocFiles.h"
#include "DocKinds.h"
#include "FileUtils.h"
#include "Gbk.h"

#include <QDir>
#include <QFile>
#include <algorithm>

std::optional<TDocType> ImportedKind(const QString& fileName) {
    return DocKindOfFile(fileName);
}

QString ImportedName(const QFileInfo& file) {
    return fromGbk(toGbk(DocumentNameOfFile(file.filePath())));
}

bool IsAcceptedDocumentName(const QString& name) {
    if (!IsPlainFileName(name))
        return false;
    for (const QChar c : name)
        if (c.category() == QChar::Other_Control)
            return false;
    return true;
}

bool IsDocumentName(const QString& name) {
    return !name.isEmpty() && IsAcceptedDocumentName(name);
}

bool DocumentNameFits(const QString& name, TDocType kind) {
    const QString longest = DocumentFileName(name, kMaxDocumentId, kind);
#ifdef Q_OS_WIN
    return longest.size() <= 255;
#else
    return QFile::encodeName(longest).size() <= 255;
#endif
}

qint32 NextDocumentId(TCodeList& records, const QString& folder, const QString& name, TDocType kind,
                      bool lookInFolder) {
    if (records.GetMaxId() < 1)
        records.GetAttOb()->ID = 1;
    // The counter must be able to move past the identifier given, or it would wrap round and
    // give identifiers again.
    while (lookInFolder && records.GetMaxId() < kMaxDocumentId &&
           FileOrLinkExists(folder + DocumentFileName(name, records.GetMaxId(), kind)))
        records.IncMaxId();
    return records.GetMaxId() >= kMaxDocumentId ? 0 : records.GetMaxId();
}

QFileInfoList ImportEntries(const QString& folder) {
    return QDir(folder).entryInfoList(QDir::AllEntries | QDir::NoDotAndDotDot,
                                      QDir::DirsFirst | QDir::Name | QDir::IgnoreCase);
}

QFileInfoList ImportListing::Entries(const QString& folder) {
    auto it = folders_.find(folder);
    if (it == folders_.end())
        it = folders_.insert(folder, ImportEntries(folder));
    return *it;
}

namespace {

QFileInfoList entriesOf(const QFileInfo& info, ImportListing* listing) {
    return listing ? listing->Entries(info.filePath()) : ImportEntries(info.filePath());
}

// A folder the walk goes into: any folder named by the user, and below it folders that are
// no links.
bool walkedInto(const QFileInfo& info, bool top) {
    return info.isDir() && (top || !info.isSymLink());
}

int countFiles(const QFileInfo& info, bool top, ImportListing* listing) {
    if (!walkedInto(info, top))
        return 1;
    int count = 0;
    for (const QFileInfo& entry : entriesOf(info, listing))
        count += countFiles(entry, false, listing);
    return count;
}

int nestedFolders(const QFileInfo& info, bool top, ImportListing* listing) {
    if (!walkedInto(info, top))
        return 0;
    int deepest = 0;
    for (const QFileInfo& entry : entriesOf(info, listing))
        deepest = std::max(deepest, nestedFolders(entry, false, listing));
    return deepest + 1;
}

void collectDocuments(const QFileInfo& info, bool top, QStringList& files, ImportListing* listing) {
    if (walkedInto(info, top)) {
        for (const QFileInfo& entry : entriesOf(info, listing))
            collectDocuments(entry, false, files, listing);
    } else if (!info.isDir() && ImportedKind(info.fileName())) {
        files << info.filePath();
    }
}

} // namespace

int CountImportFiles(const QFileInfo& info, ImportListing* listing) {
    return countFiles(info, true, listing);
}

int NestedImportFolders(const QFileInfo& info, ImportListing* listing) {
    return nestedFolders(info, true, listing);
}

QStringList DocumentsToImport(const QFileInfo& info, ImportListing* listing) {
    QStringList files;
    collectDocuments(info, true, files, listing);
    return files;
}

DocImport::DocImport(TCodeList& records, QString folder)
    : records_(records), folder_(std::move(folder)) {}

std::unique_ptr<TCodeOb> DocImport::Import(const QFileInfo& info, bool top) {
    if (stopped_)
        return nullptr;
    if (walkedInto(info, top))
        return importFolder(info);
    if (OnStep)
        OnStep();
    if (info.isDir()) {
        walked(info, ImportedFile::Outcome::NotDocument);
        return nullptr;
    }
    return importFile(info);
}

void DocImport::RemoveCopies() const {
    for (const ImportedFile& file : files_)
        if (file.outcome == ImportedFile::Outcome::Added)
            QFile::remove(folder_ + file.file);
}

ImportedFile& DocImport::walked(const QFileInfo& info, ImportedFile::Outcome outcome) {
    ImportedFile file;
    file.source = info.filePath();
    file.outcome = outcome;
    files_.push_back(std::move(file));
    return files_.back();
}

std::unique_ptr<TCodeOb> DocImport::importFolder(const QFileInfo& info) {
    auto folder = std::make_unique<TCodeOb>();
    folder->Mc = toGbk(info.fileName());
    folder->NodeStyle = TDocType::DtFolder;
    folder->ChildList = std::make_unique<tcxlist>();
    for (const QFileInfo& entry : entriesOf(info, listing_))
        if (std::unique_ptr<TCodeOb> child = Import(entry, false))
            folder->ChildList->AddOb(std::move(child));
    return folder;
}

std::unique_ptr<TCodeOb> DocImport::importFile(const QFileInfo& info) {
    using Outcome = ImportedFile::Outcome;
    const std::optional<TDocType> kind = ImportedKind(info.fileName());
    if (!kind) {
        walked(info, Outcome::NotDocument);
        return nullptr;
    }
    const QString name = ImportedName(info);
    if (!IsDocumentName(info.completeBaseName()) || !IsDocumentName(name)) {
        walked(info, Outcome::BadName).name = info.completeBaseName();
        return nullptr;
    }
    if (!DocumentNameFits(name, *kind)) {
        walked(info, Outcome::TooLong).name = name;
        return nullptr;
    }
    if (skip_.contains(info.filePath())) {
        walked(info, Outcome::Duplicate).name = name;
        return nullptr;
    }
    if (!folderMade_) // a library may have lost its document folder, or never had one
        folderMade_ = QDir().mkpath(folder_);
    // The first free identifier from the counter: a file left under one stops the copy, and
    // the counter moves past it.
    for (;;) {
        const qint32 id = NextDocumentId(records_, folder_, name, *kind, false);
        if (id == 0) {
            stopped_ = true;
            walked(info, Outcome::NoIdentifier).name = name;
            return nullptr;
        }
        const QString file = DocumentFileName(name, id, *kind);
        QString why;
        const CopyResult copied =
            CopyDocumentFileUpTo(info.filePath(), folder_ + file, CopyMode::NewFile,
                                 std::numeric_limits<qint64>::max(), &why);
        if (copied == CopyResult::Exists) {
            records_.IncMaxId();
            continue;
        }
        if (copied != CopyResult::Copied) {
            ImportedFile& failed = walked(info, Outcome::Failed);
            failed.name = name;
            failed.why = why;
            return nullptr;
        }
        records_.IncMaxId();
        auto ob = std::make_unique<TCodeOb>();
        ob->Mc = toGbk(name);
        ob->NodeStyle = *kind;
        ob->ID = id;
        ImportedFile& added = walked(info, Outcome::Added);
        added.name = name;
        added.id = id;
        added.kind = *kind;
        added.file = file;
        added.record = ob.get();
        return ob;
    }
}
