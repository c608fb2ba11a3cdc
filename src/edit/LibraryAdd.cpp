// Records that come into a library with their files made already: imported files and
// folders, new blank documents. The change places them, tells the view and records them in the
// history as one place does for every such command.
#include "LibraryEditor.h"

#include "LibraryPaths.h"
#include "LibraryView.h"

#include <algorithm>

using namespace edit;

std::optional<Refusal> LibraryEditor::CanAddInto(const RecordPath& folder, int nested) const {
    if (!Records())
        return Refusal{};
    const TCodeOb* owner = folder.empty() ? nullptr : recordAt(Records(), folder);
    if (!folder.empty() && (!owner || owner->NodeStyle != TDocType::DtFolder))
        return Refusal{};
    // A folder's list lies one level below it; a list it has already fits there.
    if (owner && owner->ChildList && nested == 0)
        return std::nullopt;
    return rules::fitsBelow(int(folder.size()) + 1, nested);
}

EditOutcome LibraryEditor::AddRecords(const RecordPath& folder, int index,
                                      std::vector<std::unique_ptr<TCxOb>> records) {
    EditOutcome out;
    std::erase(records, nullptr);
    int nested = 0;
    for (const auto& record : records)
        nested = std::max(nested, NestedLists(*record));
    if (auto why = CanAddInto(folder, nested)) {
        out.refused = std::move(why);
        return out;
    }
    TCodeOb* owner = folder.empty() ? nullptr : recordAt(Records(), folder);
    tcxlist* list = owner ? owner->ChildList.get() : Records();
    const int count = list ? list->Count() : 0;
    if (index > count) {
        out.refused = Refusal{};
        return out;
    }
    if (records.empty())
        return out;
    const bool madeList = !list;
    if (madeList) {
        owner->ChildList = std::make_unique<tcxlist>();
        list = owner->ChildList.get();
        if (LibraryView* view = history_.View())
            view->listChanged(folder, list);
    }
    int at = index < 0 ? count : index;
    for (auto& record : records) {
        TCxOb* placed = record.get();
        list->InsertOb(at, std::move(record));
        const RecordPath path = childPath(folder, at);
        if (LibraryView* view = history_.View())
            view->arrived(path, placed);
        history_.Arrived(path, madeList);
        out.at.push_back(path);
        ++at;
    }
    return out;
}
