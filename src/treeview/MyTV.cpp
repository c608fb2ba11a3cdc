// The tree control's nodes and the structure of the tree: adding, inserting, deleting,
// expanding, selecting, and the node collection's absolute index.
#include "MyTV.h"

#include "ObjectList.h"

#include <QScrollBar>
#include <algorithm>

namespace {

// Whether node lies in the subtree of top (top included).
bool inSubtree(const TMyTreeNode* node, const TMyTreeNode* top) {
    // Parent() returns null above a top-level node, so the walk stops there and the view's hidden
    // root never counts as an ancestor.
    for (; node; node = node->Parent())
        if (node == top)
            return true;
    return false;
}

} // namespace

// ---------------------------------------------------------------------------------------
// TMyTreeNode

TMyTreeNode::TMyTreeNode(const QString& label) : label_(label) {}

TMyTreeNode::~TMyTreeNode() {
    if (accessibleId_)
        dropAccessible();
    // One level at a time, so that a deep subtree cannot exhaust the stack.
    std::vector<std::unique_ptr<TMyTreeNode>> pending = std::move(children_);
    while (!pending.empty()) {
        std::unique_ptr<TMyTreeNode> node = std::move(pending.back());
        pending.pop_back();
        // Each popped node hands its children to pending before it is freed at the end of the
        // iteration, so its own destructor finds no children and nothing recurses.
        for (auto& child : node->children_)
            pending.push_back(std::move(child));
        node->children_.clear();
    }
}

// The parent's label index is keyed by text, so the node leaves its old key before the label
// changes and joins the new key afterwards; the other order would leave it filed under a stale
// name.
void TMyTreeNode::SetText(const QString& label) {
    if (label == label_)
        return;
    if (parent_)
        parent_->unnameChild(this);
    label_ = label;
    if (parent_)
        parent_->nameChild(this);
    if (view_) {
        view_->nodeChanged(this);
        view_->accessibleNameChanged(this);
    }
}

void TMyTreeNode::SetImageIndex(int index) {
    SetImages(index, selected_);
}

void TMyTreeNode::SetSelectedIndex(int index) {
    SetImages(image_, index);
}

// Nothing repaints when both pictures are unchanged; a detached node only stores them.
void TMyTreeNode::SetImages(int image, int selected) {
    if (image == image_ && selected == selected_)
        return;
    image_ = image;
    selected_ = selected;
    if (view_)
        view_->nodeChanged(this);
}

void TMyTreeNode::SetExpanded(bool expanded) {
    // A node without children has nothing to open; marking it would open it later.
    if (children_.empty() || expanded == expanded_)
        return;
    // Inside a view the view flips the flag and adds or removes the rows; a detached node only
    // records it.
    if (view_)
        view_->setExpanded(this, expanded);
    else
        expanded_ = expanded;
}

bool TMyTreeNode::Selected() const {
    return view_ && view_->selected_ == this;
}

void TMyTreeNode::SetSelected(bool selected) {
    if (!view_)
        return;
    if (selected)
        view_->select(this);
    else if (Selected())
        view_->SelectNone();
}

TMyTreeNode* TMyTreeNode::Parent() const {
    // The view's hidden root is reported as no parent, so top-level nodes answer null.
    return parent_ && !parent_->viewRoot_ ? parent_ : nullptr;
}

// The cached index_ is used only when the sibling slot it names still holds this node. Example:
// after an insert at position 2, a node cached at 4 now sits at 5, fails the check, and
// renumbering from 3 onward sets it to 5.
int TMyTreeNode::Index() const {
    if (!parent_)
        return 0;
    const auto& siblings = parent_->children_;
    if (size_t(index_) < siblings.size() && siblings[size_t(index_)].get() == this)
        return index_;
    parent_->renumberChildren();
    return index_;
}

// The method is const but rewrites the cached positions; once the watermark reaches the end,
// lookups need no work until the next insert or delete.
void TMyTreeNode::renumberChildren() const {
    // Positions before staleFrom_ are right; an insert or delete moves the watermark down.
    for (size_t i = size_t(staleFrom_); i < children_.size(); ++i)
        children_[i]->index_ = int(i);
    staleFrom_ = int(children_.size());
}

TMyTreeNode* TMyTreeNode::Item(int i) const {
    if (i < 0 || size_t(i) >= children_.size())
        return nullptr;
    return children_[size_t(i)].get();
}

