#pragma once
// What the two bulk dialogs share: the run over many files with its progress window, copies
// that keep the windows painted, the selection commands of their lists and the folder they
// start in.
#include "DocFiles.h"
#include "Prompter.h"

#include <QString>
#include <memory>

class QListWidget;

// The folder the bulk dialogs start in, AppPath + "导出文档", made when it is missing.
QString BulkStartFolder();

// The progress of a run over many files. More than a few files get the progress window with
// the file count and a Cancel button; fewer get none.
class BulkProgress {
public:
    // verb: what is done to each file ("正在导入文档").
    BulkProgress(int total, const QString& verb);
    // Before file i (from 0): false when the user pressed Cancel while the files before it
    // were done, so the run stops after the current file and keeps what it did.
    bool next(int i);

private:
    QString label(int i) const; // "<verb> <i + 1> / <total>"
    std::unique_ptr<ProgressWindow> window_;
    QString verb_;
    int total_;
};

// Copies as CopyDocumentFileUpTo does, with no limit. A large file is copied on a worker
// thread while this thread goes on painting the windows (input waits until the copy is
// done), so that the program does not look hung.
CopyResult CopyFileKeepingPainted(const QString& source, const QString& dest, CopyMode mode,
                                  QString* why = nullptr);

// The selection commands of a multi-selection list: every entry, none, each one inverted.
void SelectAllEntries(QListWidget* list);
void SelectNoEntries(QListWidget* list);
void InvertEntrySelection(QListWidget* list);
