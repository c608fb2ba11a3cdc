#pragma once
// The tree control of the library window. Each node carries, beside its label and its two
// pictures, three links into a library's records: the document's ID, the list that holds
// the records of its children, and the record it shows. The control never reads, copies,
// saves or frees what the links point to.
//
// The control keeps the rows it shows as a flat list of nodes that every insert, delete,
// expand and collapse updates in place, and paints only the rows in its window; so an edit
// of one node costs about the same in a library of a thousand records as in one of a
// hundred thousand.
//
// Assistive technology sees the control as a tree whose children are the shown rows
// (MyTVAccessible.cpp).
//
// With multi-selection on (the library tree), several nodes can be selected: Ctrl+click adds
// a node to the selection or takes it out, Shift+click and Shift with the arrow, Home, End and
// page keys select the shown rows from the anchor (the node last clicked without Shift) to the
// node reached. Ctrl with those keys moves the keyboard's row (the current node) alone, and
// Ctrl+Space then takes that row in or out as Ctrl+click does, so that rows apart can be
// selected without the mouse. The node clicked, reached or taken in last holds the selection
// (Selected(), the one Change names); the others are kept beside it. The keys move from the
// current node, which is the selected one but after Ctrl with the keys. Every other way of
// selecting (a plain click, the keys without Shift or Ctrl, SetSelected) selects one node
// alone.
// Invariants: a node kept beside the selection is in this view, is not Selected(), carries
// extraSelected_, and is shown while it is kept (closing a folder or filtering takes out the
// ones it hides); CheckSelection verifies them.
//
// A filter (MyTVFilter.cpp) shows only the nodes whose label contains a text, with the nodes
// above them; it leaves every node's own expansion alone, so ending it shows the tree as
// before.
#include <QAbstractScrollArea>
#include <QBasicTimer>
#include <QElapsedTimer>
#include <QHash>
#include <QIcon>
#include <QList>
#include <QUrl>
#include <functional>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

class QMenu;
class QMimeData;
class QStyleOptionViewItem;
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
    PresentationDoc = 11,
    PdfDoc = 12,
    TextDoc = 13,
    OtherDoc = 14, // a document of a kind with no picture of its own
    PictureDoc = 15,
};
constexpr int Count = 16;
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

class TMyTreeNode {
public:
    // A detached node; BuildTree-style callers assemble subtrees this way and attach them
    // with TMyTreeView::AddTopLevelNode. A detached node is freed by its owner (delete);
    // a node in a view goes with Delete, an ancestor's Delete or the view's Clear.
    explicit TMyTreeNode(const QString& label);
    ~TMyTreeNode();
    TMyTreeNode(const TMyTreeNode&) = delete;
    TMyTreeNode& operator=(const TMyTreeNode&) = delete;

    // Links into the records; plain fields, untouched by the control.
    qint32 ID = 0;
    tcxlist* ChildList = nullptr;
    TCxOb* CodeOb = nullptr;