// The label index is built on the first lookup and then kept current by nameChild and unnameChild.
// Duplicate labels share one entry, in the order they were filed; an unknown label returns a
// shared empty vector.
const std::vector<TMyTreeNode*>& TMyTreeNode::ChildrenNamed(const QString& label) const {
    static const std::vector<TMyTreeNode*> none;
    if (!named_) {
        named_ = std::make_unique<QHash<QString, std::vector<TMyTreeNode*>>>();
        named_->reserve(qsizetype(children_.size()));
        for (const auto& child : children_)
            (*named_)[child->label_].push_back(child.get());
    }
    const auto found = named_->constFind(label);
    return found == named_->cend() ? none : *found;
}

// Does nothing until ChildrenNamed has built the index.
void TMyTreeNode::nameChild(TMyTreeNode* child) {
    if (named_)
        (*named_)[child->label_].push_back(child);
}

// A bucket left empty is erased, so the hash holds only labels still in use.
void TMyTreeNode::unnameChild(TMyTreeNode* child) {
    if (!named_)
        return;
    const auto found = named_->find(child->label_);
    if (found == named_->end())
        return;
    std::erase(*found, child);
    if (found->empty())
        named_->erase(found);
}

// In a view, the view removes the node and mends rows, counts and selection. A detached child is
// erased from its parent's vector, which frees it, so nothing may touch this afterwards. A node
// with no parent deletes itself.
void TMyTreeNode::Delete() {
    if (view_) {
        view_->remove(this);
    } else if (parent_) {
        const int at = Index();
        TMyTreeNode* parent = parent_;
        // Siblings after the removed one shift down, so renumbering must restart at its position.
        parent->staleFrom_ = std::min(parent->staleFrom_, at);
        parent->unnameChild(this);
        parent->children_.erase(parent->children_.begin() + at); // frees this
        if (parent->children_.empty())
            parent->expanded_ = false;
    } else {
        delete this;
    }
}

// On a node already in a view this defers to the view's AddChild so rows and counts stay right.
// Otherwise it appends without lowering staleFrom_, since the new index_ already equals its
// position.
TMyTreeNode* TMyTreeNode::AddDetachedChild(const QString& label) {
    if (view_)
        return view_->AddChild(this, label);
    auto node = std::make_unique<TMyTreeNode>(label);
    node->parent_ = this;
    node->level_ = level_ + 1;
    node->index_ = int(children_.size());
    nameChild(node.get());
    children_.push_back(std::move(node));
    return children_.back().get();
}

// Sets the view, the depth and an unknown row (-1) for the node and its whole subtree without
// recursion, and returns how many nodes that was; the view adds it to count_ on attach and
// subtracts it on removal with a null view.
int TMyTreeNode::adopt(TMyTreeView* view, int level) {
    int count = 0;
    std::vector<std::pair<TMyTreeNode*, int>> stack{{this, level}};
    while (!stack.empty()) {
        auto [node, at] = stack.back();
        stack.pop_back();
        node->view_ = view;
        node->level_ = at;
        node->row_ = -1;
        ++count;
        for (const auto& child : node->children_)
            stack.emplace_back(child.get(), at + 1);
    }
    return count;
}

// ---------------------------------------------------------------------------------------
// TMyTreeView: structure

TMyTreeNode* TMyTreeView::AddTopLevel(const QString& label) {
    // Top-level nodes are children of the hidden root, appended after the last one.
    return attach(root_.get(), root_->Count(), std::make_unique<TMyTreeNode>(label));
}

TMyTreeNode* TMyTreeView::AddChild(TMyTreeNode* parent, const QString& label) {
    if (!parent)
        return AddTopLevel(label);
    // A node of another view, or a detached one, cannot take children through this view.
    if (parent->view_ != this)
        throw ETreeViewError("Unable to insert an item");
    return attach(parent, parent->Count(), std::make_unique<TMyTreeNode>(label));
}

TMyTreeNode* TMyTreeView::Insert(TMyTreeNode* sibling, const QString& label) {
    if (!sibling)
        return AddTopLevel(label);
    if (sibling->view_ != this)
        throw ETreeViewError("Unable to insert an item");
    // The new node takes the sibling's current position under the same parent, pushing the sibling
    // one place on.
    return attach(sibling->parent_, sibling->Index(), std::make_unique<TMyTreeNode>(label));
}

