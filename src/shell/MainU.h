#pragma once
// The main frame: an MDI frame holding the one library window, with the menu, the toolbar
// and the status bar. Its node and document commands forward to the library window's popup
// items; it runs the logon and the ledger when it becomes active, and writes the ledger
// back when it closes.
#include "UpdateSettings.h"

#include <QMainWindow>

class QLabel;
class QMdiArea;
class QToolBar;
class TDownFile;
class TManualFrm;

class TMainFrm : public QMainWindow {
    Q_OBJECT
public:
    explicit TMainFrm(QWidget* parent = nullptr);
    ~TMainFrm() override;

    // The maker's line in status panel 0, and the home page that panel 1 shows with no hint
    // (from the settings file as it was at start).
    static QString CreditLine();
    QString HomePage() const { return links_.HomePage; }

    // The activation step: logon, then the ledger, as LogonState says. Runs at the frame's
    // first activation and whenever the application becomes active again.
    void FormActivate();
    // Releases the ledger, the open and attached libraries, the copied record and the
    // download component.
    void ReleaseAll();
    // Shows hint in status panel 1, or the home page when it is empty.
    void MainHint(const QString& hint);

    // Commands.
    void OpentbtClick();
    void NewtbtClick();
    void tbSaveClick();
    void tbExitClick();
    void mmSaveExitClick();
    void mm_NotSaveExitClick();
    // Saves the open library and the ledger without closing anything, as the desktop session
    // ends; false (and the user told) when either could not be saved.
    bool SaveAtSessionEnd();
    void mmPwdSetClick();
    void mm_OperateSetClick();
    // The update check, the manual, the maker's links and the About box.
    void ToolButton21Click();
    void N_HelpClick();
    void mm_OnLineClick();
    void mm_mailMeClick();
    void mm_AboutClick();
    void ToolButton18Click();
    // Runs the library window's popup item itemName as if it had been chosen there; does
    // nothing without a library window or when the item is disabled.
    void Forward(const QString& itemName);

    // Shows the frame where and as large as the user left it (maximised at the first start).
    void ShowAsBefore();
    // The frame's place and size from the settings file (Vell.ini [Layout] MainGeometry);
    // false when none is kept or it cannot be used.
    bool RestoreGeometry();
    // Keeps the frame's place and size in the settings file for the next start.
    void RememberGeometry();

    // A new library window for app().CurGcOb and app().CurCodeList, maximized in the frame.
    void ShowLibraryWindow();
    // "撤销" and "重做" of the menu and the toolbar take the texts and states of the library
    // window's items (off without a window).
    void FollowUndoItems();

    // Opens the library whose file is path (a library file of this program folder that the
    // ledger lists) as the ledger's open command does; says why when it cannot.
    void OpenLibraryFile(const QString& path);
    // Brings the frame, and the dialog it shows, to the front.
    void BringToFront();

    QMdiArea* MdiArea;
    QToolBar* ToolBar;
    QLabel* StatusPanel0;
    QLabel* StatusPanel1;
    TDownFile* DownFile = nullptr;
    TManualFrm* ManualFrm = nullptr; // the manual, when the desktop could not open it

protected:
    bool event(QEvent* event) override;
    void closeEvent(QCloseEvent* event) override;

private:
    void FormCreate();
    // The close steps; false when the open library could not be saved and the frame stays.
    bool FormClose();
    void createMenus();
    void createToolBar();
    void createStatusBar();
    void onApplicationStateChanged(Qt::ApplicationState state);
    void activateAgainIfReturned();

    bool activatedOnce_ = false;   // the first activation has run
    bool leftApplication_ = false; // the user switched to another program since
    bool appActive_ = true;
    bool inActivation_ = false;
    bool closed_ = false;
    bool shownAsBefore_ = false; // ShowAsBefore showed it: its place is kept when it goes
    QString updaterOnClose_;     // the updater to start once the frame has closed
    UpdateSettings links_ = DefaultUpdateSettings();
};
