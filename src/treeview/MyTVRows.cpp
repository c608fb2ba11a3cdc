// The rows the tree shows: a flat list of the nodes whose ancestors are all open, in
// pre-order, kept up to date in place by every change of the tree.
//
// Nodes remember their row only as a hint: a change above them moves them without telling
// them. Finding a node's row checks the hint, then its neighbours, then searches the list
// by tree order, so no change ever has to renumber the rows below it.
#include "MyTV.h"

namespace {

// Whether a comes before b in pre-order (both in the same tree).
bool precedes(const TMyTreeNode* a, const TMyTreeNode* b) {
    if (a == b)
        return false;
    const TMyTreeNode* x = a;
    const TMyTreeNode* y = b;
    while (x->Level() > y->Level())
        x = x->Parent();
    while (y->Level() > x->Level())
        y = y->Parent();
    if (x == y) // one is the other's ancestor, which comes first
        return a->Level() < b->Level();
    while (x->Parent() != y->Parent()) {
        x = x->Parent();
        y = y->Parent();
    }
    return x->Index() < y->Index();
}

} // namespace

int TMyTreeView::VisibleRowCount() const {
    ensureRows();
    return int(rows_.size());
}

TMyTreeNode* TMyTreeView::VisibleRowAt(int row) const {
    ensureRows();
    return row >= 0 && size_t(row) < rows_.size() ? rows_[size_t(row)] : nullptr;
}

void TMyTreeView::ensureRows() const {
    if (!rowsDirty_)
        return;
    rowsDirty_ = false;
    rowWork_ = 0;
    if (Filtering()) {
        buildFilterRows();
        return;
    }
    rows_.clear();
    levelRows_.clear();
    std::vector<TMyTreeNode*> stack;
    for (auto it = root_->children_.rbegin(); it != root_->children_.rend(); ++it)
        stack.push_back(it->get());
    while (!stack.empty()) {
        TMyTreeNode* node = stack.back();
        stack.pop_back();
        node->row_ = int(rows_.size());
        rows_.push_back(node);
        if (size_t(node->level_) >= levelRows_.size())
            levelRows_.resize(size_t(node->level_) + 1);
        ++levelRows_[size_t(node->level_)];
        if (node->expanded_)
            for (auto it = node->children_.rbegin(); it != node->children_.rend(); ++it)
                stack.push_back(it->get());
    }
}

void TMyTreeView::markRowsDirty() {
    rowsDirty_ = true;
    rows_.clear();
    levelRows_.clear();
    scheduleGeometry();
    viewport()->update();
    accessibleRowsReset();
}

bool TMyTreeView::rowBudgetSpent(size_t moved) {
    // Moving the rows below a change is cheap once, but a burst of changes between two
    // paints (closing every top-level folder, say) would move them again and again:
    // past a few passes' worth, the rows are rebuilt once when next needed instead.
    rowWork_ += moved;
    return rowWork_ > 4 * rows_.size() + 65536;
}

int TMyTreeView::rowOf(const TMyTreeNode* node) const {
    ensureRows();
    const int count = int(rows_.size());
    const int hint = node->row_;
    for (int row : {hint, hint + 1, hint - 1})
        if (row >= 0 && row < count && rows_[size_t(row)] == node)
            return node->row_ = row;
    int lo = 0;
    int hi = count;
    while (lo < hi) {
        const int mid = lo + (hi - lo) / 2;
        const TMyTreeNode* at = rows_[size_t(mid)];
        if (at == node)
            return node->row_ = mid;
        if (precedes(at, node))
            lo = mid + 1;
        else
            hi = mid;
    }
    return -1;
}

int TMyTreeView::successorRow(const TMyTreeNode* node) const {
    // The row of the first node after node's subtree: the next sibling of node or of its
    // nearest ancestor that has one. Every ancestor of a shown node is open, so that
    // sibling is shown too.
    for (const TMyTreeNode* n = node; n && !n->viewRoot_; n = n->parent_) {
        const size_t next = size_t(n->Index()) + 1;
        if (next < n->parent_->children_.size())
            return rowOf(n->parent_->children_[next].get());
    }
    ensureRows();
    return int(rows_.size());
}

void TMyTreeView::insertRows(int at, TMyTreeNode* top, bool withTop) {
    if (rowsDirty_)
        return;
    std::vector<TMyTreeNode*> added;
    std::vector<TMyTreeNode*> stack;
    const auto pushChildren = [&stack](const TMyTreeNode* node) {
        for (auto it = node->children_.rbegin(); it != node->children_.rend(); ++it)
            stack.push_back(it->get());
    };
    if (withTop)
        stack.push_back(top);
    else
        pushChildren(top);
    while (!stack.empty()) {
        TMyTreeNode* node = stack.back();
        stack.pop_back();
        added.push_back(node);
        if (node->expanded_)
            pushChildren(node);
    }
    if (added.empty())
        return;
    if (rowBudgetSpent(rows_.size() - size_t(at))) {
        markRowsDirty();
        return;
    }
    rows_.insert(rows_.begin() + at, added.begin(), added.end());
    for (size_t i = 0; i < added.size(); ++i) {
        TMyTreeNode* node = added[i];
        node->row_ = at + int(i);
        if (size_t(node->level_) >= levelRows_.size())
            levelRows_.resize(size_t(node->level_) + 1);
        ++levelRows_[size_t(node->level_)];
    }
    updateFromRow(at);
    accessibleRowsInserted(at, at + int(added.size()) - 1);
}

void TMyTreeView::removeRows(int from, int to) {
    if (rowsDirty_ || to <= from)
        return;
    if (rowBudgetSpent(rows_.size() - size_t(to))) {
        markRowsDirty();
        return;
    }
    for (int row = from; row < to; ++row)
        --levelRows_[size_t(rows_[size_t(row)]->level_)];
    while (!levelRows_.empty() && levelRows_.back() == 0)
        levelRows_.pop_back();
    rows_.erase(rows_.begin() + from, rows_.begin() + to);
    updateFromRow(from);
    accessibleRowsRemoved(from, to - 1);
}
