/*
 * Shared helpers for the tool's commands. Commands take their options off cli.args first with
 * takeFlag and takeValue, which remove what they consume, so what is left is the positional
 * arguments. say writes to stdout and complain writes to stderr, and both escape control
 * characters. usage and help print text built from one table of commands. displayWidth and padded
 * line up columns that hold wide characters. libraryArg turns an argument into a library's file,
 * name and document folder; loading, opening and saving report any failure as one line on stderr.
 */
#include "CliCommon.h"

#include "DocFiles.h"
#include "DocImport.h"
#include "DocKinds.h"
#include "FileUtils.h"
#include "Gbk.h"
#include "StoredFile.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTextStream>

#include <algorithm>
#include <cstdio>
#include <vector>

// Removes every occurrence of the flag, so a flag given twice counts as given once.
bool Cli::takeFlag(const char* flag) {
    return args.removeAll(QLatin1String(flag)) > 0;
}

// Takes "NAME VALUE" out of args. The value is whatever follows, even another option. A name left
// last sets *missing and is removed. An absent name leaves *missing untouched, so one bool can
// serve several takes in a row.
std::optional<QString> Cli::takeValue(const char* name, bool* missing) {
    const qsizetype i = args.indexOf(QLatin1String(name));
    if (i < 0)
        return std::nullopt;
    if (i + 1 >= args.size()) {
        *missing = true;
        args.remove(i);
        return std::nullopt;
    }
    const QString value = args.at(i + 1);
    args.remove(i, 2);
    return value;
}

namespace {
// Newline is kept so that multi-line texts such as the usage print as lines. Other Unicode control
// characters, such as tab, carriage return and escape, are shown escaped.
bool escaped(QChar c) {
    return c != u'\n' && c.category() == QChar::Other_Control;
}
} // namespace

QString Printable(const QString& text) {
    // Common case: nothing to escape, so the text is returned without building a copy.
    if (std::none_of(text.begin(), text.end(), escaped))
        return text;
    QString shown;
    shown.reserve(text.size() + 8);
    for (const QChar c : text) {
        // Each escaped character becomes \x and at least two hex digits: U+001B becomes "\x1b" and
        // U+0009 becomes "\x09".
        if (escaped(c))
            shown +=
                QStringLiteral("\\x") + QString::number(c.unicode(), 16).rightJustified(2, u'0');
        else
            shown += c;
    }
    return shown;
}

void say(const QString& line) {
    // The line is written as UTF-8 bytes with one newline added.
    const QByteArray bytes = Printable(line).toUtf8() + '\n';
    std::fwrite(bytes.constData(), 1, size_t(bytes.size()), stdout);
}

void complain(const QString& message) {
    // Flushing first keeps lines already written to stdout ahead of this message when both streams
    // go to the same terminal or file.
    std::fflush(stdout);
    QTextStream(stderr) << "juanxia-cli: " << Printable(message) << '\n';
}

// Returns the status so that a command can end with return fail(...).
int fail(const QString& message, int status) {
    complain(message);
    return status;
}

namespace {
// Each command's line of the usage, and what its own --help says besides.
struct CommandHelp {
    const char* name;
    const char* synopsis;
    const char* details;
};
// help matches on name; the synopsis goes into both the full usage and a command's own help, and
// details appear only in the latter.
constexpr CommandHelp kHelp[] = {
    {"libraries", "libraries (the ledger's libraries)",
     "Lists the libraries of the ledger: name, creation time, documents and bytes on disk."},
    {"ls", "ls LIBRARY [PATH] [--recursive]",
     "Lists the folders and documents below PATH (the top when left out).\n"
     "  --recursive  at every depth"},
    {"import", "import LIBRARY FILE|FOLDER... [--into PATH] [--allow-duplicates]",
     "Imports files and folders into the library, by the rules of the window's imports.\n"
     "  --into PATH          the library folder they go into (made when missing)\n"
     "  --allow-duplicates   imports files whose content the library holds already"},
    {"mkdir", "mkdir LIBRARY PATH", "Makes the folder PATH and the folders above it."},
    {"rm", "rm LIBRARY PATH... [--recursive] [--no-trash]",
     "Removes folders and documents: every PATH in one change, saved once.\n"
     "  --recursive  removes a folder with everything in it\n"
     "  --no-trash   deletes the documents' files instead of moving them to the trash"},
    {"mv", "mv LIBRARY PATH NEWPARENT", "Moves a folder or a document into another folder."},
    {"cp", "cp LIBRARY PATH NEWPARENT",
     "Copies a folder or a document into another folder, with the documents' files: each\n"
     "document of the copy gets a new identifier and a copy of its file."},
    {"rename", "rename LIBRARY PATH NEWNAME", "Gives a folder or a document a new name."},
    {"dump", "dump FILE", "Prints a stored file as JSON."},
    {"resave", "resave IN OUT", "Reads a stored file and writes it again to OUT."},
    {"check", "check LIBRARY", "Checks a library against its document folder (JSON)."},
    {"export", "export LIBRARY DIR [--keep-folders] [--overwrite]",
     "Copies every document of the library into DIR.\n"
     "  --keep-folders  below folders mirroring the library's\n"
     "  --overwrite     replaces files that are there already"},
    {"search", "search LIBRARY QUERY [--limit N]",
     "Prints the documents whose text holds the words of QUERY, best first.\n"
     "  --limit N  at most N results (20 by default)"},
    {"index", "index LIBRARY", "Builds the library's search index or brings it up to date."},
    {"backup", "backup LIBRARY [--to DIR] [--keep N]",
     "Makes a backup of the library now.\n"
     "  --to DIR   makes it in DIR instead of the data folder\n"
     "  --keep N   keeps the newest N backups (1 to 99)"},
    {"backups", "backups LIBRARY [--verify] [--from DIR]",
     "Lists the library's backups, newest first.\n"
     "  --verify    reads every file again and matches it against its digest\n"
     "  --from DIR  the backups in DIR (a folder given to backup --to) instead"},
    {"restore", "restore LIBRARY [GENERATION] [--as NAME] [--from DIR]",
     "Restores a backup (the newest, or GENERATION) as a new library.\n"
     "  --as NAME   the new library's name\n"
     "  --from DIR  a backup in DIR (a folder given to backup --to)"},
};
const char kOptions[] = "[--app-path DIR] [--json] [--password P | --password-stdin]";

// The usage line of every command.
QString everyCommand() {
    // The global options come before COMMAND.
    QString text = QStringLiteral("usage: juanxia-cli %1 COMMAND\n").arg(QLatin1String(kOptions));
    for (const CommandHelp& command : kHelp)
        text += QStringLiteral("  ") + QLatin1String(command.synopsis) + u'\n';
    return text + QStringLiteral("(juanxia-cli COMMAND --help; see juanxia-cli(1))");
}
} // namespace