void TMyTreeView::AddTopLevelNode(TMyTreeNode* node) {
    // Only a detached node with no parent is taken; the view then owns it.
    if (!node || node->view_ || node->parent_)
        throw ETreeViewError("Unable to insert an item");
    attach(root_.get(), root_->Count(), std::unique_ptr<TMyTreeNode>(node));
}

TMyTreeNode* TMyTreeView::InsertNode(TMyTreeNode* parent, int index, TMyTreeNode* node) {
    if (!parent)
        parent = root_.get();
    // index may equal Count() to append; a null parent means the top level.
    if (!node || node->view_ || node->parent_ || parent->view_ != this || index < 0 ||
        index > parent->Count())
        throw ETreeViewError("Unable to insert an item");
    return attach(parent, index, std::unique_ptr<TMyTreeNode>(node));
}

// Depth comes from the parent, and adopt counts the whole subtree into count_. The watermark goes
// to pos + 1 because the new node's index_ is exact while later siblings shifted; inserting at 1
// sets staleFrom_ to at most 2. The cached ItemAt node is dropped because absolute indices moved.
TMyTreeNode* TMyTreeView::attach(TMyTreeNode* parent, int pos, std::unique_ptr<TMyTreeNode> owned) {
    TMyTreeNode* node = owned.get();
    count_ += node->adopt(this, parent->level_ + 1);
    node->parent_ = parent;
    node->index_ = pos;
    auto& siblings = parent->children_;
    siblings.insert(siblings.begin() + pos, std::move(owned));
    parent->staleFrom_ = std::min(parent->staleFrom_, pos + 1);
    parent->nameChild(node);
    cacheNode_ = nullptr;

    if (Filtering()) {
        markRowsDirty(); // the new node may match
    } else if (!rowsDirty_ && parent->expanded_ && isShown(parent)) {
        insertRows(successorRow(node), node, true);
        // A new last child puts a sibling line beside the rows of the one before it.
        if (pos > 0 && size_t(pos) + 1 == siblings.size() && !rowsDirty_)
            updateFromRow(rowOf(siblings[size_t(pos) - 1].get()));
    } else if (siblings.size() == 1) {
        updateRow(parent); // it gains its expand button
    }
    scheduleGeometry();
    return node;
}

void TMyTreeView::remove(TMyTreeNode* node) {
    TMyTreeNode* parent = node->parent_;
    const int at = node->Index();
    const bool heldSelection = selected_ && inSubtree(selected_, node);
    const bool heldCurrent = current_ && inSubtree(current_, node);
    // As the platform's tree does, the selection goes on to the node that takes the
    // deleted one's place: the next sibling, else the previous sibling, else the parent.
    TMyTreeNode* heir = nullptr;
    if (heldSelection || heldCurrent) {
        // Example: deleting the last of three children (at 2) makes child 1 the heir; deleting the
        // only top-level node leaves no heir.
        if (size_t(at + 1) < parent->children_.size())
            heir = parent->children_[size_t(at + 1)].get();
        else if (at > 0)
            heir = parent->children_[size_t(at - 1)].get();
        else
            heir = parent->viewRoot_ ? nullptr : parent;
    }

    // Without a last child after it, the one before loses the sibling line beside its rows.
    const TMyTreeNode* before = at > 0 && size_t(at) + 1 == parent->children_.size()
                                    ? parent->children_[size_t(at) - 1].get()
                                    : nullptr;
    if (Filtering()) {
        markRowsDirty();
    } else if (!rowsDirty_ && isShown(node)) {
        // Rows are removed before the subtree is detached, while rowOf and successorRow can still
        // place the node.
        const int row = rowOf(node);
        removeRows(row, successorRow(node));
        if (before && !rowsDirty_)
            updateFromRow(rowOf(before));
    }
    // Every listed view pointer into the subtree is cleared before the erase frees it.
    forgetSubtree(node);
    // Detaches the whole subtree from the view and takes its size off count_.
    count_ -= node->adopt(nullptr, 0);
    parent->staleFrom_ = std::min(parent->staleFrom_, at);
    parent->unnameChild(node);
    parent->children_.erase(parent->children_.begin() + at); // frees the subtree
    // A node without children shows closed, and stays closed when it gets new ones.
    if (parent->children_.empty() && !parent->viewRoot_) {
        parent->expanded_ = false;
        updateRow(parent);
    }
    cacheNode_ = nullptr;
    scheduleGeometry();

    // The focus moves to the heir, which is null when none was found.
    if (heldCurrent)
        current_ = heir;
    if (heldSelection) {
        selected_ = nullptr;
        // Of several selected nodes, one that stays takes the selection.
        if (!extra_.empty()) {
            // The newest extra becomes the main selection and leaves extra_.
            TMyTreeNode* next = extra_.back();
            dropExtra(next);
            selectCurrent(next);
        } else if (heir) {
            select(heir);
        } else {
            // With nothing left to select, listeners still learn that the selection is gone.
            emit Change(nullptr);
        }
    }
}

