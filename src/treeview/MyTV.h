#pragma once
// The tree control of the library window. Each node carries, beside its label and its two
// pictures, three links into a library's records: the document's ID, the list that holds
// the records of its children, and the record it shows. The control never reads, copies,
// saves or frees what the links point to.
#include <QIcon>
#include <QTreeWidget>
#include <QTreeWidgetItem>
#include <memory>
#include <stdexcept>
#include <vector>

class TCxOb;
class tcxlist;
class TMyTreeView;

// The node pictures, by index (16 x 16, drawn for any device pixel ratio).
namespace ImgTree {
enum Index : int {
    House = 0,     // root, not selected
    GreenTree = 1, // root, selected
    FolderClosed = 2,
    FolderOpen = 3,
    YellowSheet = 4,
    BlankSheet = 5,
    WordDoc = 6,
    ExcelDoc = 7,
    TickedSheet = 8, // any document, selected
    ArrowUp = 9,
    ArrowDown = 10,
};
constexpr int Count = 11;
// Picture index at 16 x 16 logical pixels; an empty icon for an index out of range.
const QIcon& icon(int index);
// One icon that shows picture image normally and picture selected while the row is
// selected; cached, so every node with the same pair shares it.
const QIcon& nodeIcon(int image, int selected);
} // namespace ImgTree

// Thrown by absolute index access out of range ("Invalid index") and by a refused insert
// ("Unable to insert an item").
class ETreeViewError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

class TMyTreeNode : public QTreeWidgetItem {
public:
    static constexpr int NodeType = QTreeWidgetItem::UserType + 1;
    // A detached node; BuildTree-style callers assemble subtrees this way and attach them
    // with TMyTreeView::AddTopLevelNode.
    explicit TMyTreeNode(const QString& label);

    // Links into the records; plain fields, untouched by the control.
    qint32 ID = 0;
    tcxlist* ChildList = nullptr;
    TCxOb* CodeOb = nullptr;

    TMyTreeView* TreeView() const;
    QString Text() const { return text(0); }
    void SetText(const QString& label);
    int ImageIndex() const { return image_; }
    int SelectedIndex() const { return selected_; }
    void SetImageIndex(int index);
    void SetSelectedIndex(int index);
    // Sets both pictures at once (one refresh).
    void SetImages(int image, int selected);
    bool HasChildren() const { return childCount() > 0; }
    bool Expanded() const { return isExpanded(); }
    // Opens or closes this node only; does nothing while the node has no children.
    void SetExpanded(bool expanded);
    bool Selected() const { return isSelected(); }
    // true: makes this the selected node, opens its ancestors, scrolls it into view and
    // raises Change. false: clears the selection if this node holds it.
    void SetSelected(bool selected);
    TMyTreeNode* Parent() const { return static_cast<TMyTreeNode*>(parent()); }
    int Level() const;
    int Index() const;
    int Count() const { return childCount(); }
    // The i-th direct child, or nullptr past the end.
    TMyTreeNode* Item(int i) const;
    // Deletes the node with its subtree; the links' targets are untouched.
    void Delete();
    // Appends a detached child (used while a subtree is assembled off the view).
    TMyTreeNode* AddDetachedChild(const QString& label);

    QVariant data(int column, int role) const override;

private:
    int image_ = 0;
    int selected_ = 0;
};

class TMyTreeView : public QTreeWidget {
    Q_OBJECT
public:
    explicit TMyTreeView(QWidget* parent = nullptr);
    ~TMyTreeView() override;

    // The node that holds the selection, or nullptr.
    TMyTreeNode* Selected() const;
    void SelectNone();
    // The node whose row contains the point (viewport pixels), whatever part of the row.
    TMyTreeNode* GetNodeAt(int x, int y) const;
    TMyTreeNode* GetNodeAt(QPoint p) const { return GetNodeAt(p.x(), p.y()); }
    void FullExpand();
    void FullCollapse();

