#include "CliCommon.h"

#include "DocFiles.h"
#include "DocImport.h"
#include "DocKinds.h"
#include "FileUtils.h"
#include "Gbk.h"
#include "StoredFile.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QTextStream>
#include <QThread>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <system_error>
#include <vector>

bool Cli::takeFlag(const char* flag) {
    return args.removeAll(QLatin1String(flag)) > 0;
}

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
bool escaped(QChar c) {
    return c != u'\n' && c.category() == QChar::Other_Control;
}
} // namespace

QString Printable(const QString& text) {
    if (std::none_of(text.begin(), text.end(), escaped))
        return text;
    QString shown;
    shown.reserve(text.size() + 8);
    for (const QChar c : text) {
        if (escaped(c))
            shown +=
                QStringLiteral("\\x") + QString::number(c.unicode(), 16).rightJustified(2, u'0');
        else
            shown += c;
    }
    return shown;
}

void say(const QString& line) {
    const QByteArray bytes = Printable(line).toUtf8() + '\n';
    std::fwrite(bytes.constData(), 1, size_t(bytes.size()), stdout);
}

void complain(const QString& message) {
    std::fflush(stdout);
    QTextStream(stderr) << "juanxia-cli: " << Printable(message) << '\n';
}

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
    {"rm", "rm LIBRARY PATH [--recursive] [--no-trash]",
     "Removes a folder or a document.\n"
     "  --recursive  removes a folder with everything in it\n"
     "  --no-trash   deletes the documents' files instead of moving them to the trash"},
    {"mv", "mv LIBRARY PATH NEWPARENT", "Moves a folder or a document into another folder."},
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
    QString text = QStringLiteral("usage: juanxia-cli %1 COMMAND\n").arg(QLatin1String(kOptions));
    for (const CommandHelp& command : kHelp)
        text += QStringLiteral("  ") + QLatin1String(command.synopsis) + u'\n';
    return text + QStringLiteral("(juanxia-cli COMMAND --help; see juanxia-cli(1))");
}
} // namespace

int usage() {
    return fail(everyCommand());
}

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

int displayWidth(const QString& text) {
    int used = 0;
    for (QChar c : text)
        used += escaped(c) ? 4 : c.unicode() >= 0x1100 ? 2 : 1;
    return used;
}

QString padded(const QString& text, int width) {
    const int used = displayWidth(text);
    return used >= width ? text + u' ' : text + QString(width - used, u' ');
}

LibraryArg libraryArg(const Cli& cli, const QString& arg) {
    QString file = arg;
    // A bare name that is no file here names a library of the program's data folder.
    if (!arg.contains(u'/') && !arg.endsWith(QLatin1String(".xxk"), Qt::CaseInsensitive) &&
        !QFileInfo::exists(arg))
        file = cli.appPath + QStringLiteral("信息库文件/") + arg + QStringLiteral(".xxk");
    const QFileInfo info(file);
    QString name = info.fileName();
    if (name.endsWith(QLatin1String(".xxk"), Qt::CaseInsensitive))
        name.chop(4);
    return {file, name, info.dir().filePath(name) + u'/'};
}

bool loadStored(tcxlist& list, const QString& file, const CliPrompter& prompts, QString& why) {
    if (!QFileInfo(file).isFile()) {
        why = QStringLiteral("%1: no such file").arg(file);
        return false;
    }
    const LoadResult r = LoadFromFile(list, file, false);
    switch (r.status) {
    case LoadStatus::Loaded:
        return true;
    case LoadStatus::Missing:
        why = QStringLiteral("%1: cannot be read").arg(file);
        break;
    case LoadStatus::Refused:
        why = prompts.givenPassword
                  ? QStringLiteral("%1: wrong password").arg(file)
                  : QStringLiteral("%1: password required (--password)").arg(file);
        break;
    case LoadStatus::Damaged:
        why = QStringLiteral("%1: damaged file (%2)").arg(file, r.detail);
        break;
    }
    return false;
}

