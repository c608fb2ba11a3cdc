// What assistive technology (a screen reader, through the platform's accessibility bridge)
// sees of the tree control: a tree whose children are the rows it shows, each row an item
// with its node's label, state, place and actions, and the events that tell of changes.
//
// The rows are a one-column table, so that the bridge tells the reader not to walk every
// child of a large tree. An item's interface is made when first asked for, is found again
// through its node, and is deleted with its node; nothing here runs while no assistive
// technology listens.
#include "MyTVAccessible.h"

#include "MyTV.h"

#include <QAccessible>
#include <QAccessibleWidget>
#include <QMenu>
#include <utility>

// The control as a whole.
class TMyTreeAccessible : public QAccessibleWidget, public QAccessibleTableInterface {
public:
    explicit TMyTreeAccessible(TMyTreeView* view) : QAccessibleWidget(view, QAccessible::Tree) {}

    void* interface_cast(QAccessible::InterfaceType type) override;
    int childCount() const override { return view()->VisibleRowCount(); }
    QAccessibleInterface* child(int index) const override;
    int indexOfChild(const QAccessibleInterface* child) const override;
    QAccessibleInterface* childAt(int x, int y) const override;
    QAccessibleInterface* focusChild() const override;
    QAccessible::State state() const override;

    // Rows, as a table of one column.
    QAccessibleInterface* caption() const override { return nullptr; }
    QAccessibleInterface* summary() const override { return nullptr; }
    QAccessibleInterface* cellAt(int row, int column) const override;
    int selectedCellCount() const override { return int(selectedShown().size()); }
    QList<QAccessibleInterface*> selectedCells() const override;
    QString columnDescription(int) const override { return QString(); }
    QString rowDescription(int) const override { return QString(); }
    int selectedColumnCount() const override { return 0; }
    int selectedRowCount() const override { return selectedCellCount(); }
    int columnCount() const override { return 1; }
    int rowCount() const override { return view()->VisibleRowCount(); }
    QList<int> selectedColumns() const override { return {}; }
    QList<int> selectedRows() const override;
    bool isColumnSelected(int) const override { return false; }
    bool isRowSelected(int row) const override;
    bool selectRow(int row) override;
    bool selectColumn(int) override { return false; }
    bool unselectRow(int row) override;
    bool unselectColumn(int) override { return false; }
    // Items belong to nodes, not to row numbers: nothing to renumber or drop.
    void modelChange(QAccessibleTableModelChangeEvent*) override {}

private:
    TMyTreeView* view() const { return static_cast<TMyTreeView*>(widget()); }
    // Every selected node the tree shows, top to bottom.
    QList<TMyTreeNode*> selectedShown() const;
};

// One shown row.
class TMyTreeItemAccessible : public QAccessibleInterface,
                              public QAccessibleActionInterface,
                              public QAccessibleTableCellInterface {
public:
    // The node's interface, made and registered on first use; nullptr for no node.
    static QAccessibleInterface* of(TMyTreeNode* node);
    TMyTreeNode* node() const { return node_; }

    bool isValid() const override { return node_->view_ != nullptr; }
    QObject* object() const override { return nullptr; }
    QWindow* window() const override;
    QAccessibleInterface* childAt(int, int) const override { return nullptr; }
    QAccessibleInterface* parent() const override;
    QAccessibleInterface* child(int) const override { return nullptr; }
    int childCount() const override { return 0; }
    int indexOfChild(const QAccessibleInterface*) const override { return -1; }
    QString text(QAccessible::Text t) const override;
    void setText(QAccessible::Text, const QString&) override {}
    QRect rect() const override;
    QAccessible::Role role() const override { return QAccessible::TreeItem; }
    QAccessible::State state() const override;
    void* interface_cast(QAccessible::InterfaceType type) override;

    QStringList actionNames() const override;
    void doAction(const QString& name) override;
    QStringList keyBindingsForAction(const QString&) const override { return {}; }

    bool isSelected() const override { return isValid() && node_->InSelection(); }
    QList<QAccessibleInterface*> columnHeaderCells() const override { return {}; }
    QList<QAccessibleInterface*> rowHeaderCells() const override { return {}; }
    int columnIndex() const override { return 0; }
    int rowIndex() const override;
    int columnExtent() const override { return 1; }
    int rowExtent() const override { return 1; }
    QAccessibleInterface* table() const override { return parent(); }

protected:
    // Only the accessibility cache deletes an interface (TMyTreeNode::dropAccessible asks it
    // to); the node then has none.
    ~TMyTreeItemAccessible() override { node_->accessibleId_ = 0; }

private:
    explicit TMyTreeItemAccessible(TMyTreeNode* node) : node_(node) {}
    // Never dangles: the node deletes this interface before it goes.
    TMyTreeNode* const node_;
};

