#include "MyTV.h"

#include "ObjectList.h"

#include <QContextMenuEvent>
#include <QDrag>
#include <QHeaderView>
#include <QHelpEvent>
#include <QMenu>
#include <QMimeData>
#include <QMouseEvent>
#include <QPainter>
#include <QToolTip>

namespace {

// Whether node lies in the subtree of top (top included).
bool inSubtree(const QTreeWidgetItem* node, const QTreeWidgetItem* top) {
    for (; node; node = node->parent())
        if (node == top)
            return true;
    return false;
}

} // namespace

// ---------------------------------------------------------------------------------------
// TMyTreeNode

TMyTreeNode::TMyTreeNode(const QString& label) : QTreeWidgetItem(NodeType) {
    setText(0, label);
}

TMyTreeView* TMyTreeNode::TreeView() const {
    return qobject_cast<TMyTreeView*>(treeWidget());
}

void TMyTreeNode::SetText(const QString& label) {
    setText(0, label);
}

void TMyTreeNode::SetImageIndex(int index) {
    SetImages(index, selected_);
}

void TMyTreeNode::SetSelectedIndex(int index) {
    SetImages(image_, index);
}

void TMyTreeNode::SetImages(int image, int selected) {
    if (image == image_ && selected == selected_)
        return;
    image_ = image;
    selected_ = selected;
    if (treeWidget())
        emitDataChanged();
}

QVariant TMyTreeNode::data(int column, int role) const {
    if (role == Qt::DecorationRole && column == 0)
        return ImgTree::nodeIcon(image_, selected_);
    return QTreeWidgetItem::data(column, role);
}

void TMyTreeNode::SetExpanded(bool expanded) {
    // A node without children has nothing to open; marking it would open it later.
    if (childCount() == 0)
        return;
    setExpanded(expanded);
}

void TMyTreeNode::SetSelected(bool selected) {
    TMyTreeView* tv = TreeView();
    if (!tv)
        return;
    if (!selected) {
        if (isSelected())
            tv->SelectNone();
        return;
    }
    for (QTreeWidgetItem* p = parent(); p; p = p->parent())
        if (!p->isExpanded())
            p->setExpanded(true);
    tv->setCurrentItem(this, 0, QItemSelectionModel::ClearAndSelect);
    tv->scrollToItem(this);
}

int TMyTreeNode::Level() const {
    int level = 0;
    for (QTreeWidgetItem* p = parent(); p; p = p->parent())
        ++level;
    return level;
}

int TMyTreeNode::Index() const {
    if (const TMyTreeView* tv = TreeView())
        return tv->RowOf(this);
    return parent() ? parent()->indexOfChild(const_cast<TMyTreeNode*>(this)) : 0;
}

TMyTreeNode* TMyTreeNode::Item(int i) const {
    if (i < 0 || i >= childCount())
        return nullptr;
    return static_cast<TMyTreeNode*>(child(i));
}

void TMyTreeNode::Delete() {
    TMyTreeView* tv = TreeView();
    const bool heldSelection = tv && inSubtree(tv->Selected(), this);
    delete this;
    // As the platform's tree does, the selection goes on to the node that takes the
    // deleted one's place (next sibling, else previous sibling, else parent).
    if (heldSelection && !tv->Selected())
        if (auto* next = static_cast<TMyTreeNode*>(tv->currentItem()))
            next->SetSelected(true);
}

TMyTreeNode* TMyTreeNode::AddDetachedChild(const QString& label) {
    auto* node = new TMyTreeNode(label);
    addChild(node);
    return node;
}

// ---------------------------------------------------------------------------------------
// TMyTreeView

