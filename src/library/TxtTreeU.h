#pragma once
// The library window: the open library as a tree (MTV), its location line, the attached
// library's tree (TvMB) and every command on folders and documents. The window's commands
// are spread over several files by theme:
//   TxtTreeU.cpp         layout, creation, closing, tree building, location line, settings
//   TxtTreeNodeOps.cpp   folders and node operations
//   TxtTreeDocOps.cpp    documents: paths, identifiers, import, blank documents, opening
//   TxtTreeBulkOps.cpp   export of one or many documents, batch import
//   TxtTreeCopyOps.cpp   copy and paste, and the copying of document files they share
//   TxtTreeDragOps.cpp   drag and drop within the window and out to other programs
//   TxtTreeFileDrop.cpp  files and folders dropped from the desktop or a file manager
//   TxtTreeFsOps.cpp     the attached library's pane and its help window
//   TxtTreeBackup.cpp    the timed backup
//   TxtTreeCheck.cpp     the library check and its repairs
//   TxtTreeFind.cpp      the find line above the library tree
//   TxtTreeContents.cpp  finding documents by their contents: the result list, the index
//   TxtTreePreview.cpp   the preview pane with a document's text
//   TxtTreeLayout.cpp    where the panes stand and the sizes the user gave them
//   TxtTreeUndo.cpp      undo and redo (the history itself: UndoStack)
//   TxtTreeSelection.cpp commands on several selected nodes: delete, cut and paste, drag,
//                        export
#include "Clock.h"
#include "DataStruc.h"
#include "DocImport.h"
#include "LibraryBackup.h"
#include "MyTV.h"
#include "UndoStack.h"
#include "VerifyJob.h"

#include <QDateTime>
#include <QList>
#include <QPoint>
#include <QPointer>
#include <QUrl>
#include <QWidget>
#include <functional>
#include <limits>
#include <memory>

class QAction;
class QLineEdit;
class QMenu;
class QPlainTextEdit;
class QLabel;
class QSplitter;
class QTimer;
class QToolButton;
class BackupJob;
class VerifyJob;
class LibrarySearch;
struct StoredDocKey;
class QComboBox;
class QListWidget;
namespace txtcopy {
struct Placement;
}
class QVBoxLayout;
class QToolButton;

// Writes the open library (app().CurCodeList) to its file. When that fails, says
// "信息库保存失败！" and returns false; the records stay in memory as they were.
bool SaveOpenLibrary();

class TTxtFrm : public QWidget {
    Q_OBJECT
public:
    // Shows app().CurCodeList under the name of app().CurGcOb; both are set by the caller.
    explicit TTxtFrm(QWidget* parent = nullptr);
    ~TTxtFrm() override;

    // Clears view and fills it from records (may be nullptr) under one root node.
    // documents, when given, receives the documents of records as StoredDocumentsOf lists
    // them (the open walks its records once for both).
    void BuildTree(TMyTreeView* view, TCodeList* records, const QString& rootCaption,
                   QList<StoredDocKey>* documents = nullptr);
    // Rebuilds MTV from the library's records after a command reordered or added records
    // (move up and down, paste, drop). focus's node (the moved or new record; nullptr: the
    // root) is selected, its folders opened, and the location line shows it. With the setting
    // to keep the place on, the folders that were open stay open as well.
    void RebuildTree(const TCxOb* focus);
    // Reads the settings file and arms or disarms TimerBak.
    void ReadSettings();
    // Shows record (with everything below it) as the child at index of parent, as BuildTree
    // would have shown it there.
    TMyTreeNode* InsertRecordNode(TMyTreeNode* parent, int index, TCxOb* record);

    // The undo history of the open library; every command that changes it records there.
    UndoStack& Undo() { return *undo_; }
    // What the steps of the command (a popup item's object name, or "MoveWithinTree",
    // "DropFromAttached", "FilesDropped", "CheckAdopt", "CheckRemoveMissing",
    // "CheckRelink") are called in the undo items; empty for commands that change nothing.
    static QString UndoVerb(const char* command);

