#pragma once
// What every shell test starts from: a fresh program folder, empty shared state, scripted
// prompts, and an end-of-program request that is only recorded.
#include "AppState.h"
#include "LogonPassword.h"
#include "ScriptedPrompter.h"

#include <QDir>
#include <QList>
#include <QTemporaryDir>
#include <memory>

class QAbstractButton;
class QWidget;

// A password digest quick to make and to check, and weaker than the program's own.
inline constexpr LogonHashCost kQuickHash{1, std::size_t(1) << 20};

class ShellFixture {
public:
    ShellFixture();
    ~ShellFixture();
    ShellFixture(const ShellFixture&) = delete;
    ShellFixture& operator=(const ShellFixture&) = delete;

    // AppPath + rel.
    QString path(const QString& rel) const;

    // A folder inside the test's own temporary folder, so that "everything beside the program
    // folder" holds nothing that other tests running at the same time may change.
    struct Folder {
        QString root;
        QString path() const { return root; }
        QString filePath(const QString& name) const { return QDir(root).filePath(name); }
    };
    QTemporaryDir sandbox; // holds dir and outside, nothing else
    Folder dir;            // AppPath
    Folder outside;        // a folder beside it, for what must stay untouched
    ScriptedPrompter prompts;
};

// Empties the shared state and points AppPath at appPath.
void ResetAppState(const QString& appPath);

struct LedgerEntry {
    QString name;
    double creDate = 45000.5;
};
// Writes the ledger file (making the library folder as needed).
void WriteLedger(const QList<LedgerEntry>& entries, const QByteArray& password = {},
                 qint32 count = 0);
std::unique_ptr<TGcList> ReadLedger();
QStringList LedgerNames(const tcxlist* list);
// The names in app().GcList.
QStringList LedgerNames();

// A library file holding the named top-level folders, and its document folder with one file.
void MakeLibrary(const QString& name, const QStringList& folders = {});
// The top-level names stored in a library file; "<missing>" when it cannot be read.
QStringList LibraryFolders(const QString& name);

QByteArray ReadBytes(const QString& file);
void WriteBytes(const QString& file, const QByteArray& bytes);

// The button inside parent with this text or object name; fails the test when missing.
QAbstractButton* Button(QWidget& parent, const QString& textOrName);
void Click(QWidget& parent, const QString& textOrName);
// Deletes windows whose deletion was deferred (closed MDI children).
void FlushDeletes();