    // The view the node is in; nullptr while detached.
    TMyTreeView* TreeView() const { return view_; }
    const QString& Text() const { return label_; }
    void SetText(const QString& label);
    int ImageIndex() const { return image_; }
    int SelectedIndex() const { return selected_; }
    void SetImageIndex(int index);
    void SetSelectedIndex(int index);
    // Sets both pictures at once (one refresh).
    void SetImages(int image, int selected);
    // The node's picture pair: ImageIndex normally, SelectedIndex in QIcon::Selected mode.
    const QIcon& Icon() const { return ImgTree::nodeIcon(image_, selected_); }
    bool HasChildren() const { return !children_.empty(); }
    bool Expanded() const { return expanded_; }
    // Opens or closes this node only; does nothing while the node has no children.
    void SetExpanded(bool expanded);
    bool Selected() const;
    // Whether the node is one of the selected nodes (Selected() or kept beside it).
    bool InSelection() const { return Selected() || extraSelected_; }
    // true: makes this the selected node, opens its ancestors, scrolls it into view and
    // raises Change. false: clears the selection if this node holds it.
    void SetSelected(bool selected);
    // nullptr for a top-level node.
    TMyTreeNode* Parent() const;
    // Number of ancestors; 0 for a top-level node.
    int Level() const { return level_; }
    // Position among its siblings, from 0.
    int Index() const;
    int Count() const { return int(children_.size()); }
    // The i-th direct child, or nullptr past the end.
    TMyTreeNode* Item(int i) const;
    // The direct children labelled `label`, in no set order. The first call makes an index of
    // the children's labels, which adding, deleting and relabelling children then keep up to
    // date: a folder's rows are painted without a walk of all its children for each.
    const std::vector<TMyTreeNode*>& ChildrenNamed(const QString& label) const;
    // Deletes the node with its subtree; the links' targets are untouched.
    void Delete();
    // Appends a child. While the node is detached the child is too (a subtree assembled
    // off the view); in a view this is TMyTreeView::AddChild.
    TMyTreeNode* AddDetachedChild(const QString& label);

private:
    friend class TMyTreeView;
    friend class TMyTreeItemAccessible;
    void renumberChildren() const;
    // Deletes the node's accessible interface (MyTVAccessible.cpp).
    void dropAccessible();
    // Sets the view and the levels of the subtree below this node; returns its node count.
    int adopt(TMyTreeView* view, int level);
    // Enter a new child in the index of labels, and take out one that goes.
    void nameChild(TMyTreeNode* child);
    void unnameChild(TMyTreeNode* child);

    QString label_;
    TMyTreeNode* parent_ = nullptr;
    TMyTreeView* view_ = nullptr;
    std::vector<std::unique_ptr<TMyTreeNode>> children_;
    // The children by label, once ChildrenNamed has been asked.
    mutable std::unique_ptr<QHash<QString, std::vector<TMyTreeNode*>>> named_;
    int image_ = 0;
    int selected_ = 0;
    int level_ = 0;
    // Hints, trusted only after a check: the position in the parent's children (children
    // from the parent's staleFrom_ on may hold old positions) and the row in the view.
    mutable int index_ = 0;
    mutable int row_ = -1;
    mutable int staleFrom_ = 0;
    bool expanded_ = false;
    bool viewRoot_ = false;      // the view's invisible holder of the top-level nodes
    bool extraSelected_ = false; // selected beside the view's Selected() node
    // While the view filters: the node is shown when shownPass_ is the view's filter pass,
    // and has shown children when openPass_ is; lastShown_ is then its last shown child.
    mutable unsigned shownPass_ = 0;
    mutable unsigned openPass_ = 0;
    mutable const TMyTreeNode* lastShown_ = nullptr;
    // The id of the node's accessible interface while assistive technology holds one, else
    // 0. The interface goes with the node.
    unsigned accessibleId_ = 0;
};

class TMyTreeView : public QAbstractScrollArea {
    Q_OBJECT
public:
    explicit TMyTreeView(QWidget* parent = nullptr);
    ~TMyTreeView() override;

    // The node that holds the selection, or nullptr.
    TMyTreeNode* Selected() const { return selected_; }
    // The node the keys act on (its row shows the focus frame), or nullptr; the selected one
    // but after Ctrl with the arrow keys.
    TMyTreeNode* Current() const { return current_; }
    void SelectNone();
    // Whether several nodes can be selected at once (off by default).
    void SetMultiSelect(bool on);
    bool MultiSelect() const { return multiSelect_; }
    // The selected nodes in tree order (pre-order), Selected() among them; empty when nothing
    // is selected.
    QList<TMyTreeNode*> SelectedNodes() const;
    int SelectedCount() const { return selected_ ? 1 + int(extra_.size()) : 0; }
    // Selects the nodes of this view, current holding the selection (nullptr: the first);
    // opens the folders above each. Without multi-selection only current is selected.
    void SelectNodes(const QList<TMyTreeNode*>& nodes, TMyTreeNode* current = nullptr);
    // Whether the selection keeps its invariants (above); for the tests.
    bool CheckSelection() const;
    // The node whose row contains the point (viewport pixels), whatever part of the row.
    TMyTreeNode* GetNodeAt(int x, int y) const;
    TMyTreeNode* GetNodeAt(QPoint p) const { return GetNodeAt(p.x(), p.y()); }
    void FullExpand();
    void FullCollapse();