    // The library's name (the ledger entry's Mc), decoded.
    QString LibraryName() const;

    // Documents.
    // AppPath + "信息库文件/" + library + "/" + name + "_" + id + the kind's extension.
    QString DocumentPath(const QString& name, qint32 id, TDocType kind) const;
    // The first identifier from the library's counter whose document file does not exist.
    // 0, after telling the user, when the counter has no identifier left to give.
    // IdCheck::ByCopy leaves the look into the document folder to the caller, whose copy
    // fails where a file is there already (CopyResult::Exists); it then moves the counter
    // on and asks again. A bulk import saves one look per file so.
    enum class IdCheck { Folder, ByCopy };
    qint32 AllocDocumentId(const QString& name, TDocType kind, IdCheck check = IdCheck::Folder);
    // The counter stops here: the identifier below it is the last one given.
    static constexpr qint32 kMaxDocumentId = ::kMaxDocumentId;
    void LaunchDocument();
    bool CheckDocumentFile();

    // Folders and nodes.
    void DeleteSelectedNode();

    // Several selected nodes (TxtTreeSelection.cpp). Delete, copy, cut, paste, drag and export
    // act on all of them as one command, one undo step; the other commands act on the node
    // that holds the selection (the one clicked last).
    // The nodes such a command acts on, in tree order: the selected ones without the root
    // (never deleted, copied or moved) and without those inside a selected folder, which goes
    // whole.
    QList<TMyTreeNode*> SelectedTops() const;
    // Deletes the selected nodes after one question that says how many go.
    void DeleteSelectedNodes();
    // Asks the delete question for nodes, then deletes them: one path for one and several.
    void DeleteNodes(const QList<TMyTreeNode*>& nodes);
    // The question asked before nodes go: for one, what it is, its name, and for a folder how
    // many documents go with it; for several, how many and how many documents.
    QString DeleteQuestion(const QList<TMyTreeNode*>& nodes) const;
    // Whether records were cut and wait for a paste.
    bool HasCut() const { return !cut_.empty(); }

    // Copy, paste and drag and drop.
    // Copies of records (of the library whose document folder is sourceFolder) arrive at
    // place through the library engine, and are shown selected; the documents whose files
    // could not be copied are said, a document brought alone under failedCaption. False when
    // nothing arrived.
    bool copyRecords(const std::vector<const TCxOb*>& records, const QString& sourceFolder,
                     const txtcopy::Placement& place, const QString& failedCaption);
    // Files and folders dropped from outside the window (a file manager, the desktop,
    // another instance of the program) at pos, in MTV's viewport pixels.
    void MTVFilesDrop(const QList<QUrl>& urls, QPoint pos);

    // Attached library.
    // Runs the attached-library ledger modally over parent and returns its result code;
    // installed by the shell, which owns that window.
    static std::function<int(QWidget* parent)> ShowAttachedLedger;
    // Empties TvMB and disables N_CloseFS, so that nothing reaches released records.
    void ClearAttachedPane();

    // The library check and its repairs (TxtTreeCheck.cpp). Puts records for the given files
    // of the document folder into a new folder "未登记文档", and says which it could not take.
    void AdoptUnregistered(const QStringList& files);
    // After a session that did not end cleanly: offers to register the files of the document
    // folder that no record names, or to delete them.
    void OfferUnsavedFiles(const QStringList& files);

    // Timed backup: the records on this thread, then the documents on a worker thread.
    void BackupLibrary();
    // The running document copy of a backup, if any.
    BackupJob* Backup() const { return backupJob_; }
    // What the last backup said in the status bar ("已备份 HH:mm" or the failure).
    QString BackupStatus() const { return backupStatusText_; }
    // Generations kept by the backup (Vell.ini [Config] BackupKeep, 1 to 99).
    int BackupKeep = 1;
    // The folder that gets a second copy of every backup (Vell.ini [Config] BackupSecond);
    // empty: none.
    QString BackupSecond;
    // Days after which a backup that completes sets off the verification of the library's
    // backups (Vell.ini [Config] BackupVerifyDays, 0 to 365; 0: never).
    int BackupVerifyDays = 7;
    // The running verification of the backups, if any.
    VerifyJob* Verification() const { return verifyJob_; }

