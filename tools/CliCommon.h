#pragma once
// What the commands of juanxia-cli share: their arguments, their output, and the library a
// command reads or changes.
#include "DataStruc.h"
#include "DocFolder.h"
#include "LibraryPaths.h"
#include "LockFiles.h"
#include "Prompter.h"

#include <QJsonDocument>
#include <QSet>
#include <QString>
#include <QStringList>
#include <memory>
#include <optional>

// Exit statuses: done; done in part (or refused: a rule of the library said no); nothing
// could be done (no such library, a damaged or locked one, a wrong command line).
enum Exit : int { kDone = 0, kPartly = 1, kNothing = 2 };

// Answers the header password with the one given on the command line.
class CliPrompter final : public SilentPrompter {
public:
    std::optional<QString> givenPassword;

    std::optional<QString> password(const QString&, const QString&) override {
        return givenPassword;
    }
};

// One run: the command's arguments (options are taken out as they are read), the options
// every command knows, and how it prints.
struct Cli {
    QStringList args;
    bool json = false;
    QString appPath; // the program's data folder (--app-path), ending in '/'
    CliPrompter prompts;

    // Takes a flag out of args; true when it was there.
    bool takeFlag(const char* flag);
    // Takes "--name VALUE" out of args; nullopt when absent, and an error when VALUE is.
    std::optional<QString> takeValue(const char* name, bool* missing);
};

// text as every text output of juanxia-cli prints it: each control character but the line
// break written "\xNN" (an escape, "\x1b"), so that a name cannot move the cursor, clear the
// terminal or hide part of a line. JSON output carries names exactly, escaped by JSON's rules.
QString Printable(const QString& text);
// One line on standard output, and a line "juanxia-cli: ..." on standard error, both
// Printable.
void say(const QString& line);
void complain(const QString& message);
// Complains and returns status.
int fail(const QString& message, int status = kNothing);
// The usage of every command on standard error, for a wrong command line: status kNothing.
int usage();
// What --help prints on standard output: the usage of command, with its options, or of every
// command when command is none of them. Status kDone.
int help(const QString& command);
// Prints a JSON document, indented, on standard output.
void printJson(const QJsonDocument& document);
// The columns text takes on a terminal, a wide (CJK) character counting as two; and text
// padded to width columns (with at least one blank after it).
int displayWidth(const QString& text);
QString padded(const QString& text, int width);

// A library named on the command line: the path of its library file, or the name of a
// library in the program's data folder.
struct LibraryArg {
    QString file;      // the library file
    QString name;      // its name: the file name without ".xxk"
    QString docFolder; // its document folder, beside the file and named like it, ending in '/'
};
LibraryArg libraryArg(const Cli& cli, const QString& arg);

// Loads a stored file; false, saying why in one line, when it cannot be.
bool loadStored(tcxlist& list, const QString& file, const CliPrompter& prompts, QString& why);

// A library opened to be changed, as the library window opens one: locked (refused with the
// window's message when another copy holds it), loaded, and, when the last session with it
// did not end cleanly, its document folder brought in step with the saved records (held
// files come back, what a killed copy left half written goes). Deleted documents' files are
// held until save() has written the records; renamed documents keep their old file until
// then too.
//
// A run that changes the document folder marks the session open first, as the window does,
// and takes the mark away once the records are saved: a run that is killed or cannot save
// leaves it, so that the window's next open looks for the copies no record names. A mark an
// earlier session left stays for the window, which alone can ask what to do with such files.
//
// The records are not released record by record when the edit ends: the process ends with
// the command, and a library of 100,000 records takes longer to free than to save.
class LibraryEdit {
    std::unique_ptr<TCodeList> loaded_ =
        std::make_unique<TCodeList>(); // before records, which names it

public:
    LibraryEdit() = default;
    LibraryEdit(const LibraryEdit&) = delete;
    LibraryEdit& operator=(const LibraryEdit&) = delete;
    ~LibraryEdit();

    // false, having said why, when the library cannot be changed.
    bool open(Cli& cli, const QString& arg, const QString& action);

    TCodeList& records = *loaded_;
    LibraryArg where;

    // Marks the session open, before anything in the document folder changes.
    void changingFolder();
    // Takes a deleted document's file out of the document folder until the save: its name in
    // the holding folder, empty when it had no file; nullopt when it could not be taken out.
    std::optional<QString> hold(const DocKey& doc);
    // A renamed document: its file under the new name too (a hard link where the file system
    // has them, else a copy), the old name going with the save.
    bool renameFile(const DocKey& from, const DocKey& to, QString& why);
    // Writes the records atomically, then ends what this run held (to the desktop's trash
    // when toTrash) and the old names of renamed files; files earlier runs left held stay as
    // they are. When the records cannot be written, the held files come back and the new
    // names go, and the library stays as it was.
    bool save(bool toTrash);
    // The files this run held that the save's trash could not take, by their names in the
    // holding folder: they stay held, and it said so.
    const QStringList& untrashed() const { return untrashed_; }
    // Takes this run's mark away when it changed the document folder in no way after all.
    void leaveUnchanged();

private:
    LibraryLockAttempt lock_;
    QList<StoredDocKey> saved_; // the documents as loaded, names decoded only when needed
    bool leftOpen_ = false;     // an earlier session left its mark
    bool marked_ = false;       // this run marked the session open
    QStringList renamedFrom_;
    QStringList renamedTo_;
    QSet<QString> heldNow_; // the names in the holding folder of the files this run held
    QStringList untrashed_;
};

// The stored name of a kind ("DtDoc").
QString KindName(TDocType kind);
// The window's message for a folder that would lie deeper than the library can be read back.
QString TooDeepMessage();

// The node at a path given on the command line; nullopt, having said why, when the path is
// no path or names no node or more than one.
std::optional<LibraryNode> FindPath(TCodeList& records, const QString& path);
// The folder at the path names, with the folders of the path that are missing made (their
// paths added to made), as the window's new-folder command makes them; nullopt, having said
// why, when a name is held by a document or by two nodes, or a folder would lie too deep.
std::optional<LibraryNode> MakeFolderPath(TCodeList& records, const QStringList& names,
                                          QStringList& made);

// The commands, each with its own arguments in cli.args (the command's name taken out).
int runDump(Cli& cli);
int runResave(Cli& cli);
int runExport(Cli& cli);
int runCheck(Cli& cli);
int runLibraries(Cli& cli);
int runLs(Cli& cli);
int runImport(Cli& cli);
int runMkdir(Cli& cli);
int runRm(Cli& cli);
int runMv(Cli& cli);
int runRename(Cli& cli);
int runBackup(Cli& cli);
int runBackups(Cli& cli);
int runRestore(Cli& cli);