namespace {

QAccessibleInterface* treeFactory(const QString& className, QObject* object) {
    if (className == QLatin1String(TMyTreeView::staticMetaObject.className()))
        if (auto* view = qobject_cast<TMyTreeView*>(object))
            return new TMyTreeAccessible(view);
    return nullptr;
}

} // namespace

// ---------------------------------------------------------------------------------------
// TMyTreeAccessible

void* TMyTreeAccessible::interface_cast(QAccessible::InterfaceType type) {
    if (type == QAccessible::TableInterface)
        return static_cast<QAccessibleTableInterface*>(this);
    return QAccessibleWidget::interface_cast(type);
}

QAccessibleInterface* TMyTreeAccessible::child(int index) const {
    return TMyTreeItemAccessible::of(view()->VisibleRowAt(index));
}

int TMyTreeAccessible::indexOfChild(const QAccessibleInterface* child) const {
    const auto* item = dynamic_cast<const TMyTreeItemAccessible*>(child);
    if (!item || item->node()->TreeView() != view())
        return -1;
    return item->rowIndex();
}

QAccessibleInterface* TMyTreeAccessible::childAt(int x, int y) const {
    const QWidget* viewport = view()->viewport();
    const QPoint at = viewport->mapFromGlobal(QPoint(x, y));
    if (!viewport->rect().contains(at))
        return nullptr;
    return TMyTreeItemAccessible::of(view()->GetNodeAt(at));
}

QAccessibleInterface* TMyTreeAccessible::focusChild() const {
    const TMyTreeView* tv = view();
    if (!tv->hasFocus() || !tv->isShown(tv->current_))
        return nullptr;
    return TMyTreeItemAccessible::of(tv->current_);
}

QAccessibleInterface* TMyTreeAccessible::cellAt(int row, int column) const {
    return column == 0 ? child(row) : nullptr;
}

QAccessible::State TMyTreeAccessible::state() const {
    QAccessible::State st = QAccessibleWidget::state();
    if (view()->MultiSelect()) {
        st.multiSelectable = true;
        st.extSelectable = true;
    }
    return st;
}

QList<TMyTreeNode*> TMyTreeAccessible::selectedShown() const {
    const TMyTreeView* tv = view();
    // The nodes kept beside the selected one are always shown; the selected one may not be.
    QList<TMyTreeNode*> nodes = tv->SelectedNodes();
    nodes.removeIf([tv](const TMyTreeNode* n) { return !tv->isShown(n); });
    return nodes;
}

QList<QAccessibleInterface*> TMyTreeAccessible::selectedCells() const {
    QList<QAccessibleInterface*> cells;
    for (TMyTreeNode* node : selectedShown())
        cells << TMyTreeItemAccessible::of(node);
    return cells;
}

QList<int> TMyTreeAccessible::selectedRows() const {
    QList<int> rows;
    for (const TMyTreeNode* node : selectedShown())
        rows << view()->rowOf(node);
    return rows;
}

bool TMyTreeAccessible::isRowSelected(int row) const {
    const TMyTreeView* tv = view();
    const TMyTreeNode* node = tv->selected_ ? tv->VisibleRowAt(row) : nullptr;
    return node && node->InSelection();
}

// With several nodes selectable, selecting a row adds it to the selection and unselecting
// one takes it out alone, as Ctrl+click does; otherwise the row is the selection.
bool TMyTreeAccessible::selectRow(int row) {
    TMyTreeView* tv = view();
    TMyTreeNode* node = tv->VisibleRowAt(row);
    if (!node)
        return false;
    if (!tv->MultiSelect() || !tv->selected_)
        tv->select(node);
    else if (!node->InSelection())
        tv->toggleSelected(node);
    return true;
}

