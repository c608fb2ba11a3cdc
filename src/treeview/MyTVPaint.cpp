// The tree control's set-up, geometry and painting. Rows share one height; only the rows
// inside the window are painted, each with the style's branch indicators, item panel,
// picture and label.
#include "MyTV.h"

#include <QPaintEvent>
#include <QPainter>
#include <QScrollBar>
#include <QStyleOptionViewItem>

TMyTreeView::TMyTreeView(QWidget* parent)
    : QAbstractScrollArea(parent), root_(std::make_unique<TMyTreeNode>(QString())) {
    root_->view_ = this;
    root_->viewRoot_ = true;
    root_->expanded_ = true;
    root_->level_ = -1;
    setFocusPolicy(Qt::StrongFocus);
    viewport()->setBackgroundRole(QPalette::Base);
    viewport()->setAutoFillBackground(true);
    viewport()->setAttribute(Qt::WA_Hover);
    viewport()->setAcceptDrops(true);
    verticalScrollBar()->setSingleStep(1);
    updateMetrics();
    installAccessibility();
}

TMyTreeView::~TMyTreeView() = default;

void TMyTreeView::SetRowSelect(bool on) {
    rowSelect_ = on;
    viewport()->update();
}

void TMyTreeView::SetHotTrack(bool on) {
    hotTrack_ = on;
    viewport()->update();
}

void TMyTreeView::SetHintText(const QString& hint) {
    hint_ = hint;
    setStatusTip(hint);
}

QString TMyTreeView::NodeMimeType() {
    return QStringLiteral("application/x-juanxia-tree-node");
}

// ---------------------------------------------------------------------------------------
// Geometry

void TMyTreeView::updateMetrics() {
    // The height the style gives an item with a picture and a label in the widget's font
    // (a Chinese character included, as most labels are).
    QStyleOptionViewItem opt = itemOption();
    opt.text = QStringLiteral("国Xy");
    opt.icon = ImgTree::icon(ImgTree::House);
    const QSize size = style()->sizeFromContents(QStyle::CT_ItemViewItem, &opt, QSize(), this);
    rowHeight_ = std::max({size.height(), opt.decorationSize.height(), 1});
    minItemWidth_ = opt.decorationSize.width() + 8 + fontMetrics().horizontalAdvance(u'国') * 6;
    scheduleGeometry();
    viewport()->update();
}

void TMyTreeView::scheduleGeometry() {
    if (geometryPending_)
        return;
    geometryPending_ = true;
    QMetaObject::invokeMethod(
        this,
        [this] {
            if (geometryPending_)
                updateGeometries();
            rowWork_ = 0; // a new burst of changes may move the rows again
        },
        Qt::QueuedConnection);
}

void TMyTreeView::updateGeometries() {
    geometryPending_ = false;
    ensureRows();
    const int page = pageRows();
    QScrollBar* v = verticalScrollBar();
    v->setPageStep(page);
    v->setRange(0, std::max(0, int(rows_.size()) - page));
    const int width = viewport()->width();
    QScrollBar* h = horizontalScrollBar();
    h->setPageStep(std::max(1, width));
    h->setSingleStep(indent_);
    h->setRange(0, std::max(0, contentWidth() - width));
}

int TMyTreeView::contentWidth() const {
    // Wide enough that the deepest shown row keeps its picture and some of its label;
    // longer labels are cut short with an ellipsis and shown whole in a tooltip.
    const int deepest = int(levelRows_.size()); // levels 0 .. deepest - 1 are shown
    return std::max(viewport()->width(), deepest * indent_ + minItemWidth_);
}

int TMyTreeView::topRow() const {
    return std::max(0, verticalScrollBar()->value());
}

int TMyTreeView::pageRows() const {
    return std::max(1, viewport()->height() / rowHeight_);
}

void TMyTreeView::resizeEvent(QResizeEvent* event) {
    QAbstractScrollArea::resizeEvent(event);
    updateGeometries();
}

void TMyTreeView::scrollContentsBy(int dx, int dy) {
    // The rows in sight move; only what comes into sight is painted.
    viewport()->scroll(dx, dy * rowHeight_);
}

void TMyTreeView::changeEvent(QEvent* event) {
    QAbstractScrollArea::changeEvent(event);
    switch (event->type()) {
    case QEvent::FontChange:
    case QEvent::StyleChange:
        updateMetrics();
        break;
    case QEvent::ActivationChange:
    case QEvent::EnabledChange:
    case QEvent::PaletteChange:
        viewport()->update();
        break;
    default:
        break;
    }
}