int usage() {
    return fail(everyCommand());
}

// An unknown command name prints the full list and still returns kDone.
int help(const QString& command) {
    for (const CommandHelp& one : kHelp)
        if (command == QLatin1String(one.name)) {
            say(QStringLiteral("usage: juanxia-cli %1 %2\n%3\n(see juanxia-cli(1))")
                    .arg(QLatin1String(kOptions), QLatin1String(one.synopsis),
                         QLatin1String(one.details)));
            return kDone;
        }
    say(everyCommand());
    return kDone;
}

void printJson(const QJsonDocument& document) {
    const QByteArray out = document.toJson(QJsonDocument::Indented);
    std::fwrite(out.constData(), 1, size_t(out.size()), stdout);
}

// Counts terminal columns for each QChar. An escaped character takes 4 columns (the "\x" form that
// say prints), a code unit from U+1100 up takes 2, and any other takes 1. For example, "信息库" is 6
// columns wide and "ab" is 2.
int displayWidth(const QString& text) {
    int used = 0;
    for (QChar c : text)
        used += escaped(c) ? 4 : c.unicode() >= 0x1100 ? 2 : 1;
    return used;
}

QString padded(const QString& text, int width) {
    const int used = displayWidth(text);
    // A text as wide as the column or wider still gets one trailing space, so columns never run
    // together. "abc" padded to 6 becomes "abc   ".
    return used >= width ? text + u' ' : text + QString(width - used, u' ');
}

LibraryArg libraryArg(const Cli& cli, const QString& arg) {
    QString file = arg;
    // A bare name that is no file here names a library of the program's data folder.
    if (!arg.contains(u'/') && !arg.endsWith(QLatin1String(".xxk"), Qt::CaseInsensitive) &&
        !QFileInfo::exists(arg))
        file = cli.appPath + QStringLiteral("信息库文件/") + arg + QStringLiteral(".xxk");
    const QFileInfo info(file);
    // The name is the file name with ".xxk" dropped in any letter case. The document folder is the
    // sibling folder of that name: /d/notes.XXK gives "notes" and "/d/notes/".
    QString name = info.fileName();
    if (name.endsWith(QLatin1String(".xxk"), Qt::CaseInsensitive))
        name.chop(4);
    return {file, name, info.dir().filePath(name) + u'/'};
}

namespace {
// Why a stored file did not load, in one line.
QString loadFailure(const LoadResult& r, const QString& file, const CliPrompter& prompts) {
    // Loaded gives an empty text, so callers can set why after any load.
    switch (r.status) {
    case LoadStatus::Loaded:
        break;
    case LoadStatus::Missing:
        return QStringLiteral("%1: cannot be read").arg(file);
    case LoadStatus::Refused:
        // The refusal message depends on whether a password was supplied.
        return prompts.givenPassword
                   ? QStringLiteral("%1: wrong password").arg(file)
                   : QStringLiteral("%1: password required (--password)").arg(file);
    case LoadStatus::Damaged:
        return QStringLiteral("%1: damaged file (%2)").arg(file, r.detail);
    }
    return QString();
}
} // namespace