    // Node collection.
    int ItemsCount() const { return count_; }
    // Node at pre-order position i (root 0, each node before its children). Throws
    // ETreeViewError("Invalid index"). A loop over all indexes costs one step per node.
    TMyTreeNode* ItemAt(int i) const;
    // The first top-level node (ItemAt(0)) without moving ItemAt's place; nullptr when empty.
    TMyTreeNode* FirstItem() const;
    TMyTreeNode* AddTopLevel(const QString& label);
    // New last child of parent (top level when parent is nullptr).
    TMyTreeNode* AddChild(TMyTreeNode* parent, const QString& label);
    // New node directly before sibling, under the same parent.
    TMyTreeNode* Insert(TMyTreeNode* sibling, const QString& label);
    // Attaches a subtree assembled detached (the view takes ownership); the fastest way
    // to fill the tree.
    void AddTopLevelNode(TMyTreeNode* node);
    // Attaches a subtree assembled detached as the child at index (0 to parent's Count) of
    // parent (top level when parent is nullptr); the view takes ownership.
    TMyTreeNode* InsertNode(TMyTreeNode* parent, int index, TMyTreeNode* node);
    void Clear();

    // The rows the tree shows, top to bottom: every node whose ancestors are all open.
    int VisibleRowCount() const;
    TMyTreeNode* VisibleRowAt(int row) const;
    // The node's label area (right of its indentation) in viewport pixels; an invalid
    // rectangle while a closed ancestor hides the node.
    QRect visualItemRect(const TMyTreeNode* node) const;
    int RowHeight() const { return rowHeight_; }
    int Indent() const { return indent_; }

    // The node at which the current drag began, and the node drop-highlighted now.
    TMyTreeNode* DragNode() const { return dragNode_; }
    TMyTreeNode* DropTarget() const { return dropTarget_; }

    // The menu shown by a right click or the context-menu key.
    void SetPopupMenu(QMenu* menu) { popup_ = menu; }
    QMenu* PopupMenu() const { return popup_; }
    // What assistive technology reads of a node besides its label and its level: its kind,
    // say. Unset, a row tells its level only.
    using NodeDescriber = std::function<QString(const TMyTreeNode* node)>;
    void SetAccessibleDescriber(NodeDescriber describe) { describer_ = std::move(describe); }
    // The node's kind (from the describer) and its level, counted from 1 at the root.
    QString AccessibleDescription(const TMyTreeNode* node) const;
    // Drags start from this control when on (both trees of the library window).
    void SetDragAutomatic(bool on) { dragEnabled_ = on; }
    void SetRowSelect(bool on);
    void SetHotTrack(bool on);
    bool HotTrack() const { return hotTrack_; }
    void SetHintText(const QString& hint);
    QString HintText() const { return hint_; }
    // Whether the hint also shows as a tooltip over the control.
    void SetShowHint(bool on) { showHint_ = on; }
    // Whether a label cut off by the edge shows whole in a tooltip.
    void SetToolTips(bool on) { toolTips_ = on; }

    // Find. SetFilter shows only the nodes whose label contains text, ignoring case and
    // counting full-width letters, digits and signs as their half-width forms, together
    // with the nodes above them (shown open); the top-level nodes always show and never
    // count. Nothing's expansion changes. A selection that the filter hides moves to the
    // first match (or to none). Returns the number of matching nodes. An empty text ends
    // the filter as ClearFilter(true) does.
    int SetFilter(const QString& text);
    // Ends the filter and shows the tree with the expansion it had. restoreSelection: the
    // node selected when the filter began is selected again (the user gave up the search);
    // otherwise the node selected now stays selected, its folders opened.
    void ClearFilter(bool restoreSelection);
    bool Filtering() const { return !filter_.empty(); }
    QString FilterText() const { return filterText_; }
    int FilterMatches() const;
    // Whether label holds text by the filter's rule.
    static bool FilterMatch(const QString& label, const QString& text);

    // What a row shows after a node's label (an extension that tells two documents of one
    // name apart, say); the label itself, which the filter and the commands use, stays.
    using LabelSuffix = std::function<QString(const TMyTreeNode& node)>;
    void SetLabelSuffix(LabelSuffix suffix);
    // The text a node's row shows: its label and the suffix the view gives it.
    QString DisplayText(const TMyTreeNode& node) const;

