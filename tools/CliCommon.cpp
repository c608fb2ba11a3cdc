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

void say(const QString& line) {
    const QByteArray bytes = line.toUtf8() + '\n';
    std::fwrite(bytes.constData(), 1, size_t(bytes.size()), stdout);
}

void complain(const QString& message) {
    std::fflush(stdout);
    QTextStream(stderr) << "juanxia-cli: " << message << '\n';
}

int fail(const QString& message, int status) {
    complain(message);
    return status;
}

int usage() {
    return fail(QStringLiteral(
        "usage: juanxia-cli [--app-path DIR] [--json] [--password P | --password-stdin] COMMAND\n"
        "  libraries (the ledger's libraries)\n"
        "  ls LIBRARY [PATH] [--recursive]\n"
        "  import LIBRARY FILE|FOLDER... [--into PATH] [--allow-duplicates]\n"
        "  mkdir LIBRARY PATH\n"
        "  rm LIBRARY PATH [--recursive] [--no-trash]\n"
        "  mv LIBRARY PATH NEWPARENT\n"
        "  rename LIBRARY PATH NEWNAME\n"
        "  dump FILE\n"
        "  resave IN OUT\n"
        "  check LIBRARY\n"
        "  export LIBRARY DIR [--keep-folders] [--overwrite]\n"
        "  search LIBRARY QUERY [--limit N]\n"
        "  index LIBRARY\n"
        "  backup LIBRARY [--to DIR] [--keep N]\n"
        "  backups LIBRARY [--verify] [--from DIR]\n"
        "  restore LIBRARY [GENERATION] [--as NAME] [--from DIR]\n"
        "(see juanxia-cli(1))"));
}

void printJson(const QJsonDocument& document) {
    const QByteArray out = document.toJson(QJsonDocument::Indented);
    std::fwrite(out.constData(), 1, size_t(out.size()), stdout);
}

int displayWidth(const QString& text) {
    int used = 0;
    for (QChar c : text)
        used += c.unicode() >= 0x1100 ? 2 : 1;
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
// Ends the held files of folder; those the desktop's trash cannot take stay held, and the
// user is told where.
int endHeld(const DocFolder& folder, bool toTrash) {
    int untrashed = 0;
    folder.purge(toTrash, {}, &untrashed);
    if (untrashed > 0)
        complain(QStringLiteral("the desktop's trash cannot be used: %1 deleted documents' files "
                                "stay in %2 (the next rm with --no-trash deletes them for good)")
                     .arg(untrashed)
                     .arg(QDir::toNativeSeparators(folder.holdingFolder())));
    return untrashed;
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

bool LibraryEdit::hold(const DocKey& doc) {
    if (!IsDocumentName(doc.name))
        return false;
    changingFolder();
    return DocFolder(where.docFolder).hold(DocumentFileName(doc));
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
    untrashed_ = endHeld(folder, toTrash);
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