    // Node collection.
    int ItemsCount() const;
    // Node at pre-order position i (root 0, each node before its children). Throws
    // ETreeViewError("Invalid index"). A loop over all indexes costs one step per node.
    TMyTreeNode* ItemAt(int i) const;
    TMyTreeNode* AddTopLevel(const QString& label);
    // New last child of parent (top level when parent is nullptr).
    TMyTreeNode* AddChild(TMyTreeNode* parent, const QString& label);
    // New node directly before sibling, under the same parent.
    TMyTreeNode* Insert(TMyTreeNode* sibling, const QString& label);
    // Attaches a subtree assembled detached; the fastest way to fill the tree.
    void AddTopLevelNode(TMyTreeNode* node);
    void Clear();

    // The index row of a node (fast, for nodes in this view).
    int RowOf(const TMyTreeNode* node) const;

    // The node at which the current drag began, and the node drop-highlighted now.
    TMyTreeNode* DragNode() const { return dragNode_; }
    TMyTreeNode* DropTarget() const { return dropTarget_; }

    // The menu shown by a right click or the context-menu key.
    void SetPopupMenu(QMenu* menu) { popup_ = menu; }
    QMenu* PopupMenu() const { return popup_; }
    // Drags start from this control when on (both trees of the library window).
    void SetDragAutomatic(bool on);
    void SetRowSelect(bool on);
    void SetHotTrack(bool on);
    bool HotTrack() const { return hotTrack_; }
    void SetHintText(const QString& hint);
    QString HintText() const { return hint_; }
    // Whether the hint also shows as a tooltip over the control.
    void SetShowHint(bool on) { showHint_ = on; }
    // Whether a label cut off by the edge shows whole in a tooltip.
    void SetToolTips(bool on) { toolTips_ = on; }

    // The data format of a node dragged from one of these trees.
    static QString NodeMimeType();

    // Where the popup menu would appear for the context-menu key (global pixels).
    QPoint KeyMenuPos() const;

signals:
    // The selection moved to node (nullptr: nothing is selected any more).
    void Change(TMyTreeNode* node);
    void DblClick();
    // A drag from source passes over pos (viewport pixels); set *accept to take drops.
    void DragOver(QWidget* source, QPoint pos, bool* accept);
    // A drop from source at pos (viewport pixels).
    void DragDrop(QWidget* source, QPoint pos);

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void contextMenuEvent(QContextMenuEvent* event) override;
    void startDrag(Qt::DropActions supportedActions) override;
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dragMoveEvent(QDragMoveEvent* event) override;
    void dragLeaveEvent(QDragLeaveEvent* event) override;
    void dropEvent(QDropEvent* event) override;
    void drawRow(QPainter* painter, const QStyleOptionViewItem& option,
                 const QModelIndex& index) const override;
    bool viewportEvent(QEvent* event) override;

private:
    friend class TMyTreeNode;
    void invalidateCaches() const;
    void setDropTarget(TMyTreeNode* node);
    void noteRemoving(const QTreeWidgetItem* item);
    void selectionMoved();

    // Absolute index cache: the node returned last, its index, and the path of sibling
    // positions from the top level down to it.
    mutable TMyTreeNode* cacheNode_ = nullptr;
    mutable int cacheIndex_ = -1;
    mutable std::vector<int> cachePath_;
    mutable int count_ = -1; // -1: not known
    TMyTreeNode* dragNode_ = nullptr;
    TMyTreeNode* dropTarget_ = nullptr;
    TMyTreeNode* leftDropTarget_ = nullptr;
    TMyTreeNode* hoverNode_ = nullptr;
    QMenu* popup_ = nullptr;
    QString hint_;
    bool hotTrack_ = false;
    bool showHint_ = false;
    bool toolTips_ = true;
};

// The record a node shows, copied deeply (CopySelf), or nullptr for no node or no record.
std::unique_ptr<TCxOb> CopyNodeRecord(const TMyTreeNode* node);