void TMyTreeView::forgetSubtree(const TMyTreeNode* top) {
    for (TMyTreeNode** p : {&dragNode_, &dropTarget_, &leftDropTarget_, &hoverNode_, &pressNode_,
                            &current_, &filterSaved_, &firstMatch_, &anchor_, &pressKeeps_})
        if (*p && inSubtree(*p, top))
            *p = nullptr;
    // Walked backwards so that erasing keeps the indices still to be visited valid.
    for (size_t i = extra_.size(); i-- > 0;)
        if (inSubtree(extra_[i], top)) {
            extra_[i]->extraSelected_ = false;
            extra_.erase(extra_.begin() + std::ptrdiff_t(i));
        }
}

void TMyTreeView::Clear() {
    // Clearing the selection reports the change (to none) before the nodes go.
    current_ = nullptr;
    if (selected_) {
        selected_ = nullptr;
        emit Change(nullptr);
    }
    // Every stored pointer into the tree is cleared before any node is freed.
    dragNode_ = dropTarget_ = leftDropTarget_ = hoverNode_ = pressNode_ = nullptr;
    filterSaved_ = firstMatch_ = anchor_ = pressKeeps_ = nullptr;
    for (TMyTreeNode* n : extra_)
        n->extraSelected_ = false;
    extra_.clear();
    cacheNode_ = nullptr;
    rows_.clear();
    levelRows_.clear();
    rowsDirty_ = false;
    count_ = 0;
    accessibleRowsReset();
    {
        // The old children are moved into a local and freed at the end of this block, after all
        // view state pointing at them is already reset.
        auto gone = std::move(root_->children_);
        root_->children_.clear();
        root_->named_.reset();
        root_->staleFrom_ = 0;
    }
    verticalScrollBar()->setValue(0);
    horizontalScrollBar()->setValue(0);
    scheduleGeometry();
    viewport()->update();
}

// Under a filter a node counts as shown when its pass stamp equals the current filter pass, after
// ensureRows brings the rows up to date; otherwise each ancestor's expanded flag must be set.
bool TMyTreeView::isShown(const TMyTreeNode* node) const {
    if (!node || node->view_ != this)
        return false;
    if (Filtering()) {
        ensureRows();
        return node->shownPass_ == filterPass_;
    }
    for (const TMyTreeNode* p = node->parent_; p; p = p->parent_)
        if (!p->expanded_)
            return false;
    return true;
}

void TMyTreeView::setExpanded(TMyTreeNode* node, bool expanded) {
    if (node->expanded_ == expanded || node->children_.empty())
        return;
    if (Filtering()) {
        // The filter shows what it found whatever is open; the flag counts once it ends.
        node->expanded_ = expanded;
        accessibleExpandedChanged(node);
        return;
    }
    // Measured before the flag changes, since isShown reads the ancestors' flags and the rows must
    // match the old state.
    const bool shown = !rowsDirty_ && isShown(node);
    // Opening sets the flag before inserting the child rows; closing removes them up to
    // successorRow before clearing the flag, so the range is measured while the children still
    // count as open.
    if (expanded) {
        node->expanded_ = true;
        if (shown)
            insertRows(rowOf(node) + 1, node, false);
    } else {
        if (shown)
            removeRows(rowOf(node) + 1, successorRow(node));
        node->expanded_ = false;
    }
    updateRow(node);
    scheduleGeometry();
    accessibleExpandedChanged(node);
    if (!expanded) {
        // What the closed node hides leaves the selection; a hidden selected node moves the
        // selection onto the closed one.
        for (size_t i = extra_.size(); i-- > 0;)
            if (extra_[i] != node && inSubtree(extra_[i], node))
                dropExtra(extra_[i]);
        if (current_ && current_ != node && inSubtree(current_, node))
            current_ = node;
        if (selected_ && selected_ != node && inSubtree(selected_, node))
            select(node);
    }
}