    // Find. Ends the filter of the library tree and empties the find line; restoreSelection
    // as TMyTreeView::ClearFilter. Commands that change the tree run it first (keeping the
    // node the user picked), so that they act on the whole tree.
    void ClearFind(bool restoreSelection);
    // Whether the find line searches the documents' contents ("内容") rather than names.
    bool FindingContents() const;
    // The open library's search index; nullptr before the library is loaded and after close.
    LibrarySearch* Search() const { return search_; }
    // Lists the documents whose contents match the find line's text (the find line runs
    // this once typing pauses).
    void ContentsFindChange();
    // Shows node's text in the preview pane (when it is shown), the words of the search that
    // led there marked and counted, opened at the first place they are found.
    // The preview of the selected document, at the words looked for when it is the result in
    // hand.
    void ShowResultPreview();
    void ShowPreview(TMyTreeNode* node);
    // The preview's marks and count belong to the search that led there: a search for
    // anything else (one that finds nothing, the find line cleared, the results closed) takes
    // them away, leaving the selected document's text where it was.
    void DropPreviewMarks(const QString& query = {});

    // Controls, by the names the main frame and the tests find them with.
    QWidget* Panel1 = nullptr;
    QPlainTextEdit* Memo = nullptr;
    QWidget* Panel3 = nullptr;
    QLineEdit* edtFind = nullptr;    // the find line above MTV
    QComboBox* cbFindIn = nullptr;   // what the find line searches: 名称 / 内容
    QListWidget* lstFound = nullptr; // the documents whose contents match, best first
    QLabel* lblIndexState = nullptr; // "索引未完成" over the results while indexing runs
    // Over the results when the query had more candidates than the search checks: they may be
    // incomplete, and how to narrow the query.
    QLabel* lblCutShort = nullptr;
    // The indexing progress on the main frame's status bar.
    QPointer<QLabel> lblIndex;
    // Stops the recognition of scans, beside lblIndex while it runs.
    QPointer<QToolButton> tbStopOcr;
    QPlainTextEdit* Preview = nullptr; // the preview pane
    QAction* mmPreview =
        nullptr; // 查看 > 预览窗格, in the main frame's menu while this window lives
    // How many nodes or documents the find line found ("找到 5 项", "没有找到"), beside it.
    QPointer<QLabel> lblFound;
    // The contents search's own pane: a title with the choice of where it stands, the index
    // state and lstFound. Beside the library tree, or below the trees across the window.
    QWidget* PanelFound = nullptr;
    QToolButton* tbFoundPlace = nullptr;
    // Over the result list when nothing was found, over the tree when no name matched: what
    // happened and what to try.
    QLabel* lblNoFound = nullptr;
    QLabel* lblTreeNoFound = nullptr;
    // Shows or hides the contents search's results with their pane.
    void ShowResults(bool shown);
    // Whether the results stand below the trees (else beside the library tree); kept in the
    // settings file.
    bool FoundBelow() const;
    void SetFoundBelow(bool below);
    TMyTreeView* MTV = nullptr;
    QSplitter* Splitter = nullptr;
    // Splitter above, and the contents results below it when they stand below.
    QSplitter* SplitterV = nullptr;
    // The attached library's pane: hidden until a library is attached; its title says what
    // the pane is for.
    QWidget* Panel4 = nullptr;
    QLabel* lblAttached = nullptr;
    TMyTreeView* TvMB = nullptr;
    IntervalTimer* TimerBak = nullptr;