LibraryEdit::~LibraryEdit() {
    // Kept where a leak check still reaches them, and let go with the process.
    static std::vector<std::unique_ptr<TCodeList>>* const untilExit =
        new std::vector<std::unique_ptr<TCodeList>>;
    untilExit->push_back(std::move(loaded_));
}

namespace {
// Ends the held files of folder but those named in keep; those the desktop's trash cannot
// take stay held, and the user is told where.
void endHeld(const DocFolder& folder, bool toTrash, const QSet<QString>& keep = {}) {
    int untrashed = 0;
    folder.purge(toTrash, keep, &untrashed);
    if (untrashed > 0)
        complain(QStringLiteral("the desktop's trash cannot be used: %1 deleted documents' files "
                                "stay in %2 (they go to the trash once it takes files)")
                     .arg(untrashed)
                     .arg(QDir::toNativeSeparators(folder.holdingFolder())));
}
} // namespace

bool LibraryEdit::open(Cli& cli, const QString& arg, const QString& action) {
    where = libraryArg(cli, arg);
    if (!QFileInfo(where.file).isFile()) {
        complain(QStringLiteral("%1: no such file").arg(where.file));
        return false;
    }
    lock_ = TryLockLibrary(where.file, where.name, action);
    // A lock file that names no holder may be one a run killed while making it left: it is
    // taken over once it is old enough to be provably left over.
    QElapsedTimer waited;
    waited.start();
    while (lock_.state == LibraryLockAttempt::State::Unclear && waited.elapsed() < 12000) {
        QThread::msleep(250);
        lock_ = TryLockLibrary(where.file, where.name, action);
    }
    if (!lock_.usable()) {
        complain(lock_.message);
        return false;
    }
    QString why;
    if (!loadStored(records, where.file, cli.prompts, why)) {
        complain(why);
        return false;
    }
    // As the library window opens a library: what a session that did not end cleanly left is
    // put right first.
    saved_ = StoredDocumentsOf(records);
    const DocFolder folder(where.docFolder);
    leftOpen_ = folder.sessionLeftOpen();
    if (leftOpen_) {
        QStringList unnamed;
        folder.restore(Decoded(saved_), &unnamed);
        RemoveCopyLeftovers(folder.folder(), unnamed);
    }
    endHeld(folder, true);
    return true;
}

void LibraryEdit::changingFolder() {
    if (leftOpen_ || marked_)
        return;
    const DocFolder folder(where.docFolder);
    // A library may have lost its document folder, or never had one: the mark needs it.
    QDir().mkpath(folder.folder());
    folder.markSessionOpen();
    marked_ = true;
}

std::optional<QString> LibraryEdit::hold(const DocKey& doc) {
    if (!IsDocumentName(doc.name))
        return std::nullopt;
    changingFolder();
    const std::optional<QString> held = DocFolder(where.docFolder).holdAs(DocumentFileName(doc));
    if (held && !held->isEmpty())
        heldNow_.insert(*held);
    return held;
}

bool LibraryEdit::renameFile(const DocKey& from, const DocKey& to, QString& why) {
    const QString source = where.docFolder + DocumentFileName(from);
    const QString target = where.docFolder + DocumentFileName(to);
    if (source == target)
        return true;
    if (!IsDocumentName(from.name) || !QFileInfo(source).isFile()) {
        why = QStringLiteral("%1: no such document file").arg(source);
        return false;
    }
    changingFolder();
    std::error_code ec;
    std::filesystem::create_hard_link(FsPath(source), FsPath(target), ec);
    if (ec && !CopyDocumentFile(source, target, CopyMode::NewFile, &why))
        return false;
    renamedFrom_ << source;
    renamedTo_ << target;
    return true;
}