void TMyTreeView::focusInEvent(QFocusEvent* event) {
    QAbstractScrollArea::focusInEvent(event);
    // Reached by the keyboard, the tree shows the row the keys act on.
    if (current_ && event->reason() != Qt::MouseFocusReason &&
        event->reason() != Qt::PopupFocusReason && isShown(current_))
        scrollTo(current_);
    updateRow(current_);
}

void TMyTreeView::focusOutEvent(QFocusEvent* event) {
    QAbstractScrollArea::focusOutEvent(event);
    updateRow(current_);
}

void TMyTreeView::scrollTo(const TMyTreeNode* node) {
    if (geometryPending_)
        updateGeometries();
    const int row = rowOf(node);
    if (row < 0)
        return;
    const int top = topRow();
    const int page = pageRows();
    QScrollBar* v = verticalScrollBar();
    if (row < top)
        v->setValue(row);
    else if (row >= top + page)
        v->setValue(row - page + 1);
    // Horizontally, the node's button, picture and the start of its label.
    QScrollBar* h = horizontalScrollBar();
    const int left = node->level_ * indent_;
    const int right = left + indent_ + minItemWidth_ / 2;
    if (left < h->value())
        h->setValue(left);
    else if (right > h->value() + viewport()->width())
        h->setValue(std::min(left, right - viewport()->width()));
}

QRect TMyTreeView::visualItemRect(const TMyTreeNode* node) const {
    if (!isShown(node))
        return QRect();
    const int row = rowOf(node);
    if (row < 0)
        return QRect();
    const int indent = (node->level_ + 1) * indent_;
    return QRect(indent - horizontalScrollBar()->value(), (row - topRow()) * rowHeight_,
                 contentWidth() - indent, rowHeight_);
}

TMyTreeNode* TMyTreeView::GetNodeAt(int x, int y) const {
    // The row counts, not the part of it: indentation, button, picture, label or the space
    // right of it all find the node.
    Q_UNUSED(x);
    if (y < 0)
        return nullptr;
    ensureRows();
    const size_t row = size_t(topRow() + y / rowHeight_);
    return row < rows_.size() ? rows_[row] : nullptr;
}

int TMyTreeView::labelLeft(const TMyTreeNode* node) const {
    return (node->level_ + 1) * indent_ - horizontalScrollBar()->value() + 16 + 6;
}

bool TMyTreeView::onExpander(const TMyTreeNode* node, QPoint pos) const {
    // While the view filters, what shows open is what the filter found: nothing toggles.
    if (!node || node->children_.empty() || Filtering())
        return false;
    const int left = node->level_ * indent_ - horizontalScrollBar()->value();
    return pos.x() >= left && pos.x() < left + indent_;
}

QPoint TMyTreeView::KeyMenuPos() const {
    if (!selected_ || !isShown(selected_))
        return viewport()->mapToGlobal(QPoint(0, 0));
    const QRect r = visualItemRect(selected_);
    return viewport()->mapToGlobal(QPoint(labelLeft(selected_), r.bottom()));
}

void TMyTreeView::updateFromRow(int row) {
    const int y = std::max(0, (row - topRow()) * rowHeight_);
    viewport()->update(QRect(0, y, viewport()->width(), viewport()->height() - y));
}

void TMyTreeView::updateRow(const TMyTreeNode* node) {
    if (!node || rowsDirty_ || !isShown(node))
        return;
    const int row = rowOf(node);
    const int top = topRow();
    if (row < top || row > top + pageRows())
        return;
    viewport()->update(QRect(0, (row - top) * rowHeight_, viewport()->width(), rowHeight_));
}

// ---------------------------------------------------------------------------------------
// Painting

QStyleOptionViewItem TMyTreeView::itemOption() const {
    QStyleOptionViewItem opt;
    opt.initFrom(this);
    opt.state &= ~(QStyle::State_MouseOver | QStyle::State_HasFocus);
    opt.font = font();
    opt.fontMetrics = fontMetrics();
    opt.decorationSize = QSize(16, 16);
    opt.decorationPosition = QStyleOptionViewItem::Left;
    opt.decorationAlignment = Qt::AlignCenter;
    opt.displayAlignment = Qt::AlignLeft | Qt::AlignVCenter;
    opt.textElideMode = Qt::ElideRight;
    opt.features = QStyleOptionViewItem::HasDisplay | QStyleOptionViewItem::HasDecoration;
    opt.showDecorationSelected =
        rowSelect_ || style()->styleHint(QStyle::SH_ItemView_ShowDecorationSelected, &opt, this);
    opt.viewItemPosition = QStyleOptionViewItem::OnlyOne;
    opt.widget = this;
    return opt;
}

