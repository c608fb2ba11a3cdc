// The tree control's mouse, keyboard, context menu, drag and drop, hot tracking and
// tooltips.
#include "MyTV.h"

#include <algorithm>

#include <QApplication>
#include <QContextMenuEvent>
#include <QDrag>
#include <QHelpEvent>
#include <QMenu>
#include <QMimeData>
#include <QMouseEvent>
#include <QPainter>
#include <QPointer>
#include <QScopeGuard>
#include <QScrollBar>
#include <QToolTip>

// ---------------------------------------------------------------------------------------
// Mouse

void TMyTreeView::mousePressEvent(QMouseEvent* event) {
    // A right click opens the popup menu on the node selected before; it moves nothing.
    if (event->button() == Qt::RightButton) {
        setFocus(Qt::MouseFocusReason);
        event->accept();
        return;
    }
    if (event->button() != Qt::LeftButton) {
        event->ignore();
        return;
    }
    const QPoint pos = event->position().toPoint();
    TMyTreeNode* node = GetNodeAt(pos);
    pressNode_ = nullptr;
    event->accept();
    if (!node)
        return;
    if (onExpander(node, pos)) {
        setExpanded(node, !node->expanded_);
        return;
    }
    pressNode_ = node;
    pressPos_ = pos;
    pressKeeps_ = nullptr;
    const Qt::KeyboardModifiers mods = event->modifiers();
    if (multiSelect_ && (mods & Qt::ShiftModifier)) {
        selectRange(node);
    } else if (multiSelect_ && (mods & Qt::ControlModifier)) {
        toggleSelected(node);
        if (!node->InSelection())
            pressNode_ = nullptr; // what was just taken out is not dragged
    } else if (!extra_.empty() && node->InSelection()) {
        // A drag from here takes every selected node; a plain click selects this one alone.
        selectCurrent(node, true);
        anchor_ = node;
        pressKeeps_ = node;
    } else {
        // Selected at once, so that a drag starts with the node under the press selected.
        select(node);
    }
}

void TMyTreeView::mouseMoveEvent(QMouseEvent* event) {
    if (!pressNode_ || !(event->buttons() & Qt::LeftButton) || !dragEnabled_)
        return;
    const QPoint pos = event->position().toPoint();
    if ((pos - pressPos_).manhattanLength() < QApplication::startDragDistance())
        return;
    TMyTreeNode* node = pressNode_;
    pressNode_ = nullptr;
    pressKeeps_ = nullptr;
    startDrag(node);
}

void TMyTreeView::mouseReleaseEvent(QMouseEvent* event) {
    pressNode_ = nullptr;
    if (TMyTreeNode* alone = pressKeeps_) {
        pressKeeps_ = nullptr;
        select(alone);
    }
    event->accept();
}