TMyTreeView::TMyTreeView(QWidget* parent) : QTreeWidget(parent) {
    setColumnCount(1);
    setHeaderHidden(true);
    setSelectionMode(QAbstractItemView::SingleSelection);
    setSelectionBehavior(QAbstractItemView::SelectItems);
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    setIndentation(19);
    setIconSize(QSize(16, 16));
    setUniformRowHeights(true);
    setRootIsDecorated(true);
    setAnimated(false);
    setDropIndicatorShown(false);
    setAcceptDrops(true);
    setDragEnabled(false);
    viewport()->setAttribute(Qt::WA_Hover);

    connect(this, &QTreeWidget::itemSelectionChanged, this, &TMyTreeView::selectionMoved);
    connect(this, &QTreeView::collapsed, this, [this](const QModelIndex& index) {
        // Closing a node that hides the selection moves the selection onto it.
        QTreeWidgetItem* closed = itemFromIndex(index);
        TMyTreeNode* sel = Selected();
        if (sel && sel != closed && inSubtree(sel, closed))
            setCurrentItem(closed, 0, QItemSelectionModel::ClearAndSelect);
    });

    const QAbstractItemModel* m = model();
    const auto invalidate = [this] { invalidateCaches(); };
    connect(m, &QAbstractItemModel::rowsInserted, this, invalidate);
    connect(m, &QAbstractItemModel::rowsRemoved, this, invalidate);
    connect(m, &QAbstractItemModel::rowsMoved, this, invalidate);
    connect(m, &QAbstractItemModel::layoutChanged, this, invalidate);
    connect(m, &QAbstractItemModel::modelReset, this, invalidate);
    connect(m, &QAbstractItemModel::rowsAboutToBeRemoved, this,
            [this](const QModelIndex& parentIndex, int first, int last) {
                QTreeWidgetItem* p =
                    parentIndex.isValid() ? itemFromIndex(parentIndex) : invisibleRootItem();
                for (int row = first; row <= last && p; ++row)
                    noteRemoving(p->child(row));
                invalidateCaches();
            });
    connect(m, &QAbstractItemModel::modelAboutToBeReset, this, [this] {
        dragNode_ = dropTarget_ = leftDropTarget_ = hoverNode_ = nullptr;
        invalidateCaches();
    });
}

TMyTreeView::~TMyTreeView() = default;

TMyTreeNode* TMyTreeView::Selected() const {
    const QList<QTreeWidgetItem*> items = selectedItems();
    return items.isEmpty() ? nullptr : static_cast<TMyTreeNode*>(items.first());
}

void TMyTreeView::SelectNone() {
    selectionModel()->clear();
}

TMyTreeNode* TMyTreeView::GetNodeAt(int x, int y) const {
    // The row counts, not the part of it: indentation, button, picture, label or the space
    // right of it all find the node. The one column spans the whole row.
    Q_UNUSED(x);
    return static_cast<TMyTreeNode*>(itemFromIndex(indexAt(QPoint(0, y))));
}

void TMyTreeView::FullExpand() {
    // With a layout pending, opening a node only marks it; the rows are then laid out once
    // instead of once per node.
    scheduleDelayedItemsLayout();
    std::vector<QTreeWidgetItem*> stack;
    for (int i = topLevelItemCount() - 1; i >= 0; --i)
        stack.push_back(topLevelItem(i));
    while (!stack.empty()) {
        QTreeWidgetItem* item = stack.back();
        stack.pop_back();
        if (item->childCount() == 0)
            continue;
        if (!item->isExpanded())
            item->setExpanded(true);
        for (int i = item->childCount() - 1; i >= 0; --i)
            stack.push_back(item->child(i));
    }
}

void TMyTreeView::FullCollapse() {
    TMyTreeNode* sel = Selected();
    collapseAll();
    // As when each node is closed in turn: a hidden selection moves to its top ancestor.
    if (sel && sel->parent()) {
        QTreeWidgetItem* top = sel;
        while (top->parent())
            top = top->parent();
        setCurrentItem(top, 0, QItemSelectionModel::ClearAndSelect);
    }
}

int TMyTreeView::ItemsCount() const {
    if (count_ < 0) {
        int n = 0;
        std::vector<const QTreeWidgetItem*> stack;
        for (int i = 0; i < topLevelItemCount(); ++i)
            stack.push_back(topLevelItem(i));
        while (!stack.empty()) {
            const QTreeWidgetItem* item = stack.back();
            stack.pop_back();
            ++n;
            for (int i = 0; i < item->childCount(); ++i)
                stack.push_back(item->child(i));
        }
        count_ = n;
    }
    return count_;
}