// A plain selection drops every extra and makes the node the anchor for a later range.
void TMyTreeView::select(TMyTreeNode* node) {
    clearExtras();
    anchor_ = node;
    selectCurrent(node);
}

void TMyTreeView::selectCurrent(TMyTreeNode* node, bool keepPrevious) {
    // A node that was an extra becomes the main one, so it must leave extra_ first.
    if (node->extraSelected_)
        dropExtra(node);
    // The innermost ancestor first: a hidden one only flips its flag, and the outermost
    // closed one then shows them all at once. A filter shows the node's ancestors already
    // and keeps the expansion to come back to.
    if (!Filtering())
        for (TMyTreeNode* p = node->Parent(); p; p = p->Parent())
            if (!p->expanded_)
                setExpanded(p, true);
    // Only a change of selected node emits Change; moved also covers the focus arriving at a node
    // that was already selected.
    const bool changed = selected_ != node;
    const bool moved = changed || current_ != node;
    TMyTreeNode* const was = selected_;
    // The old rows are repainted before the pointers move, since updateRow paints from the current
    // state.
    if (current_ != node)
        updateRow(current_);
    if (changed)
        updateRow(selected_);
    current_ = selected_ = node;
    // With keepPrevious, used by toggleSelected, the old main selection joins the extras.
    if (keepPrevious && was)
        addExtra(was);
    updateRow(node);
    scrollTo(node);
    if (moved)
        accessibleSelectionMoved(was);
    if (changed)
        emit Change(node);
}

void TMyTreeView::SelectNone() {
    clearExtras();
    anchor_ = nullptr;
    // Change fires only when something was selected before.
    TMyTreeNode* had = selected_;
    updateRow(current_);
    updateRow(selected_);
    selected_ = current_ = nullptr;
    if (had) {
        accessibleSelectionMoved(had);
        emit Change(nullptr);
    }
}

namespace {
// Calls f on every node below root (not root itself), parents before children, without
// recursion; f returns whether to go on into the node's children.
template <class F> void forEachBelow(TMyTreeNode* root, F f) {
    // Children are pushed in reverse so the first child pops first, giving parents before children
    // in tree order.
    std::vector<TMyTreeNode*> stack;
    for (int i = root->Count(); i-- > 0;)
        stack.push_back(root->Item(i));
    while (!stack.empty()) {
        TMyTreeNode* node = stack.back();
        stack.pop_back();
        if (f(node))
            for (int i = node->Count(); i-- > 0;)
                stack.push_back(node->Item(i));
    }
}
} // namespace

void TMyTreeView::FullExpand() {
    forEachBelow(root_.get(), [](TMyTreeNode* node) {
        // Leaves get false so that a later first child does not open them, the same rule
        // SetExpanded keeps; the rows are rebuilt once rather than per node.
        node->expanded_ = node->Count() > 0;
        return true;
    });
    markRowsDirty();
}

void TMyTreeView::FullCollapse() {
    forEachBelow(root_.get(), [](TMyTreeNode* node) {
        node->expanded_ = false;
        // Only nodes with children are descended into.
        return node->Count() > 0;
    });
    markRowsDirty();
    if (Filtering())
        return; // the filter's rows stay; the selection with them
    dropHiddenExtras();
    // As when each node is closed in turn: a hidden selection moves to its top ancestor.
    const auto topOf = [](TMyTreeNode* n) {
        while (n->Parent())
            n = n->Parent();
        return n;
    };
    // Example: a selection two levels below a top-level node moves to that top-level node,
    // selecting it and emitting Change.
    if (current_)
        current_ = topOf(current_);
    if (selected_ && selected_->Parent())
        select(topOf(selected_));
}

// ---------------------------------------------------------------------------------------
// Several selected nodes

void TMyTreeView::SetMultiSelect(bool on) {
    multiSelect_ = on;
    // Turning multi-select off keeps only the main selection.
    if (!on)
        clearExtras();
}