bool TMyTreeAccessible::unselectRow(int row) {
    TMyTreeView* tv = view();
    TMyTreeNode* node = tv->VisibleRowAt(row);
    if (!node)
        return false;
    if (!node->InSelection())
        return true;
    if (tv->SelectedCount() > 1)
        tv->toggleSelected(node);
    else
        tv->SelectNone();
    return true;
}

// ---------------------------------------------------------------------------------------
// TMyTreeItemAccessible

QAccessibleInterface* TMyTreeItemAccessible::of(TMyTreeNode* node) {
    if (!node)
        return nullptr;
    if (node->accessibleId_)
        if (QAccessibleInterface* known = QAccessible::accessibleInterface(node->accessibleId_))
            return known;
    auto* item = new TMyTreeItemAccessible(node);
    node->accessibleId_ = QAccessible::registerAccessibleInterface(item);
    return item;
}

QWindow* TMyTreeItemAccessible::window() const {
    return isValid() ? node_->view_->window()->windowHandle() : nullptr;
}

QAccessibleInterface* TMyTreeItemAccessible::parent() const {
    return isValid() ? QAccessible::queryAccessibleInterface(node_->view_) : nullptr;
}

QString TMyTreeItemAccessible::text(QAccessible::Text t) const {
    if (!isValid())
        return QString();
    switch (t) {
    case QAccessible::Name:
        return node_->Text();
    case QAccessible::Description:
        return node_->view_->AccessibleDescription(node_);
    default:
        return QString();
    }
}

QRect TMyTreeItemAccessible::rect() const {
    if (!isValid())
        return QRect();
    const TMyTreeView* tv = node_->view_;
    const QRect r = tv->visualItemRect(node_);
    return r.isValid() ? QRect(tv->viewport()->mapToGlobal(r.topLeft()), r.size()) : QRect();
}

QAccessible::State TMyTreeItemAccessible::state() const {
    QAccessible::State st;
    if (!isValid()) {
        st.invalid = true;
        return st;
    }
    const TMyTreeView* tv = node_->view_;
    st.selectable = true;
    st.focusable = true;
    st.selected = node_->InSelection();
    st.focused = tv->current_ == node_ && tv->hasFocus();
    if (node_->HasChildren()) {
        st.expandable = true;
        st.expanded = node_->expanded_;
        st.collapsed = !node_->expanded_;
    }
    const QRect r = tv->visualItemRect(node_);
    if (!r.isValid()) // a closed folder above hides the row
        st.invisible = true;
    else if (r.bottom() < 0 || r.top() >= tv->viewport()->height())
        st.offscreen = true;
    if (!tv->isEnabled())
        st.disabled = true;
    return st;
}

void* TMyTreeItemAccessible::interface_cast(QAccessible::InterfaceType type) {
    switch (type) {
    case QAccessible::ActionInterface:
        return static_cast<QAccessibleActionInterface*>(this);
    case QAccessible::TableCellInterface:
        return static_cast<QAccessibleTableCellInterface*>(this);
    default:
        return nullptr;
    }
}

int TMyTreeItemAccessible::rowIndex() const {
    if (!isValid() || !node_->view_->isShown(node_))
        return -1;
    return node_->view_->rowOf(node_);
}

QStringList TMyTreeItemAccessible::actionNames() const {
    if (!isValid())
        return {};
    // Pressing selects the node as a click does; toggling opens or closes a folder.
    QStringList names{pressAction(), setFocusAction()};
    if (node_->HasChildren())
        names << toggleAction();
    if (node_->view_->PopupMenu())
        names << showMenuAction();
    return names;
}

void TMyTreeItemAccessible::doAction(const QString& name) {
    if (!isValid() || !actionNames().contains(name))
        return;
    TMyTreeView* tv = node_->view_;
    if (name == toggleAction()) {
        tv->setExpanded(node_, !node_->expanded_);
        return;
    }
    if (name == setFocusAction())
        tv->setFocus(Qt::OtherFocusReason);
    tv->select(node_);
    if (name == showMenuAction())
        tv->PopupMenu()->popup(tv->KeyMenuPos());
}

// ---------------------------------------------------------------------------------------
// The control's side