namespace {

// One step forward in pre-order; path holds the sibling position of each level.
QTreeWidgetItem* nextInOrder(const QTreeWidget* view, QTreeWidgetItem* node,
                             std::vector<int>& path) {
    if (node->childCount() > 0) {
        path.push_back(0);
        return node->child(0);
    }
    while (!path.empty()) {
        QTreeWidgetItem* parent = node->parent();
        const int next = path.back() + 1;
        const int siblings = parent ? parent->childCount() : view->topLevelItemCount();
        if (next < siblings) {
            path.back() = next;
            return parent ? parent->child(next) : view->topLevelItem(next);
        }
        path.pop_back();
        if (!parent)
            return nullptr;
        node = parent;
    }
    return nullptr;
}

QTreeWidgetItem* previousInOrder(const QTreeWidget* view, QTreeWidgetItem* node,
                                 std::vector<int>& path) {
    QTreeWidgetItem* parent = node->parent();
    const int pos = path.back();
    if (pos == 0) {
        path.pop_back();
        return parent;
    }
    path.back() = pos - 1;
    node = parent ? parent->child(pos - 1) : view->topLevelItem(pos - 1);
    while (node->childCount() > 0) {
        path.push_back(node->childCount() - 1);
        node = node->child(node->childCount() - 1);
    }
    return node;
}

} // namespace

TMyTreeNode* TMyTreeView::ItemAt(int i) const {
    if (i < 0 || topLevelItemCount() == 0)
        throw ETreeViewError("Invalid index");
    // Walk from the node returned last when it is at or just after it, else from the top.
    QTreeWidgetItem* node = cacheNode_;
    int at = cacheIndex_;
    if (!node || i < at - 1) {
        node = topLevelItem(0);
        at = 0;
        cachePath_.assign(1, 0);
    } else if (i == at - 1) {
        node = previousInOrder(this, node, cachePath_);
        at = i;
    }
    while (at < i && node) {
        node = nextInOrder(this, node, cachePath_);
        ++at;
    }
    if (!node) {
        invalidateCaches();
        throw ETreeViewError("Invalid index");
    }
    cacheNode_ = static_cast<TMyTreeNode*>(node);
    cacheIndex_ = i;
    return cacheNode_;
}

TMyTreeNode* TMyTreeView::AddTopLevel(const QString& label) {
    auto* node = new TMyTreeNode(label);
    addTopLevelItem(node);
    return node;
}

TMyTreeNode* TMyTreeView::AddChild(TMyTreeNode* parent, const QString& label) {
    if (!parent)
        return AddTopLevel(label);
    if (parent->treeWidget() != this)
        throw ETreeViewError("Unable to insert an item");
    auto* node = new TMyTreeNode(label);
    parent->addChild(node);
    return node;
}

TMyTreeNode* TMyTreeView::Insert(TMyTreeNode* sibling, const QString& label) {
    if (!sibling)
        return AddTopLevel(label);
    if (sibling->treeWidget() != this)
        throw ETreeViewError("Unable to insert an item");
    auto* node = new TMyTreeNode(label);
    const int row = RowOf(sibling);
    if (QTreeWidgetItem* parent = sibling->parent())
        parent->insertChild(row, node);
    else
        insertTopLevelItem(row, node);
    return node;
}

void TMyTreeView::AddTopLevelNode(TMyTreeNode* node) {
    addTopLevelItem(node);
}

void TMyTreeView::Clear() {
    // Clearing the selection reports the change (to none) before the nodes go.
    clear();
    invalidateCaches();
}

int TMyTreeView::RowOf(const TMyTreeNode* node) const {
    return indexFromItem(node).row();
}

void TMyTreeView::SetDragAutomatic(bool on) {
    setDragEnabled(on);
}

void TMyTreeView::SetRowSelect(bool on) {
    setSelectionBehavior(on ? QAbstractItemView::SelectRows : QAbstractItemView::SelectItems);
}

void TMyTreeView::SetHotTrack(bool on) {
    hotTrack_ = on;
    viewport()->update();
}