void TMyTreeView::paintEvent(QPaintEvent* event) {
    ensureRows();
    rowWork_ = 0;
    if (rows_.empty())
        return;
    QPainter painter(viewport());
    const QStyleOptionViewItem base = itemOption();
    const int top = topRow();
    // Each part of the region on its own: a selection that moves far dirties two rows, not
    // everything between them.
    int done = -1; // rows up to this one are painted
    for (const QRect& area : event->region()) {
        const int first = std::max(done + 1, top + std::max(0, area.top()) / rowHeight_);
        const int last = std::min(int(rows_.size()) - 1, top + area.bottom() / rowHeight_);
        for (int row = first; row <= last; ++row) {
            TMyTreeNode* node = rows_[size_t(row)];
            node->row_ = row;
            paintRow(painter, base, node, (row - top) * rowHeight_);
        }
        done = std::max(done, last);
    }
}

void TMyTreeView::paintRow(QPainter& painter, const QStyleOptionViewItem& base,
                           const TMyTreeNode* node, int y) const {
    const int hOffset = horizontalScrollBar()->value();
    const int level = node->level_;
    const bool highlighted = node == selected_ || node->extraSelected_ || node == dropTarget_;
    QStyleOptionViewItem opt(base);
    opt.state.setFlag(QStyle::State_Selected, highlighted);
    // The row the keys act on shows its focus frame whenever the tree has the keyboard (the
    // style draws it only when asked to show where the keyboard is).
    const bool focused = hasFocus() && node == current_;
    opt.state.setFlag(QStyle::State_HasFocus, focused);
    if (focused)
        opt.state |= QStyle::State_KeyboardFocusChange;
    opt.state.setFlag(QStyle::State_MouseOver, node == hoverNode_);

    if (highlighted && rowSelect_) {
        const QPalette::ColorGroup group = !isEnabled()                       ? QPalette::Disabled
                                           : opt.state & QStyle::State_Active ? QPalette::Normal
                                                                              : QPalette::Inactive;
        painter.fillRect(QRect(0, y, viewport()->width(), rowHeight_),
                         opt.palette.brush(group, QPalette::Highlight));
    }

    // Branch indicators, from the node's own (its expand button) out to the top level's.
    QStyleOptionViewItem branch(base);
    QStyle::State extra = base.state & (QStyle::State_Enabled | QStyle::State_Active);
    extra.setFlag(QStyle::State_HasFocus, hasFocus());
    extra.setFlag(QStyle::State_Selected, highlighted);
    const bool filtering = Filtering();
    const TMyTreeNode* n = node;
    for (int l = level; l >= 0; --l, n = n->parent_) {
        const int x = l * indent_ - hOffset;
        if (x + indent_ <= 0)
            break;
        branch.rect = QRect(x, y, indent_, rowHeight_);
        branch.state = extra;
        if (filtering ? n->parent_->lastShown_ != n
                      : size_t(n->Index()) + 1 < n->parent_->children_.size())
            branch.state |= QStyle::State_Sibling;
        if (l == level) {
            branch.state |= QStyle::State_Item;
            // A filter shows open exactly the nodes above a match.
            if (filtering ? n->openPass_ == filterPass_ : !n->children_.empty())
                branch.state |= QStyle::State_Children;
            if (filtering ? n->openPass_ == filterPass_ : n->expanded_)
                branch.state |= QStyle::State_Open;
        }
        style()->drawPrimitive(QStyle::PE_IndicatorBranch, &branch, &painter, this);
    }

    const int indent = (level + 1) * indent_;
    opt.rect = QRect(indent - hOffset, y, contentWidth() - indent, rowHeight_);
    opt.text = DisplayText(*node);
    opt.icon = node->Icon();
    if (hotTrack_ && node == hoverNode_) {
        opt.font.setUnderline(true);
        opt.fontMetrics = QFontMetrics(opt.font);
        opt.palette.setColor(QPalette::Text, opt.palette.color(QPalette::Link));
    }
    style()->drawControl(QStyle::CE_ItemViewItem, &opt, &painter, this);
}