void TMyTreeView::addExtra(TMyTreeNode* node) {
    // The main selection, a node already listed and a node of another view are ignored.
    if (!node || node == selected_ || node->extraSelected_ || node->view_ != this)
        return;
    node->extraSelected_ = true;
    extra_.push_back(node);
    updateRow(node);
}

void TMyTreeView::dropExtra(TMyTreeNode* node) {
    const auto it = std::find(extra_.begin(), extra_.end(), node);
    if (it == extra_.end())
        return;
    extra_.erase(it);
    node->extraSelected_ = false;
    updateRow(node);
}

void TMyTreeView::clearExtras() {
    // Example: with 20 rows to a page, more than 21 extras are cleared with one repaint.
    if (extra_.size() > size_t(pageRows()) + 1) {
        viewport()->update(); // a long range: one repaint rather than a row each
        for (TMyTreeNode* n : extra_)
            n->extraSelected_ = false;
        extra_.clear();
        return;
    }
    while (!extra_.empty())
        dropExtra(extra_.back());
}

void TMyTreeView::dropHiddenExtras() {
    for (size_t i = extra_.size(); i-- > 0;)
        if (!isShown(extra_[i]))
            dropExtra(extra_[i]);
}

void TMyTreeView::toggleSelected(TMyTreeNode* node) {
    anchor_ = node;
    if (node == selected_) {
        // The last selected node stays: a click never leaves the tree without a selection.
        if (extra_.empty())
            return;
        // The newest extra becomes the main selection; because selectCurrent is called without
        // keepPrevious, the clicked node drops out.
        TMyTreeNode* next = extra_.back();
        selectCurrent(next);
        return;
    }
    if (node->extraSelected_) {
        dropExtra(node);
        accessibleSelectionToggled(node);
        return;
    }
    // An unselected node becomes the main one and the old main selection stays as an extra.
    selectCurrent(node, true);
}

void TMyTreeView::selectRange(TMyTreeNode* node) {
    ensureRows();
    // The range starts at the anchor if it is visible, else at the visible selection, else at the
    // clicked node alone.
    TMyTreeNode* from = anchor_ && isShown(anchor_)       ? anchor_
                        : selected_ && isShown(selected_) ? selected_
                                                          : node;
    int first = rowOf(from);
    int last = rowOf(node);
    if (first > last)
        std::swap(first, last);
    // The anchor is restored after selectCurrent so that a further shift-click extends from the
    // same start.
    TMyTreeNode* anchor = from;
    clearExtras();
    selectCurrent(node);
    anchor_ = anchor;
    const bool many = last - first > pageRows() + 1;
    // Example: anchor at row 3 and click at row 7 select rows 3 to 7, with row 7 as the main
    // selection and the other four as extras.
    for (int row = first; row <= last; ++row) {
        TMyTreeNode* n = rows_[size_t(row)];
        if (n == selected_)
            continue;
        n->extraSelected_ = true;
        extra_.push_back(n);
        if (!many)
            updateRow(n);
    }
    if (many)
        viewport()->update();
    accessibleSelectionGrew();
}

QList<TMyTreeNode*> TMyTreeView::SelectedNodes() const {
    QList<TMyTreeNode*> nodes;
    if (!selected_)
        return nodes;
    nodes.reserve(1 + qsizetype(extra_.size()));
    // The main selection is listed first; a single node needs no sorting.
    nodes << selected_;
    for (TMyTreeNode* n : extra_)
        nodes << n;
    if (nodes.size() == 1)
        return nodes;
    // Tree order: by the path of positions from the top.
    const auto pathOf = [](const TMyTreeNode* n) {
        std::vector<int> path;
        for (; n && !n->viewRoot_; n = n->parent_)
            path.push_back(n->Index());
        std::reverse(path.begin(), path.end());
        return path;
    };
    std::vector<std::pair<std::vector<int>, TMyTreeNode*>> keyed;
    keyed.reserve(size_t(nodes.size()));
    for (TMyTreeNode* n : nodes)
        keyed.emplace_back(pathOf(n), n);
    // Paths compare element by element, so [0, 2] comes before [1], which comes before [1, 0]; no
    // two nodes share a path.
    std::sort(keyed.begin(), keyed.end());
    nodes.clear();
    for (auto& k : keyed)
        nodes << k.second;
    return nodes;
}