    QMenu* PmTxt = nullptr;
    QAction* N_AddNode = nullptr;
    QAction* N_InsertNode = nullptr;
    QMenu* N_ImpDoc = nullptr;
    QAction* N_AddTxt = nullptr;
    QAction* N_InsertDoc = nullptr;
    QAction* N_BatchImp = nullptr;
    QMenu* N_ExpDoc = nullptr;
    QAction* N_ExpNowDoc = nullptr;
    QAction* N_ExpFolder = nullptr;
    QAction* N_ExpAll = nullptr;
    QMenu* N_NewBlank = nullptr;
    QAction* N_NewBlankWord = nullptr;
    QAction* N_NewBlankXLS = nullptr;
    QAction* N_NewBlankDocx = nullptr;
    QAction* N_NewBlankXlsx = nullptr;
    QMenu* N_InsBlank = nullptr;
    QAction* N_InsBlankWord = nullptr;
    QAction* N_InsBlankExcel = nullptr;
    QAction* N_EditName = nullptr;
    QAction* N_ModiDoc = nullptr;
    QAction* N_Copy = nullptr;
    QAction* N_Cut = nullptr;
    QAction* N_Paste = nullptr;
    QAction* N_DleNode = nullptr;
    QAction* N_MoveUp = nullptr;
    QAction* N_MoveDown = nullptr;
    QAction* N_FullExpand = nullptr;
    QAction* mm_OneLevel = nullptr;
    QAction* N_FullCollapse = nullptr;
    QAction* N_CheckLib = nullptr;
    QAction* N_Undo = nullptr;
    QAction* N_Redo = nullptr;

    QMenu* pmFs = nullptr;
    QAction* N_OpenFS = nullptr;
    QAction* N_CloseFS = nullptr;

public slots:
    // Folders and nodes.
    void N_AddNodeClick();
    void N_InsertNodeClick();
    void N_EditNameClick();
    void N_DleNodeClick();
    void N_MoveUpClick();
    void N_MoveDownClick();
    void N_FullExpandClick();
    void N_FullCollapseClick();
    void pm_OneLevelClick();

    // Documents.
    void N_AddTxtClick();
    void N_InsertDocClick();
    void N_BatchImpClick();
    void N_NewBlankWordClick();
    void N_NewBlankXLSClick();
    // New blank documents of the current Office formats, from Blank.docx and Blank.xlsx.
    void N_NewBlankDocxClick();
    void N_NewBlankXlsxClick();
    void N_InsBlankWordClick();
    void N_InsBlankExcelClick();
    void N_ModiDocClick();

    // Copy, paste and drag and drop.
    void N_CopyClick();
    // Cut: the selected nodes move to where the next paste puts them (records, identifiers
    // and files unchanged, as a drag within the tree).
    void N_CutClick();
    void N_PasteClick();
    void MTVDragOver(QWidget* source, QPoint pos, bool* accept);
    void MTVDragDrop(QWidget* source, QPoint pos);

    // Export.
    void N_ExpNowDocClick();
    void N_ExpFolderClick();
    void N_ExpAllClick();

    // Timed backup.
    void TimerBakTimer();

    // The library check.
    void N_CheckLibClick();

    // Undo and redo.
    void N_UndoClick();
    void N_RedoClick();

    // Attached library.
    void N_OpenFSClick();
    void N_CloseFSClick();
    void TvMBDblClick();

    // Find.
    void edtFindChange(const QString& text);
    void edtFindEnter();
    void cbFindInChange(int index);
    void lstFoundChange(int row);
    void lstFoundEnter();
    void mmPreviewClick(bool checked);