void TMyTreeView::mouseDoubleClickEvent(QMouseEvent* event) {
    if (event->button() != Qt::LeftButton) {
        event->ignore();
        return;
    }
    const QPoint pos = event->position().toPoint();
    if (TMyTreeNode* node = GetNodeAt(pos)) {
        // Each click on the button toggles; elsewhere a double click opens or closes a node
        // with children.
        if (onExpander(node, pos)) {
            setExpanded(node, !node->expanded_);
        } else {
            if (node != selected_)
                select(node);
            if (!node->children_.empty() && !Filtering())
                setExpanded(node, !node->expanded_);
        }
    }
    event->accept();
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

// ---------------------------------------------------------------------------------------
// Keyboard

void TMyTreeView::moveSelectionTo(int row, bool extend) {
    ensureRows();
    if (rows_.empty())
        return;
    TMyTreeNode* node = rows_[size_t(std::clamp(row, 0, int(rows_.size()) - 1))];
    if (extend && multiSelect_)
        selectRange(node);
    else
        select(node);
}

void TMyTreeView::moveCurrentTo(int row) {
    ensureRows();
    if (rows_.empty())
        return;
    TMyTreeNode* node = rows_[size_t(std::clamp(row, 0, int(rows_.size()) - 1))];
    if (node == current_)
        return;
    updateRow(current_);
    current_ = node;
    updateRow(node);
    scrollTo(node);
    accessibleCurrentMoved();
}

void TMyTreeView::toggleCurrent() {
    TMyTreeNode* node = current_;
    toggleSelected(node);
    // The keyboard stays on the row it toggled, whichever node holds the selection now.
    if (current_ != node) {
        updateRow(current_);
        current_ = node;
        updateRow(node);
        accessibleCurrentMoved();
    }
}

void TMyTreeView::expandSubtree(TMyTreeNode* node) {
    if (!node || node->children_.empty() || Filtering())
        return;
    const bool shown = !rowsDirty_ && isShown(node);
    const bool wasExpanded = node->expanded_;
    if (shown && node->expanded_)
        removeRows(rowOf(node) + 1, successorRow(node));
    std::vector<TMyTreeNode*> stack{node};
    while (!stack.empty()) {
        TMyTreeNode* n = stack.back();
        stack.pop_back();
        n->expanded_ = true;
        for (const auto& child : n->children_)
            if (!child->children_.empty())
                stack.push_back(child.get());
    }
    if (shown && !rowsDirty_) // the removal may have left the rows for a rebuild
        insertRows(rowOf(node) + 1, node, false);
    scheduleGeometry();
    viewport()->update();
    if (!wasExpanded)
        accessibleExpandedChanged(node);
}

bool TMyTreeView::keyboardSearch(const QString& text) {
    ensureRows();
    if (rows_.empty())
        return false;
    const bool fresh =
        !searchTime_.isValid() || searchTime_.elapsed() > QApplication::keyboardInputInterval();
    search_ = fresh ? text : search_ + text;
    searchTime_.start();
    // A new search starts below the current row; a longer one may still match it.
    const int count = int(rows_.size());
    const int current = current_ && isShown(current_) ? rowOf(current_) : -1;
    const int start = fresh || current < 0 ? current + 1 : current;
    for (int i = 0; i < count; ++i) {
        TMyTreeNode* node = rows_[size_t((start + i) % count)];
        if (node->label_.startsWith(search_, Qt::CaseInsensitive)) {
            select(node);
            return true;
        }
    }
    return false;
}

void TMyTreeView::keyPressEvent(QKeyEvent* event) {
    // Shift+F10 opens the popup menu as the menu key does, at the selected node.
    if (event->key() == Qt::Key_F10 && event->modifiers() == Qt::ShiftModifier) {
        QContextMenuEvent menu(QContextMenuEvent::Keyboard, QPoint(), KeyMenuPos());
        contextMenuEvent(&menu);
        event->setAccepted(menu.isAccepted());
        return;
    }
    ensureRows();
    TMyTreeNode* node = current_ && isShown(current_) ? current_ : nullptr;
    const int row = node ? rowOf(node) : -1;
    const bool ctrl = event->modifiers() & Qt::ControlModifier;
    // With Shift the keys select the rows from the anchor to where they lead.
    const bool extend = event->modifiers() & Qt::ShiftModifier;
    // With several nodes selectable, Ctrl alone moves the keyboard's row and leaves the
    // selection as it is (Ctrl+Space then takes the row in or out).
    const bool onlyCurrent = ctrl && !extend && multiSelect_;
    const auto moveTo = [this, onlyCurrent, extend](int to) {
        if (onlyCurrent)
            moveCurrentTo(to);
        else
            moveSelectionTo(to, extend);
    };
    QScrollBar* v = verticalScrollBar();
    switch (event->key()) {
    case Qt::Key_Up:
        if (ctrl && !multiSelect_)
            v->setValue(v->value() - 1);
        else
            moveTo(row < 0 ? 0 : row - 1);
        break;
    case Qt::Key_Down:
        if (ctrl && !multiSelect_)
            v->setValue(v->value() + 1);
        else
            moveTo(row + 1);
        break;
    case Qt::Key_Home:
        moveTo(0);
        break;
    case Qt::Key_End:
        moveTo(int(rows_.size()) - 1);
        break;
    case Qt::Key_PageUp:
        moveTo(row - std::max(1, pageRows() - 1));
        break;
    case Qt::Key_PageDown:
        moveTo(std::max(row, 0) + std::max(1, pageRows() - 1));
        break;
    case Qt::Key_Left:
        if (Filtering()) { // nothing opens or closes; the keys move between rows
            if (node && node->Parent())
                select(node->Parent());
        } else if (node && node->expanded_)
            setExpanded(node, false);
        else if (node && node->Parent())
            select(node->Parent());
        break;
    case Qt::Key_Right:
        if (Filtering()) {
            TMyTreeNode* next = VisibleRowAt(row + 1);
            if (node && next && next->Parent() == node)
                select(next);
        } else if (node && node->HasChildren()) {
            if (!node->expanded_)
                setExpanded(node, true);
            else
                select(node->Item(0));
        }
        break;
    case Qt::Key_Plus:
        if (node && !Filtering())
            setExpanded(node, true);
        break;
    case Qt::Key_Minus:
        if (node && !Filtering())
            setExpanded(node, false);
        break;
    case Qt::Key_Asterisk:
        expandSubtree(node);
        break;
    case Qt::Key_Space:
    case Qt::Key_Select:
        if (node && onlyCurrent)
            toggleCurrent();
        else if (node)
            select(node);
        break;
    default: {
        const QString text = event->text();
        const bool typed = !text.isEmpty() && text.at(0).isPrint() &&
                           !(event->modifiers() & (Qt::ControlModifier | Qt::AltModifier));
        if (!typed || !keyboardSearch(text))
            event->ignore(); // shortcuts, the context-menu key
        return;
    }
    }
    event->accept();
}

// ---------------------------------------------------------------------------------------
// Drag and drop

void TMyTreeView::startDrag(TMyTreeNode* node) {
    // The press has already selected the node under it.
    dragNode_ = node;

    // Several nodes show as the one under the press and how many more go with it.
    const int others = node->InSelection() ? SelectedCount() - 1 : 0;
    const QString label = others > 0 ? QStringLiteral("%1  +%2").arg(DisplayText(*node)).arg(others)
                                     : DisplayText(*node);
    const QSize iconSize(16, 16);
    const QFontMetrics fm(font());
    const QSize size(iconSize.width() + 4 + fm.horizontalAdvance(label) + 2,
                     std::max(iconSize.height(), fm.height()));
    const qreal dpr = devicePixelRatioF();
    QPixmap image(size * dpr);
    image.setDevicePixelRatio(dpr);
    image.fill(Qt::transparent);
    {
        QPainter painter(&image);
        painter.setOpacity(0.75);
        node->Icon().paint(&painter,
                           QRect(QPoint(0, (size.height() - iconSize.height()) / 2), iconSize));
        painter.setPen(palette().color(QPalette::Text));
        painter.setFont(font());
        painter.drawText(QRect(iconSize.width() + 4, 0, size.width(), size.height()),
                         Qt::AlignVCenter | Qt::AlignLeft, label);
    }

    QMimeData* mime = MakeDragData(node);
    auto* drag = new QDrag(this);
    drag->setMimeData(mime);
    drag->setPixmap(image);
    drag->setHotSpot(QPoint(2, 2));
    drag->exec(Qt::MoveAction | Qt::CopyAction, Qt::MoveAction);
}

QMimeData* TMyTreeView::MakeDragData(const TMyTreeNode* node) const {
    QMimeData* mime = nullptr;
    if (dragData_ && node) {
        const QList<TMyTreeNode*> nodes = node->InSelection() && SelectedCount() > 1
                                              ? SelectedNodes()
                                              : QList<TMyTreeNode*>{const_cast<TMyTreeNode*>(node)};
        mime = dragData_(nodes);
    }
    if (!mime)
        mime = new QMimeData;
    mime->setData(NodeMimeType(), QByteArray());
    return mime;
}

void TMyTreeView::setDropTarget(TMyTreeNode* node) {
    if (node == dropTarget_)
        return;
    updateRow(dropTarget_);
    dropTarget_ = node;
    updateRow(dropTarget_);
}

TMyTreeView::DragKind TMyTreeView::dragKind(const QDropEvent* event) const {
    const QMimeData* mime = event->mimeData();
    const bool node = mime->hasFormat(NodeMimeType());
    // A node from a tree of this program is a node, whatever else it carries. A node from
    // another instance of the program comes without a source here; the files it carries (if
    // any) are what can be taken. Files are only ever copied in: a move would let their
    // source delete them.
    if (node && qobject_cast<TMyTreeView*>(event->source()))
        return DragKind::Node;
    if ((event->possibleActions() & Qt::CopyAction) && mime->hasUrls()) {
        const QList<QUrl> urls = mime->urls();
        if (std::any_of(urls.begin(), urls.end(), [](const QUrl& u) { return u.isLocalFile(); }))
            return DragKind::Files;
    }
    return node ? DragKind::Node : DragKind::None;
}

void TMyTreeView::dragEnterEvent(QDragEnterEvent* event) {
    if (dragKind(event) == DragKind::None) {
        event->ignore();
        return;
    }
    if (leftDropTarget_)
        setDropTarget(leftDropTarget_);
    event->accept();
}

void TMyTreeView::dragMoveEvent(QDragMoveEvent* event) {
    const DragKind kind = dragKind(event);
    if (kind == DragKind::None) {
        event->ignore();
        return;
    }
    const QPoint pos = event->position().toPoint();
    // Near the top or bottom edge the rows scroll while the drag rests there.
    dragPos_ = pos;
    const int margin = rowHeight_;
    if (pos.y() < margin || pos.y() >= viewport()->height() - margin) {
        if (!autoScroll_.isActive())
            autoScroll_.start(80, this);
    } else {
        autoScroll_.stop();
    }
    bool accept = false;
    emit DragOver(qobject_cast<QWidget*>(event->source()), pos, &accept);
    // Only a row that would take the drop is highlighted.
    setDropTarget(accept ? GetNodeAt(pos) : nullptr);
    if (accept) {
        event->setDropAction(kind == DragKind::Node ? event->proposedAction() : Qt::CopyAction);
        event->accept();
    } else {
        event->ignore();
    }
}

void TMyTreeView::dragLeaveEvent(QDragLeaveEvent* event) {
    Q_UNUSED(event);
    autoScroll_.stop();
    leftDropTarget_ = dropTarget_;
    setDropTarget(nullptr);
}

void TMyTreeView::dropEvent(QDropEvent* event) {
    autoScroll_.stop();
    leftDropTarget_ = nullptr;
    // The drop reaches the control under the cursor even when its last drag move was refused:
    // it is asked again.
    const DragKind kind = dragKind(event);
    const QPoint pos = event->position().toPoint();
    bool accept = false;
    if (kind != DragKind::None)
        emit DragOver(qobject_cast<QWidget*>(event->source()), pos, &accept);
    if (!accept) {
        setDropTarget(nullptr);
        event->ignore();
        return;
    }
    // The highlight stays while the drop is carried out (a question may come up), and goes
    // with it, whatever became of the drop: a command that changes the tree selects what it
    // brought.
    const QPointer<TMyTreeView> self(this);
    const auto unhighlight = qScopeGuard([self] {
        if (self)
            self->setDropTarget(nullptr);
    });
    if (kind == DragKind::Node) {
        event->setDropAction(event->proposedAction());
        event->accept();
        emit DragDrop(qobject_cast<QWidget*>(event->source()), pos);
        return;
    }
    event->setDropAction(Qt::CopyAction);
    event->accept();
    QList<QUrl> files;
    for (const QUrl& url : event->mimeData()->urls())
        if (url.isLocalFile())
            files << url;
    emit FilesDropped(files, pos);
}

void TMyTreeView::timerEvent(QTimerEvent* event) {
    if (event->timerId() != autoScroll_.timerId()) {
        QAbstractScrollArea::timerEvent(event);
        return;
    }
    QScrollBar* v = verticalScrollBar();
    if (dragPos_.y() < rowHeight_)
        v->setValue(v->value() - 1);
    else if (dragPos_.y() >= viewport()->height() - rowHeight_)
        v->setValue(v->value() + 1);
    else
        autoScroll_.stop();
    setDropTarget(GetNodeAt(dragPos_));
}

// ---------------------------------------------------------------------------------------
// Hot tracking and tooltips

void TMyTreeView::setHover(TMyTreeNode* node) {
    if (node == hoverNode_)
        return;
    updateRow(hoverNode_);
    hoverNode_ = node;
    updateRow(hoverNode_);
}

bool TMyTreeView::viewportEvent(QEvent* event) {
    switch (event->type()) {
    case QEvent::HoverEnter:
    case QEvent::HoverMove:
        setHover(GetNodeAt(static_cast<QHoverEvent*>(event)->position().toPoint()));
        break;
    case QEvent::HoverLeave:
        setHover(nullptr);
        break;
    case QEvent::ToolTip: {
        auto* help = static_cast<QHelpEvent*>(event);
        TMyTreeNode* node = GetNodeAt(help->pos());
        QString tip;
        if (toolTips_ && node) {
            // A label cut off by the edge is shown whole; a very long one is shortened.
            const QString shown = DisplayText(*node);
            const int need = labelLeft(node) + fontMetrics().horizontalAdvance(shown) + 4;
            if (need > viewport()->width()) {
                tip = shown;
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
    return QAbstractScrollArea::viewportEvent(event);
}
