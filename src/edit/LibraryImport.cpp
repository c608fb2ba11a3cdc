// Files and folders from outside into a library: DocImport's walk makes the records and the
// copies of their files, and AddRecords places the records, as for every command that adds
// records with their files made already.
#include "LibraryEditor.h"

#include "DocFolder.h"

#include <algorithm>

int ImportOutcome::added() const {
    return int(std::ranges::count(files, ImportedFile::Outcome::Added, &ImportedFile::outcome));
}

ImportOutcome LibraryEditor::Import(const QList<QFileInfo>& sources, const RecordPath& folder,
                                    int index, ImportOptions options) {
    ImportOutcome out;
    auto* counter = dynamic_cast<TCodeList*>(Records());
    if (!counter) {
        out.placed.refused = Refusal{};
        return out;
    }
    // Folders nested deeper than the library can be read back with are refused whole, before
    // any file is copied.
    int nested = 0;
    for (const QFileInfo& info : sources)
        nested = std::max(nested, NestedImportFolders(info, options.listing));
    if (auto why = CanAddInto(folder, nested)) {
        out.placed.refused = std::move(why);
        return out;
    }

    DocImport import(*counter, history_.Folder().folder());
    import.SetSkipped(std::move(options.skip));
    if (options.listing)
        import.SetListing(options.listing);
    import.OnStep = std::move(options.onStep);
    if (options.onThreads)
        import.CopyOnThreads();
    tcxlist made;
    for (const QFileInfo& info : sources)
        if (std::unique_ptr<TCodeOb> record = import.Import(info))
            made.AddOb(std::move(record));
    // The documents whose copies failed on the threads leave the records here.
    import.Finish(made);

    std::vector<std::unique_ptr<TCxOb>> records;
    records.reserve(size_t(made.Count()));
    while (made.Count() > 0)
        records.push_back(made.TakeOb(made.Count() - 1));
    std::ranges::reverse(records);

    out.placed = AddRecords(folder, index, std::move(records));
    out.files = import.Files();
    if (!out.placed.done()) {
        import.RemoveCopies(); // no record names them
        for (ImportedFile& file : out.files)
            file.record = nullptr;
    }
    return out;
}