bool loadStored(tcxlist& list, const QString& file, const CliPrompter& prompts, QString& why) {
    // Checked before loading so that a missing path or a folder gets "no such file" without a load
    // attempt.
    if (!QFileInfo(file).isFile()) {
        why = QStringLiteral("%1: no such file").arg(file);
        return false;
    }
    const LoadResult r = LoadFromFile(list, file, false);
    // why is overwritten every time, left empty on success.
    why = loadFailure(r, file, prompts);
    return bool(r);
}

bool openLibrary(OpenLibrary& library, Cli& cli, const QString& arg, const QString& action) {
    const LibraryArg where = libraryArg(cli, arg);
    // Notices the library raises while open go to stderr.
    library.onNotice = complain;
    const OpenLibrary::Opened opened =
        library.Open({where.file, where.name, where.docFolder}, action);
    // Each failure is reported here once; the caller only learns false.
    switch (opened.failure) {
    case OpenLibrary::Opened::Failure::None:
        return true;
    case OpenLibrary::Opened::Failure::NoFile:
        complain(QStringLiteral("%1: no such file").arg(where.file));
        break;
    case OpenLibrary::Opened::Failure::Locked:
        complain(opened.message);
        break;
    case OpenLibrary::Opened::Failure::Unreadable:
        complain(loadFailure(opened.loaded, where.file, cli.prompts));
        break;
    }
    return false;
}

bool saveLibrary(OpenLibrary& library, bool toTrash) {
    QString why;
    if (library.Save(toTrash, &why))
        return true;
    complain(why);
    return false;
}

// Always returns kPartly; the path prefix is left off when path is empty.
int refuse(const QString& path, const Refusal& why) {
    // The window's messages may break their lines: one line here.
    const QString message = why.message.simplified();
    return fail(path.isEmpty() ? message : path + QStringLiteral(": ") + message, kPartly);
}

QString KindName(TDocType kind) {
    return QString::fromLatin1(DocKindName(kind));
}

std::optional<LibraryNode> FindPath(TCodeList& records, const QString& path) {
    const std::optional<QStringList> names = SplitLibraryPath(path);
    if (!names) {
        // SplitLibraryPath rejects a backslash before any character other than "/" or "\".
        complain(QStringLiteral("%1: a backslash escapes only \"/\" and \"\\\"").arg(path));
        return std::nullopt;
    }
    const FoundNode found = FindLibraryNode(records, *names);
    switch (found.error) {
    case FoundNode::Error::None:
        return found.node;
    case FoundNode::Error::Ambiguous:
        complain(QStringLiteral("%1: names more than one node").arg(JoinLibraryPath(found.at)));
        break;
    case FoundNode::Error::NotFound:
    // A path running on below a document is reported the same way as one not found. Messages name
    // the path as far as found.at reaches.
    case FoundNode::Error::BelowDocument:
        complain(QStringLiteral("%1: no such folder or document").arg(JoinLibraryPath(found.at)));
        break;
    }
    return std::nullopt;
}

std::optional<LibraryNode> MakeFolderPath(OpenLibrary& library, const QStringList& names,
                                          QStringList& made) {
    // How far the path leads through the nodes there: the engine makes the rest.
    const FoundNode found = FindLibraryNode(library.Records(), names);
    if (found.error == FoundNode::Error::Ambiguous) {
        complain(QStringLiteral("%1: names more than one node").arg(JoinLibraryPath(found.at)));
        return std::nullopt;
    }
    // there counts the leading names that lead through existing nodes; after a failed find it is
    // found.at's size less one. For example, with a/b/c where only a exists, found.at gives 1 and
    // the missing names are b and c.
    qsizetype there = found.error == FoundNode::Error::None ? names.size() : found.at.size() - 1;
    RecordPath parent = found.node.path;
    // The whole path is already a folder: it is returned, and nothing is added to made.
    if (found.node.isFolder() && there == names.size())
        return found.node;
    if (there == names.size()) { // the last name is a document's: the engine says so
        parent.pop_back();
        --there;
    }
    const QStringList missing = names.mid(there);
    // Blank names are rejected before any edit, so nothing is made when only a later name is
    // blank. The message names the path up to the blank name.
    for (qsizetype i = 0; i < missing.size(); ++i)
        if (missing[i].trimmed().isEmpty()) {
            complain(QStringLiteral("%1: a folder's name must not be blank")
                         .arg(JoinLibraryPath(names.mid(0, there + i + 1))));
            return std::nullopt;
        }
    std::vector<RecordPath> madePaths;
    // madePaths receives the folders made so far. On a refusal, the path reported runs one name
    // past those made, the one the engine refused.
    const EditOutcome out = library.Editor().MakeFolderPath(parent, missing, &madePaths);
    if (!out.done()) {
        refuse(JoinLibraryPath(names.mid(0, there + qsizetype(madePaths.size()) + 1)),
               *out.refused);
        return std::nullopt;
    }
    // made gets each new folder's path, outermost first. With there 1 and b, c made, it gets "a/b"
    // and then "a/b/c".
    for (size_t i = 0; i < madePaths.size(); ++i)
        made << JoinLibraryPath(names.mid(0, there + qsizetype(i) + 1));
    // Looked up again because the records changed; found.node from before the edit is stale.
    return FindLibraryNode(library.Records(), names).node;
}