void TMyTreeNode::dropAccessible() {
    const unsigned id = accessibleId_;
    accessibleId_ = 0;
    if (QAccessible::accessibleInterface(id))
        QAccessible::deleteAccessibleInterface(id);
}

namespace {

// Whether assistive technology listens: the platform's bridge switches the accessibility
// layer on and off, and tells every activation observer.
bool listening = false;
TAccessibleEventRoute route = QAccessible::updateAccessibility;

class TListening : public QAccessible::ActivationObserver {
public:
    void accessibilityActiveChanged(bool active) override { listening = active; }
};

} // namespace

QString TMyTreeView::AccessibleDescription(const TMyTreeNode* node) const {
    const QString level = tr("第 %1 层").arg(node->Level() + 1);
    const QString kind = describer_ ? describer_(node) : QString();
    return kind.isEmpty() ? level : kind + tr("，") + level;
}

TAccessibleEventRoute SetTreeAccessibleEventRoute(TAccessibleEventRoute to) {
    return std::exchange(route, to);
}

void TMyTreeView::installAccessibility() {
    static TListening observer;
    static const bool installed = [] {
        QAccessible::installFactory(treeFactory);
        listening = QAccessible::isActive();
        QAccessible::installActivationObserver(&observer);
        return true;
    }();
    Q_UNUSED(installed);
}

namespace {

void send(QAccessibleInterface* item, QAccessible::Event type) {
    QAccessibleEvent event(item, type);
    route(&event);
}

} // namespace

void TMyTreeView::accessibleSelectionMoved(TMyTreeNode* deselected) {
    if (!listening)
        return;
    // A node kept beside the new one stays selected: nothing to tell of it.
    if (deselected && !deselected->InSelection() && isShown(deselected))
        send(TMyTreeItemAccessible::of(deselected), QAccessible::SelectionRemove);
    // Alone, the node is the selection; beside others, it is one more.
    if (isShown(selected_))
        send(TMyTreeItemAccessible::of(selected_),
             extra_.empty() ? QAccessible::Selection : QAccessible::SelectionAdd);
    accessibleCurrentMoved();
}

void TMyTreeView::accessibleCurrentMoved() {
    // Only the control that has the keyboard moves the reader's focus.
    if (listening && hasFocus() && isShown(current_))
        send(TMyTreeItemAccessible::of(current_), QAccessible::Focus);
}

void TMyTreeView::accessibleSelectionToggled(TMyTreeNode* node) {
    if (listening && isShown(node))
        send(TMyTreeItemAccessible::of(node),
             node->InSelection() ? QAccessible::SelectionAdd : QAccessible::SelectionRemove);
}

void TMyTreeView::accessibleSelectionGrew() {
    if (!listening)
        return;
    QAccessibleEvent event(this, QAccessible::SelectionWithin);
    route(&event);
}

void TMyTreeView::accessibleExpandedChanged(TMyTreeNode* node) {
    if (!listening || !isShown(node))
        return;
    QAccessible::State changed;
    changed.expanded = true;
    changed.collapsed = true;
    QAccessibleStateChangeEvent event(TMyTreeItemAccessible::of(node), changed);
    route(&event);
}

void TMyTreeView::accessibleNameChanged(TMyTreeNode* node) {
    if (listening && isShown(node))
        send(TMyTreeItemAccessible::of(node), QAccessible::NameChanged);
}

namespace {

void sendRows(TMyTreeView* view, QAccessibleTableModelChangeEvent::ModelChangeType type, int first,
              int last) {
    QAccessibleTableModelChangeEvent event(view, type);
    event.setFirstRow(first);
    event.setLastRow(last);
    event.setFirstColumn(0);
    event.setLastColumn(0);
    route(&event);
}

} // namespace

void TMyTreeView::accessibleRowsInserted(int first, int last) {
    if (listening)
        sendRows(this, QAccessibleTableModelChangeEvent::RowsInserted, first, last);
}

void TMyTreeView::accessibleRowsRemoved(int first, int last) {
    if (listening)
        sendRows(this, QAccessibleTableModelChangeEvent::RowsRemoved, first, last);
}

void TMyTreeView::accessibleRowsReset() {
    if (listening)
        sendRows(this, QAccessibleTableModelChangeEvent::ModelReset, -1, -1);
}