    // The data format of a node dragged from one of these trees.
    static QString NodeMimeType();
    // Makes the data a drag of nodes carries besides the node format (files for other
    // programs, say); without it a drag carries the node format alone.
    using DragDataFactory = std::function<QMimeData*(const QList<TMyTreeNode*>& nodes)>;
    void SetDragDataFactory(DragDataFactory factory) { dragData_ = std::move(factory); }
    // The data a drag of node carries (the caller owns it): of node alone, or of every selected
    // node (in tree order) when node is one of several selected.
    QMimeData* MakeDragData(const TMyTreeNode* node) const;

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
    // Local files dropped at pos by another program, or by a drag that is not a node of a
    // tree of this program. DragOver decides whether such drags are taken as well; they are
    // always taken as copies, so the source keeps its files.
    void FilesDropped(const QList<QUrl>& urls, QPoint pos);

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void scrollContentsBy(int dx, int dy) override;
    void changeEvent(QEvent* event) override;
    void focusInEvent(QFocusEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void contextMenuEvent(QContextMenuEvent* event) override;
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dragMoveEvent(QDragMoveEvent* event) override;
    void dragLeaveEvent(QDragLeaveEvent* event) override;
    void dropEvent(QDropEvent* event) override;
    void timerEvent(QTimerEvent* event) override;
    bool viewportEvent(QEvent* event) override;

private:
    friend class TMyTreeNode;
    friend class TMyTreeAccessible;
    friend class TMyTreeItemAccessible;

    // Structure (MyTV.cpp).
    TMyTreeNode* attach(TMyTreeNode* parent, int pos, std::unique_ptr<TMyTreeNode> node);
    void remove(TMyTreeNode* node);
    void setExpanded(TMyTreeNode* node, bool expanded);
    // Makes node the only selected node.
    void select(TMyTreeNode* node);
    // Makes node the one that holds the selection; the nodes kept beside it stay, the one
    // that held it before leaves the selection unless keepPrevious (then it is kept beside).
    void selectCurrent(TMyTreeNode* node, bool keepPrevious = false);
    // The nodes kept beside the selected one.
    void addExtra(TMyTreeNode* node);
    void dropExtra(TMyTreeNode* node);
    void clearExtras();
    // Takes out of the extra selection the nodes that are no longer shown.
    void dropHiddenExtras();
    // Ctrl+click: node into the selection or out of it.
    void toggleSelected(TMyTreeNode* node);
    // Shift: the shown rows from the anchor to node, node holding the selection.
    void selectRange(TMyTreeNode* node);
    void nodeChanged(const TMyTreeNode* node);
    void forgetSubtree(const TMyTreeNode* top);
    bool isShown(const TMyTreeNode* node) const;

    // Shown rows (MyTVRows.cpp).
    void ensureRows() const;
    void markRowsDirty();
    int rowOf(const TMyTreeNode* node) const;
    int successorRow(const TMyTreeNode* node) const;
    void insertRows(int at, TMyTreeNode* top, bool withTop);
    void removeRows(int from, int to);
    bool rowBudgetSpent(size_t moved);

    // Geometry and painting (MyTVPaint.cpp).
    void scheduleGeometry();
    void updateGeometries();
    void updateMetrics();
    int contentWidth() const;
    int topRow() const;
    int pageRows() const;
    void scrollTo(const TMyTreeNode* node);
    void updateRow(const TMyTreeNode* node);
    void updateFromRow(int row);
    QStyleOptionViewItem itemOption() const;
    void paintRow(QPainter& painter, const QStyleOptionViewItem& base, const TMyTreeNode* node,
                  int y) const;
    int labelLeft(const TMyTreeNode* node) const;
    bool onExpander(const TMyTreeNode* node, QPoint pos) const;

    // Accessibility (MyTVAccessible.cpp): the interfaces a screen reader reads, and what it is
    // told of changes; each of these returns at once while no assistive technology listens.
    static void installAccessibility();
    // The selection and the current node moved to selected_ and current_, away from
    // deselected (nullptr: from no node).
    void accessibleSelectionMoved(TMyTreeNode* deselected);
    // The keyboard's row moved to current_ and the selection stayed.
    void accessibleCurrentMoved();
    // node went into the selection or out of it, the other selected nodes staying.
    void accessibleSelectionToggled(TMyTreeNode* node);
    // Several rows came into the selection at once (a range).
    void accessibleSelectionGrew();
    void accessibleExpandedChanged(TMyTreeNode* node);
    void accessibleNameChanged(TMyTreeNode* node);
    // Rows first .. last came, or went; or every row may have changed.
    void accessibleRowsInserted(int first, int last);
    void accessibleRowsRemoved(int first, int last);
    void accessibleRowsReset();

    // Input (MyTVInput.cpp).
    void setDropTarget(TMyTreeNode* node);
    void setHover(TMyTreeNode* node);
    void startDrag(TMyTreeNode* node);
    // What a drag brings: a node of one of these trees, local files, or nothing to take.
    enum class DragKind { None, Node, Files };
    DragKind dragKind(const QDropEvent* event) const;
    void moveSelectionTo(int row, bool extend = false);
    // Moves the keyboard's row (current_) alone; the selection stays.
    void moveCurrentTo(int row);
    // Takes the keyboard's row into the selection or out of it, as Ctrl+click does; the
    // keyboard stays on that row.
    void toggleCurrent();
    void expandSubtree(TMyTreeNode* node);
    bool keyboardSearch(const QString& text);

    // Filter (MyTVFilter.cpp): the shown rows while the view filters.
    void buildFilterRows() const;

    std::unique_ptr<TMyTreeNode> root_; // invisible holder of the top-level nodes
    int count_ = 0;
    TMyTreeNode* selected_ = nullptr;
    TMyTreeNode* current_ = nullptr;  // keyboard focus; follows the selection
    std::vector<TMyTreeNode*> extra_; // selected beside selected_, in the order they came
    TMyTreeNode* anchor_ = nullptr;   // where a Shift selection starts
    // A press on a node of a multi-selection keeps the others for a drag of them all; the
    // release without a drag leaves this node selected alone.
    TMyTreeNode* pressKeeps_ = nullptr;
    bool multiSelect_ = false;

    // The shown rows in order, the number of them at each level, and whether they must be
    // rebuilt from the tree before the next use (after a burst of large changes).
    mutable std::vector<TMyTreeNode*> rows_;
    mutable std::vector<int> levelRows_;
    mutable bool rowsDirty_ = false;
    mutable size_t rowWork_ = 0; // row moves since the rows were last shown

    // Absolute index cache: the node returned last and its index.
    mutable TMyTreeNode* cacheNode_ = nullptr;
    mutable int cacheIndex_ = -1;

    TMyTreeNode* dragNode_ = nullptr;
    TMyTreeNode* dropTarget_ = nullptr;
    TMyTreeNode* leftDropTarget_ = nullptr;
    TMyTreeNode* hoverNode_ = nullptr;
    TMyTreeNode* pressNode_ = nullptr;
    QPoint pressPos_;
    QPoint dragPos_;
    QBasicTimer autoScroll_;
    QString search_;
    QElapsedTimer searchTime_;

    // The filter: its text folded for matching (empty: no filter), as typed, the pass that
    // marked the shown nodes, the number of matches, and what to restore when it ends.
    std::u16string filter_;
    QString filterText_;
    LabelSuffix labelSuffix_;
    mutable unsigned filterPass_ = 0;
    mutable int filterMatches_ = 0;
    mutable TMyTreeNode* firstMatch_ = nullptr;
    TMyTreeNode* filterSaved_ = nullptr;
    int filterSavedScroll_ = 0;

    QMenu* popup_ = nullptr;
    DragDataFactory dragData_;
    NodeDescriber describer_;
    QString hint_;
    int indent_ = 19;
    int rowHeight_ = 18;
    int minItemWidth_ = 120; // picture and the least label room a deep row keeps
    bool geometryPending_ = false;
    bool dragEnabled_ = false;
    bool rowSelect_ = false;
    bool hotTrack_ = false;
    bool showHint_ = false;
    bool toolTips_ = true;
};

// The record a node shows, copied deeply (CopySelf), or nullptr for no node or no record.
std::unique_ptr<TCxOb> CopyNodeRecord(const TMyTreeNode* node);