    // The window itself.
    void MTVChange(TMyTreeNode* node);
    void MTVDblClick();
    void SplitterMoved();
    void ShowHintInStatus(const QString& hint);

protected:
    void closeEvent(QCloseEvent* event) override;
    bool event(QEvent* event) override;
    // The library tree's keys: F2 renames, Delete deletes, Enter opens a document or opens
    // and closes a folder.
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void createControls();
    void createMenus();
    void createFind(QVBoxLayout* pane);
    // Finding by contents (TxtTreeContents.cpp).
    void createContentsFind(QVBoxLayout* pane);
    void StartSearch();
    void StopSearch();
    void IndexProgress(int done, int total);
    void RecognizeProgress(int done, int total);
    void IndexFailure(const QString& why);
    static QString IndexFailureText(const QString& why, int length);
    // The preview pane (TxtTreePreview.cpp).
    void createPreview();
    // The panes' places and sizes, as the user left them (TxtTreeLayout.cpp).
    void createLayout();
    void applyPaneSizes();
    void rememberPaneSizes();
    void saveLayout();
    void placeFound();
    void FormCreate();
    // The close steps; false, with everything kept, when the library could not be saved.
    bool FormClose();
    void AddChildNodes(tcxlist* list, TMyTreeNode* parent);
    // Links node to record, with its pictures, and adds the nodes of the records below it.
    void BindRecordNode(TMyTreeNode* node, TCxOb* record);
    // Sets the texts and states of N_Undo and N_Redo from the history.
    void UpdateUndoItems();
    // Shows the result of an undo or redo, or says why it could not be made.
    void ShowUndone(const QString& failure);
    void BackupFinished(const backup::CopyResult& result);
    // Starts the verification of the library's backups when it is due (TxtTreeBackup.cpp).
    void VerifyBackupsWhenDue();
    void VerifyFinished(const backup::VerifySummary& summary);
    QString SecondCopyNotice();
    void ShowBackupStatus(const QString& text, bool failed);
    // Drag and drop (TxtTreeDragOps.cpp).
    void setUpDragAndDrop();
    void dropFromAttached(QPoint pos);
    void moveWithinTree(QPoint pos);
    // Several nodes (TxtTreeSelection.cpp).
    // Moves the records of sources (none inside another) to target, as a drag within the tree
    // moves one; keepOriginals (the setting IsDelOrgNode other than 1, onto a folder) copies
    // them instead, with identifiers and files of their own. refusedInside is said when target
    // lies in one of them. False when nothing changed.
    bool moveRecords(const QList<TMyTreeNode*>& sources, TMyTreeNode* target, bool keepOriginals,
                     const QString& refusedInside);
    void moveSeveral(QPoint pos);
    // Paste of the cut records.
    void pasteCut(TMyTreeNode* target);
    // Export of the documents of the selected nodes through the export-all dialog.
    void exportSelection();
    // After records arrived at paths in one list (a paste, a drop, a move): the tree rebuilt
    // keeping the user's place where the settings ask for it, all of them selected.
    void showArrivedAt(const std::vector<RecordPath>& paths);
    // Forgets the cut records that are no longer in the library (deleted, taken back).
    void forgetGoneCut();

    // The placeholder records of the two roots; owned here, never owning what they show.
    std::unique_ptr<TCodeOb> mtvRootOb_;
    std::unique_ptr<TCodeOb> tvmbRootOb_;
    bool closed_ = false;
    std::unique_ptr<UndoStack> undo_;
    // While RebuildTree builds: the record whose node it selects afterwards, and that node.
    const TCxOb* buildFocus_ = nullptr;
    TMyTreeNode* builtFocus_ = nullptr;
    QList<StoredDocKey>* buildDocuments_ = nullptr; // BuildTree's documents, while it runs

    BackupJob* backupJob_ = nullptr;
    VerifyJob* verifyJob_ = nullptr;
    QDateTime backupTime_;          // when the running backup started
    QPointer<QLabel> backupStatus_; // on the main frame's status bar, while there is one
    QString backupStatusText_;
    int secondNotice_ = 0;         // the second copy's state last told (SecondCopy::State)
    bool secondLinksTold_ = false; // that its folder takes no hard links was told

    // The panes' sizes the user set, by pane (Vell.ini [Layout]); written when the window
    // goes, if the user changed one.
    struct PaneSizes {
        int tree = 283;
        int found = 480;
        int foundHeight = 260;
        int preview = 420;
        int attached = 283;
    } paneSizes_;
    bool foundBelow_ = false;
    bool layoutChanged_ = false;

    LibrarySearch* search_ = nullptr;
    QTimer* contentsTimer_ = nullptr; // runs the contents search once typing pauses
    QString previewQuery_;            // the search that led to the selected document
    QString previewMarked_;           // the search whose places the preview marks
    std::vector<const TCxOb*> cut_;   // the records cut, waiting for a paste
};
