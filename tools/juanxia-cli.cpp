// juanxia-cli: the command-line companion of the program, for scripts. It reads and changes
// libraries with the program's own storage code and by the program's rules, and changes a
// library only while holding the lock the program takes (see juanxia-cli(1)):
//   libraries                       the ledger's libraries
//   ls LIBRARY [PATH]               the folders and documents under a folder
//   import LIBRARY FILE|FOLDER...   files and folders into a library
//   mkdir, rm, mv, rename           the folder and document commands of the library window
//   dump, resave, export, check     a stored file as JSON, saved again, its documents copied
//                                   out, its document folder checked
//   search, index                   the documents that hold some words; the search index built
//   backup, backups, restore        a backup made now, the backups listed, one restored
// The commands live in CliInspect.cpp, CliList.cpp, CliImport.cpp, CliEdit.cpp, CliSearch.cpp
// and CliBackup.cpp.
#include "CliCommon.h"
#include "CliSearch.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QStandardPaths>
#include <QTextStream>

#include <cstdio>

#ifdef Q_OS_WIN
#include <fcntl.h>
#include <io.h>
#endif

namespace {

// The program's data folder: --app-path DIR, else the executable's folder when it holds
// libraries (a program kept in one folder), else the user's data folder, as the program finds
// it.
QString dataFolder(const std::optional<QString>& given) {
    QString dir = given.value_or(QString());
    if (dir.isEmpty()) {
        const QString exeDir = QCoreApplication::applicationDirPath();
        dir = QFileInfo(exeDir + QStringLiteral("/信息库文件")).isDir()
                  ? exeDir
                  : QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation) +
                        QStringLiteral("/juanxia");
    }
    return QDir::cleanPath(QDir(dir).absolutePath()) + u'/';
}

// search and index: the library named as the other commands name it.
int runSearchCommand(Cli& cli, const char* name) {
    QStringList args = cli.args;
    if (!args.isEmpty())
        args[0] = libraryArg(cli, args[0]).file;
    args.prepend(QString::fromLatin1(name));
    if (cli.json)
        args << QStringLiteral("--json");
    return RunSearchCommand(args, cli.appPath,
                            [&](TCodeList& library, const QString& file, QString& why) {
                                return loadStored(library, file, cli.prompts, why);
                            });
}
int runSearch(Cli& cli) {
    return runSearchCommand(cli, "search");
}
int runIndex(Cli& cli) {
    return runSearchCommand(cli, "index");
}

struct Command {
    const char* name;
    int (*run)(Cli&);
};

constexpr Command kCommands[] = {
    {"libraries", runLibraries},
    {"ls", runLs},
    {"import", runImport},
    {"mkdir", runMkdir},
    {"rm", runRm},
    {"mv", runMv},
    {"cp", runCp},
    {"rename", runRename},
    {"dump", runDump},
    {"resave", runResave},
    {"export", runExport},
    {"check", runCheck},
    {"search", runSearch},
    {"index", runIndex},
    {"backup", runBackup},
    {"backups", runBackups},
    {"restore", runRestore},
};

} // namespace

int main(int argc, char* argv[]) {
    QCoreApplication application(argc, argv);
#ifdef Q_OS_WIN
    // What is printed (the JSON of dump and check) is the same bytes as on Linux, without the
    // console's line ends put in.
    _setmode(_fileno(stdout), _O_BINARY);
#endif
    RegisterDataClasses();
    Cli cli;
    cli.args = QCoreApplication::arguments().mid(1);
    setPrompter(&cli.prompts);
    bool missing = false;
    cli.prompts.givenPassword = cli.takeValue("--password", &missing);
    const std::optional<QString> appPath = cli.takeValue("--app-path", &missing);
    if (missing)
        return usage();
    if (cli.takeFlag("--password-stdin")) {
        QTextStream in(stdin);
        cli.prompts.givenPassword = in.readLine();
    }
    cli.json = cli.takeFlag("--json");
    cli.appPath = dataFolder(appPath);
    if (cli.args.isEmpty())
        return usage();
    const QString name = cli.args.takeFirst();
    // "--help" anywhere asks for the usage: of the command it follows, or of all of them.
    if (name == u"--help" || name == u"-h")
        return help(cli.args.value(0));
    if (cli.args.contains(u"--help"_qs) || cli.args.contains(u"-h"_qs))
        return help(name);
    int status = -1;
    for (const Command& command : kCommands)
        if (name == QLatin1String(command.name))
            status = command.run(cli);
    if (status < 0)
        return usage();
    if (std::fflush(stdout) != 0)
        return kNothing;
    setPrompter(nullptr);
    return status;
}