void TMyTreeView::SetHintText(const QString& hint) {
    hint_ = hint;
    setStatusTip(hint);
}

QPoint TMyTreeView::KeyMenuPos() const {
    TMyTreeNode* sel = Selected();
    if (!sel)
        return viewport()->mapToGlobal(QPoint(0, 0));
    const QRect r = visualItemRect(sel);
    return viewport()->mapToGlobal(QPoint(r.left() + iconSize().width() + 4, r.bottom()));
}

QString TMyTreeView::NodeMimeType() {
    return QStringLiteral("application/x-juanxia-tree-node");
}

void TMyTreeView::invalidateCaches() const {
    cacheNode_ = nullptr;
    cacheIndex_ = -1;
    cachePath_.clear();
    count_ = -1;
}

void TMyTreeView::noteRemoving(const QTreeWidgetItem* item) {
    if (!item)
        return;
    for (TMyTreeNode** p : {&dragNode_, &dropTarget_, &leftDropTarget_, &hoverNode_})
        if (*p && inSubtree(*p, item))
            *p = nullptr;
}

void TMyTreeView::selectionMoved() {
    emit Change(Selected());
}

void TMyTreeView::setDropTarget(TMyTreeNode* node) {
    if (node == dropTarget_)
        return;
    if (dropTarget_)
        viewport()->update(visualItemRect(dropTarget_));
    dropTarget_ = node;
    if (dropTarget_)
        viewport()->update(visualItemRect(dropTarget_));
}

// ---------------------------------------------------------------------------------------
// Mouse, keyboard and drag handling

void TMyTreeView::mousePressEvent(QMouseEvent* event) {
    // A right click opens the popup menu on the node selected before; it moves nothing.
    if (event->button() == Qt::RightButton) {
        setFocus(Qt::MouseFocusReason);
        event->accept();
        return;
    }
    QTreeWidget::mousePressEvent(event);
}

void TMyTreeView::mouseDoubleClickEvent(QMouseEvent* event) {
    QTreeWidget::mouseDoubleClickEvent(event);
    if (event->button() == Qt::LeftButton)
        emit DblClick();
}

void TMyTreeView::contextMenuEvent(QContextMenuEvent* event) {
    if (!popup_) {
        event->ignore();
        return;
    }
    const QPoint at =
        event->reason() == QContextMenuEvent::Keyboard ? KeyMenuPos() : event->globalPos();
    popup_->popup(at);
    event->accept();
}

void TMyTreeView::startDrag(Qt::DropActions supportedActions) {
    Q_UNUSED(supportedActions);
    // The press has already selected the node under it.
    TMyTreeNode* node = Selected();
    if (!node)
        return;
    dragNode_ = node;

    const QString label = node->Text();
    const QFontMetrics fm(font());
    const QSize size(iconSize().width() + 4 + fm.horizontalAdvance(label) + 2,
                     qMax(iconSize().height(), fm.height()));
    const qreal dpr = devicePixelRatioF();
    QPixmap image(size * dpr);
    image.setDevicePixelRatio(dpr);
    image.fill(Qt::transparent);
    {
        QPainter painter(&image);
        painter.setOpacity(0.75);
        node->data(0, Qt::DecorationRole)
            .value<QIcon>()
            .paint(&painter,
                   QRect(QPoint(0, (size.height() - iconSize().height()) / 2), iconSize()));
        painter.setPen(palette().color(QPalette::Text));
        painter.setFont(font());
        painter.drawText(QRect(iconSize().width() + 4, 0, size.width(), size.height()),
                         Qt::AlignVCenter | Qt::AlignLeft, label);
    }

    auto* mime = new QMimeData;
    mime->setData(NodeMimeType(), QByteArray());
    auto* drag = new QDrag(this);
    drag->setMimeData(mime);
    drag->setPixmap(image);
    drag->setHotSpot(QPoint(2, 2));
    drag->exec(Qt::MoveAction | Qt::CopyAction, Qt::MoveAction);
}

