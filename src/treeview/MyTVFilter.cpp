// The tree control's filter: while a text is set, the shown rows are the nodes whose label
// contains it and the nodes above them, in tree order.
//
// One pass over the whole tree builds those rows and marks each shown node with the pass's
// number, so that no flag ever has to be cleared; a node's own expanded flag is not touched,
// which is what lets the tree come back as it was. Labels are folded a character at a time
// while they are compared: a keystroke allocates nothing per node.
#include "MyTV.h"

#include <QScrollBar>

namespace {

// Case and width folding of one UTF-16 unit: full-width ASCII forms and the ideographic
// space become their half-width forms, then letters lose their case.
inline char16_t foldUnit(char16_t c) {
    if (c < 0x80)
        return c >= u'A' && c <= u'Z' ? char16_t(c + 32) : c;
    if (c >= 0x4E00 && c <= 0x9FFF) // CJK ideographs, most of every label
        return c;
    if (c >= 0xFF01 && c <= 0xFF5E) {
        c = char16_t(c - 0xFEE0);
        return c >= u'A' && c <= u'Z' ? char16_t(c + 32) : c;
    }
    if (c == 0x3000)
        return u' ';
    if (c >= 0xD800 && c <= 0xDFFF) // halves of a surrogate pair stay as they are
        return c;
    return char16_t(QChar::toCaseFolded(char32_t(c)));
}

std::u16string foldText(const QString& text) {
    std::u16string folded;
    folded.reserve(size_t(text.size()));
    for (QChar c : text)
        folded.push_back(foldUnit(c.unicode()));
    return folded;
}

bool containsFolded(const QString& label, const std::u16string& needle) {
    const size_t n = size_t(label.size());
    const size_t m = needle.size();
    if (m == 0)
        return true;
    if (m > n)
        return false;
    const auto* s = reinterpret_cast<const char16_t*>(label.constData());
    const char16_t first = needle[0];
    for (size_t i = 0; i + m <= n; ++i) {
        if (foldUnit(s[i]) != first)
            continue;
        size_t j = 1;
        while (j < m && foldUnit(s[i + j]) == needle[j])
            ++j;
        if (j == m)
            return true;
    }
    return false;
}

} // namespace

bool TMyTreeView::FilterMatch(const QString& label, const QString& text) {
    return containsFolded(label, foldText(text));
}

int TMyTreeView::FilterMatches() const {
    if (!Filtering())
        return 0;
    ensureRows();
    return filterMatches_;
}

void TMyTreeView::buildFilterRows() const {
    if (++filterPass_ == 0) // after a wrap no node may look marked by an old pass
        filterPass_ = 1;
    const unsigned pass = filterPass_;
    rows_.clear();
    levelRows_.clear();
    filterMatches_ = 0;
    firstMatch_ = nullptr;

    const auto show = [this, pass](TMyTreeNode* node) {
        node->shownPass_ = pass;
        node->row_ = int(rows_.size());
        rows_.push_back(node);
        if (size_t(node->level_) >= levelRows_.size())
            levelRows_.resize(size_t(node->level_) + 1);
        ++levelRows_[size_t(node->level_)];
        node->parent_->openPass_ = pass;
        node->parent_->lastShown_ = node;
    };

    // Depth first, in tree order. The nodes on the path from the top down to the current
    // one that are already shown are always a prefix of it: a match shows the rest of the
    // path, then itself, and the rows stay in tree order.
    struct Frame {
        TMyTreeNode* node;
        size_t next;
    };
    std::vector<Frame> path;
    for (const auto& top : root_->children_) {
        show(top.get());
        path.assign(1, Frame{top.get(), 0});
        size_t shown = 1;
        while (!path.empty()) {
            Frame& frame = path.back();
            if (frame.next == frame.node->children_.size()) {
                path.pop_back();
                shown = std::min(shown, path.size());
                continue;
            }
            TMyTreeNode* child = frame.node->children_[frame.next++].get();
            if (containsFolded(child->label_, filter_)) {
                ++filterMatches_;
                if (!firstMatch_)
                    firstMatch_ = child;
                for (; shown < path.size(); ++shown)
                    show(path[shown].node);
                show(child);
                if (!child->children_.empty())
                    shown = path.size() + 1;
            }
            if (!child->children_.empty())
                path.push_back(Frame{child, 0});
        }
    }
}

int TMyTreeView::SetFilter(const QString& text) {
    if (text.isEmpty()) {
        ClearFilter(true);
        return 0;
    }
    if (!Filtering()) {
        filterSaved_ = selected_;
        filterSavedScroll_ = verticalScrollBar()->value();
    }
    filterText_ = text;
    filter_ = foldText(text);
    markRowsDirty();
    ensureRows();
    updateGeometries();
    verticalScrollBar()->setValue(0);
    dropHiddenExtras();
    if (selected_ && selected_->level_ > 0 && isShown(selected_) &&
        containsFolded(selected_->label_, filter_))
        scrollTo(selected_);
    else if (firstMatch_)
        select(firstMatch_);
    else
        SelectNone();
    return filterMatches_;
}

void TMyTreeView::ClearFilter(bool restoreSelection) {
    if (!Filtering())
        return;
    TMyTreeNode* target = restoreSelection ? filterSaved_ : selected_;
    filter_.clear();
    filterText_.clear();
    filterMatches_ = 0;
    firstMatch_ = nullptr;
    filterSaved_ = nullptr;
    markRowsDirty();
    ensureRows();
    updateGeometries();
    if (restoreSelection)
        verticalScrollBar()->setValue(filterSavedScroll_);
    if (target && !restoreSelection && !extra_.empty()) {
        // The nodes picked among the found ones stay picked, shown in the whole tree.
        const std::vector<TMyTreeNode*> others = extra_;
        selectCurrent(target);
        for (TMyTreeNode* n : others)
            for (TMyTreeNode* p = n->Parent(); p; p = p->Parent())
                if (!p->expanded_)
                    setExpanded(p, true);
    } else if (target) {
        select(target);
    } else {
        SelectNone();
    }
}