void TMyTreeView::SelectNodes(const QList<TMyTreeNode*>& nodes, TMyTreeNode* current) {
    // Without a named current node the first listed node takes its place; a null one or one from
    // another view selects nothing.
    if (!current && !nodes.isEmpty())
        current = nodes.front();
    if (!current || current->view_ != this)
        return;
    select(current);
    // Without multi-select only the current node ends up selected.
    if (!multiSelect_)
        return;
    for (TMyTreeNode* n : nodes) {
        if (!n || n->view_ != this || n == current)
            continue;
        if (!Filtering())
            for (TMyTreeNode* p = n->Parent(); p; p = p->Parent())
                if (!p->expanded_)
                    setExpanded(p, true);
        // Under a filter a node the filter hides is skipped rather than shown.
        if (isShown(n))
            addExtra(n);
    }
}

// Fails when an extra is null, is the main selection, lacks its flag, belongs elsewhere, is hidden
// or is listed twice, and also when extras exist without a main selection.
bool TMyTreeView::CheckSelection() const {
    for (const TMyTreeNode* n : extra_)
        if (!n || n == selected_ || !n->extraSelected_ || n->view_ != this || !isShown(n) ||
            std::count(extra_.begin(), extra_.end(), n) != 1)
            return false;
    return extra_.empty() || selected_;
}

void TMyTreeView::nodeChanged(const TMyTreeNode* node) {
    updateRow(node);
}

// ---------------------------------------------------------------------------------------
// Absolute index

TMyTreeNode* TMyTreeView::FirstItem() const {
    return root_->children_.empty() ? nullptr : root_->children_.front().get();
}

// Counts every node in tree order, collapsed ones included, top-level first. next gives the
// following node: the first child, else the next sibling of the nearest ancestor that has one.
// previous gives the previous sibling's deepest last descendant, else the parent.
TMyTreeNode* TMyTreeView::ItemAt(int i) const {
    if (i < 0 || i >= count_)
        throw ETreeViewError("Invalid index");
    const auto& tops = root_->children_;
    const auto next = [&tops](TMyTreeNode* node) -> TMyTreeNode* {
        if (node->HasChildren())
            return node->Item(0);
        for (TMyTreeNode* n = node;; n = n->Parent()) {
            const size_t after = size_t(n->Index()) + 1;
            TMyTreeNode* parent = n->Parent();
            if (!parent)
                return after < tops.size() ? tops[after].get() : nullptr;
            if (after < size_t(parent->Count()))
                return parent->Item(int(after));
        }
    };
    const auto previous = [&tops](TMyTreeNode* node) -> TMyTreeNode* {
        const int at = node->Index();
        if (at == 0)
            return node->Parent();
        TMyTreeNode* n = node->Parent() ? node->Parent()->Item(at - 1) : tops[size_t(at - 1)].get();
        while (n->HasChildren())
            n = n->Item(n->Count() - 1);
        return n;
    };
    // Walk from the node returned last when it is at or just after it, else from the top.
    TMyTreeNode* node = cacheNode_;
    int at = cacheIndex_;
    // Example: after answering 10, asking for 10 reuses the node, 11 takes one step forward, 9 one
    // step back, and 5 restarts from the first node and takes five steps.
    if (!node || i < at - 1) {
        node = tops.front().get();
        at = 0;
    } else if (i == at - 1) {
        node = previous(node);
        at = i;
    }
    while (at < i && node) {
        node = next(node);
        ++at;
    }
    // A null walk means count_ disagrees with the tree; the cache is dropped so the next call
    // starts from the top.
    if (!node) {
        cacheNode_ = nullptr;
        throw ETreeViewError("Invalid index");
    }
    cacheNode_ = node;
    cacheIndex_ = i;
    return node;
}

// ---------------------------------------------------------------------------------------

std::unique_ptr<TCxOb> CopyNodeRecord(const TMyTreeNode* node) {
    // A missing node or one without a record gives null.
    if (!node || !node->CodeOb)
        return nullptr;
    return node->CodeOb->CopySelf();
}

void TMyTreeView::SetLabelSuffix(LabelSuffix suffix) {
    labelSuffix_ = std::move(suffix);
    // Every label may change, so the whole viewport is repainted.
    viewport()->update();
}

QString TMyTreeView::DisplayText(const TMyTreeNode& node) const {
    // The suffix, when set, is appended after the node's own text.
    return labelSuffix_ ? node.Text() + labelSuffix_(node) : node.Text();
}