void TMyTreeView::dragEnterEvent(QDragEnterEvent* event) {
    if (!event->mimeData()->hasFormat(NodeMimeType())) {
        event->ignore();
        return;
    }
    setState(QAbstractItemView::DraggingState);
    if (leftDropTarget_)
        setDropTarget(leftDropTarget_);
    event->accept();
}

void TMyTreeView::dragMoveEvent(QDragMoveEvent* event) {
    if (!event->mimeData()->hasFormat(NodeMimeType())) {
        event->ignore();
        return;
    }
    QTreeWidget::dragMoveEvent(event); // scrolls near the edges
    const QPoint pos = event->position().toPoint();
    setDropTarget(GetNodeAt(pos));
    bool accept = false;
    emit DragOver(qobject_cast<QWidget*>(event->source()), pos, &accept);
    if (accept) {
        event->setDropAction(event->proposedAction());
        event->accept();
    } else {
        event->ignore();
    }
}

void TMyTreeView::dragLeaveEvent(QDragLeaveEvent* event) {
    QTreeWidget::dragLeaveEvent(event);
    leftDropTarget_ = dropTarget_;
    setDropTarget(nullptr);
}

void TMyTreeView::dropEvent(QDropEvent* event) {
    stopAutoScroll();
    setState(QAbstractItemView::NoState);
    if (!event->mimeData()->hasFormat(NodeMimeType())) {
        event->ignore();
        return;
    }
    // The highlight stays until the next change or rebuild.
    leftDropTarget_ = nullptr;
    event->setDropAction(event->proposedAction());
    event->accept();
    emit DragDrop(qobject_cast<QWidget*>(event->source()), event->position().toPoint());
}

void TMyTreeView::drawRow(QPainter* painter, const QStyleOptionViewItem& option,
                          const QModelIndex& index) const {
    const QTreeWidgetItem* item = itemFromIndex(index);
    if (item && (item == dropTarget_ || (hotTrack_ && item == hoverNode_))) {
        QStyleOptionViewItem opt(option);
        if (item == dropTarget_)
            opt.state |= QStyle::State_Selected;
        if (hotTrack_ && item == hoverNode_) {
            opt.font.setUnderline(true);
            opt.palette.setColor(QPalette::Text, opt.palette.color(QPalette::Link));
        }
        QTreeWidget::drawRow(painter, opt, index);
        return;
    }
    QTreeWidget::drawRow(painter, option, index);
}

bool TMyTreeView::viewportEvent(QEvent* event) {
    switch (event->type()) {
    case QEvent::HoverEnter:
    case QEvent::HoverMove:
    case QEvent::HoverLeave: {
        TMyTreeNode* hover = nullptr;
        if (event->type() != QEvent::HoverLeave)
            hover = GetNodeAt(static_cast<QHoverEvent*>(event)->position().toPoint());
        if (hover != hoverNode_) {
            if (hotTrack_ && hoverNode_)
                viewport()->update(visualItemRect(hoverNode_));
            hoverNode_ = hover;
            if (hotTrack_ && hoverNode_)
                viewport()->update(visualItemRect(hoverNode_));
        }
        break;
    }
    case QEvent::ToolTip: {
        auto* help = static_cast<QHelpEvent*>(event);
        TMyTreeNode* node = GetNodeAt(help->pos());
        QString tip;
        if (toolTips_ && node) {
            // A label cut off by the edge is shown whole; a very long one is shortened.
            const QRect r = visualItemRect(node);
            const int need = iconSize().width() + 8 + fontMetrics().horizontalAdvance(node->Text());
            if (r.left() + need > viewport()->width()) {
                tip = node->Text();
                if (tip.size() >= 80)
                    tip.truncate(79);
            }
        }
        if (tip.isEmpty() && showHint_)
            tip = hint_;
        if (tip.isEmpty())
            QToolTip::hideText();
        else
            QToolTip::showText(help->globalPos(), tip, viewport());
        return true;
    }
    default:
        break;
    }
    return QTreeWidget::viewportEvent(event);
}

// ---------------------------------------------------------------------------------------

std::unique_ptr<TCxOb> CopyNodeRecord(const TMyTreeNode* node) {
    if (!node || !node->CodeOb)
        return nullptr;
    return node->CodeOb->CopySelf();
}
