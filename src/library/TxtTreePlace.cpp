// Keeping the user's place when a command rebuilds the library tree (moving a node, paste,
// drop). The records outlive the rebuild, so the open folders (with the setting to keep the
// place on) and the node to select are remembered by record and found again in the new tree.
#include "TxtTreeU.h"

#include "AppState.h"

#include <unordered_set>
#include <vector>

namespace {

// Calls f on every node of the view in tree order, without recursion.
template <class F> void forEachNode(TMyTreeView* view, F f) {
    if (view->ItemsCount() == 0)
        return;
    std::vector<TMyTreeNode*> stack{view->ItemAt(0)};
    while (!stack.empty()) {
        TMyTreeNode* node = stack.back();
        stack.pop_back();
        f(node);
        for (int i = node->Count(); i-- > 0;)
            stack.push_back(node->Item(i));
    }
}

} // namespace

void TTxtFrm::RebuildTree(const TCxOb* focus) {
    const bool keepPlace = app().KeepPlace;
    std::unordered_set<const TCxOb*> open;
    if (keepPlace)
        forEachNode(MTV, [&open](TMyTreeNode* node) {
            if (node->Expanded() && node->Level() > 0)
                open.insert(node->CodeOb);
        });
    // The build notes the focus's node as it makes it: no second walk through the tree.
    buildFocus_ = focus;
    builtFocus_ = nullptr;
    BuildTree(MTV, app().CurCodeList.get(), LibraryName());
    TMyTreeNode* found = builtFocus_;
    buildFocus_ = nullptr;
    builtFocus_ = nullptr;
    if (keepPlace) {
        // Children before parents: a folder opened before its child has children to show.
        std::vector<TMyTreeNode*> reopen;
        forEachNode(MTV, [&](TMyTreeNode* node) {
            if (node->Level() > 0 && open.count(node->CodeOb))
                reopen.push_back(node);
        });
        for (auto it = reopen.rbegin(); it != reopen.rend(); ++it)
            (*it)->SetExpanded(true);
    }
    // The node the command moved or brought is selected and shown, its folders opened, and
    // the location line tells where it is; without one, the root.
    if (!found && MTV->ItemsCount() > 0)
        found = MTV->ItemAt(0);
    if (found)
        found->SetSelected(true);
}
