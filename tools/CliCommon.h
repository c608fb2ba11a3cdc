#pragma once
// What the commands of juanxia-cli share: their arguments, their output, and the library a
// command reads or changes.
#include "DataStruc.h"
#include "DocFolder.h"
#include "LibraryPaths.h"
#include "OpenLibrary.h"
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

// Opens the library arg names to be changed (OpenLibrary: locked, loaded, put right after a
// session that did not end cleanly), for action ("修改", "删除", "更名": what the holder's
// lock refuses); false, having said why, when it cannot be. What the open library has to
// say besides goes to standard error.
bool openLibrary(OpenLibrary& library, Cli& cli, const QString& arg, const QString& action);
// Saves it (OpenLibrary::Save); false, having said why, when the records cannot be written.
bool saveLibrary(OpenLibrary& library, bool toTrash);
// Says a refusal of the library engine, after the path it concerns (none when empty);
// returns kPartly.
int refuse(const QString& path, const Refusal& why);

// The stored name of a kind ("DtDoc").
QString KindName(TDocType kind);
// The node at a path given on the command line; nullopt, having said why, when the path is
// no path or names no node or more than one.
std::optional<LibraryNode> FindPath(TCodeList& records, const QString& path);
// The folder at the path names, with the folders of the path that are missing made by the
// engine (their paths added to made); nullopt, having said why, when a name is held by a
// document or by two nodes, or is blank, or a folder would lie too deep.
std::optional<LibraryNode> MakeFolderPath(OpenLibrary& library, const QStringList& names,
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
int runCp(Cli& cli);
int runRename(Cli& cli);
int runBackup(Cli& cli);
int runBackups(Cli& cli);
int runRestore(Cli& cli);