bool LibraryEdit::save(bool toTrash) {
    const DocFolder folder(where.docFolder);
    if (!SaveToFile(records, where.file, 10000, false)) {
        complain(QStringLiteral("%1: cannot be written; nothing was changed").arg(where.file));
        folder.restore(Decoded(saved_));
        for (const QString& file : std::as_const(renamedTo_))
            QFile::remove(file);
        return false;
    }
    for (const QString& file : std::as_const(renamedFrom_))
        QFile::remove(file);
    // What earlier runs left held is theirs: the trash was asked for it at the open.
    QSet<QString> earlier;
    for (const QString& file : folder.held())
        if (!heldNow_.contains(file))
            earlier.insert(file);
    endHeld(folder, toTrash, earlier);
    untrashed_.clear();
    for (const QString& file : folder.held())
        if (heldNow_.contains(file))
            untrashed_ << file;
    if (marked_)
        folder.markSessionEnded();
    marked_ = false;
    return true;
}

void LibraryEdit::leaveUnchanged() {
    if (marked_)
        DocFolder(where.docFolder).markSessionEnded();
    marked_ = false;
}

QString KindName(TDocType kind) {
    return QString::fromLatin1(DocKindName(kind));
}

QString TooDeepMessage() {
    return QCoreApplication::translate("TTxtFrm", "文件夹的层次太深，不能再往下增加！");
}

std::optional<LibraryNode> FindPath(TCodeList& records, const QString& path) {
    const std::optional<QStringList> names = SplitLibraryPath(path);
    if (!names) {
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
    case FoundNode::Error::BelowDocument:
        complain(QStringLiteral("%1: no such folder or document").arg(JoinLibraryPath(found.at)));
        break;
    }
    return std::nullopt;
}

std::optional<LibraryNode> MakeFolderPath(TCodeList& records, const QStringList& names,
                                          QStringList& made) {
    LibraryNode node; // the top
    QStringList at;
    for (const QString& name : names) {
        at << name;
        if (!node.isFolder()) {
            complain(JoinLibraryPath(at) + QStringLiteral(": ") +
                     QCoreApplication::translate("TTxtFrm", "文件夹不能增加到文档下!"));
            return std::nullopt;
        }
        const FoundNode found = FindLibraryNode(records, at);
        if (found.error == FoundNode::Error::Ambiguous) {
            complain(QStringLiteral("%1: names more than one node").arg(JoinLibraryPath(at)));
            return std::nullopt;
        }
        if (found.error == FoundNode::Error::None) {
            node = found.node;
            continue;
        }
        if (name.trimmed().isEmpty()) {
            complain(
                QStringLiteral("%1: a folder's name must not be blank").arg(JoinLibraryPath(at)));
            return std::nullopt;
        }
        const QString clash = CaseOnlyClash(node.isTop() ? &records : node.record->ChildList.get(),
                                            nullptr, name, TDocType::DtFolder);
        if (!IsAcceptedFolderName(name) || !clash.isEmpty()) {
            complain(JoinLibraryPath(at) + QStringLiteral(": ") +
                     (clash.isEmpty() ? illegalCharMessage() : CaseOnlyClashMessage(clash)));
            return std::nullopt;
        }
        // The new folder brings a list of its own one level below the one it goes into.
        if (!FitsAtDepth(node.depth + 1, 1)) {
            complain(JoinLibraryPath(at) + QStringLiteral(": ") + TooDeepMessage());
            return std::nullopt;
        }
        tcxlist& children = ChildrenOf(records, node);
        auto folder = std::make_unique<TCodeOb>();
        folder->Mc = toGbk(name);
        folder->NodeStyle = TDocType::DtFolder;
        folder->ChildList = std::make_unique<tcxlist>();
        TCodeOb* record = folder.get();
        const int index = children.AddOb(std::move(folder));
        node = LibraryNode{&children, index, record, node.depth + 1};
        made << JoinLibraryPath(at);
    }
    return node;
}
