#pragma once
// The process-wide state the windows share: the ledger, the open library and its window,
// the attached library, and what the main frame's activation does next.
#include "DataStruc.h"

#include <QString>
#include <memory>
#include <vector>

class TTxtFrm;
class QMainWindow;

struct AppState {
    QString AppPath; // the program's folder, ending in a separator
    QString ExeDir;  // the executable's folder (the updater, help); empty: where it runs from
    std::unique_ptr<TGcList> GcList;        // the ledger
    TGcAttOb* GcAttOb = nullptr;            // owned by GcList
    TGcOb* CurGcOb = nullptr;               // ledger entry of the open library, in GcList
    std::unique_ptr<TCodeList> CurCodeList; // records of the open library
    TTxtFrm* TxtFrm = nullptr;              // the one library window, or none
    QMainWindow* MainFrm = nullptr;         // the main frame, while it exists
    std::unique_ptr<TCodeList> FsCodeList;  // the attached library
    TGcOb* FsGcOb = nullptr;
    QString FsDocPath;             // its document folder, relative to AppPath
    std::unique_ptr<TCxOb> CopyOb; // the record remembered by Copy
    // The further records a Copy of several nodes remembered, after CopyOb, in tree order.
    std::vector<std::unique_ptr<TCxOb>> CopyMore;
    QString CopySourceDir;
    bool SaveOnClose = true;
    // The system asked the program to end (SIGTERM, SIGHUP), perhaps with no user there:
    // deleted documents' held files stay held, without a word, for the library's next open.
    bool EndingOnRequest = false;
    int LogonState = 0;          // 0: logon then ledger; 1: show the library; 3: nothing
    int AutoSaveTime = 0;        // minutes between timed backups; 0: none
    int IsDelOrgNode = 1;        // 1: a drag within the library tree moves
    bool KeepPlace = false;      // a move, paste or drop keeps the open folders and selects
    bool CheckDuplicates = true; // an import asks before storing a copy of a stored document
    bool TrashOnDelete = true;   // deleted documents' files go to the desktop's trash
    QString LastImportDir;       // where the last document import was made, for the next one
};

AppState& app();

// Paths below AppPath.
QString libraryFolder();                       // "信息库文件/"
QString ledgerFile();                          // "信息库文件/XxkList.orr"
QString libraryFile(const QString& name);      // "信息库文件/<name>.xxk"
QString libraryDocFolder(const QString& name); // "信息库文件/<name>/"
QString settingsFile();                        // "Vell.ini"

// A file the program ships (rel: "SysFile/Blank.doc", say), looked up beside the executable
// (app().ExeDir when set), then in <executable folder>/../share/juanxia/. Empty when it is in
// neither. (Declared in ProgramFiles.h as well.)
QString ProgramDataFile(const QString& rel);
