// juanxia-cli: inspects and re-saves stored files (libraries, the ledger, backups) with the
// same storage code as the program.
//   juanxia-cli dump FILE [--password P]        prints the file as JSON
//   juanxia-cli resave IN OUT [--password P]    loads IN and saves it unchanged as OUT
//   juanxia-cli export LIBRARY.xxk DIR [--keep-folders] [--overwrite] [--password P]
//                                               copies every document of a library into DIR
//   juanxia-cli check LIBRARY.xxk [--password P] checks the library against its document
//                                               folder beside it; prints the report as JSON
//                                               and ends with 0 when it is clean, 1 when not
//                                               (2 when the library cannot be read)
//   juanxia-cli search LIBRARY.xxk QUERY [--json] [--limit N]
//                                               the documents that hold the words, best first
//   juanxia-cli index LIBRARY.xxk               builds the library's search index
// --password-stdin reads the password from the first line of standard input instead, out of
// sight of other users' process lists.
#include "CliSearch.h"
#include "DataStruc.h"
#include "DocFiles.h"
#include "Gbk.h"
#include "LibraryCheck.h"
#include "Prompter.h"
#include "StoredFile.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSet>
#include <QTextStream>

#include <cmath>
#include <cstdio>

namespace {

// Answers the header password with the one given on the command line.
class CliPrompter final : public SilentPrompter {
public:
    std::optional<QString> givenPassword;

    std::optional<QString> password(const QString&, const QString&) override {
        return givenPassword;
    }
};

// Appends the JSON text of a stored file to one buffer. Nested lists are written in place,
// never built as strings of their own and copied into their parents: a deep file costs
// time in proportion to its output.
class JsonWriter {
public:
    explicit JsonWriter(QByteArray& out) : out_(out) {}

    void string(QByteArrayView gbk) {
        const QString text = fromGbkEscaped(gbk);
        out_ += '"';
        for (QChar c : text) {
            const char16_t u = c.unicode();
            if (u == '"')
                out_ += "\\\"";
            else if (u == '\\')
                out_ += "\\\\";
            else if (u < 0x20)
                out_ += "\\u" + QByteArray::number(u, 16).rightJustified(4, '0');
            else
                out_ += QString(c).toUtf8();
        }
        out_ += '"';
    }

    void record(const TCxOb& ob, int indent) {
        out_ += "{\n";
        pad(indent + 2);
        out_ += "\"class\": ";
        string(ob.classInfo().name);
        auto& self = const_cast<TCxOb&>(ob);
        for (const PropInfo& p : ob.classInfo().props) {
            out_ += ",\n";
            pad(indent + 2);
            string(p.name);
            out_ += ": ";
            switch (p.kind) {
            case PropKind::String:
                string(*static_cast<const QByteArray*>(p.field(self)));
                break;
            case PropKind::Integer:
                out_ += QByteArray::number(*static_cast<const qint32*>(p.field(self)));
                break;
            case PropKind::Float: {
                const double d = *static_cast<const double*>(p.field(self));
                out_ += std::isfinite(d) ? QByteArray::number(d, 'g', 17) : QByteArray("null");
                break;
            }
            case PropKind::Enumeration:
                string(p.enumeration->nameOf(p.getOrdinal(ob)));
                break;
            case PropKind::Set:
                out_ += QByteArray::number(static_cast<const TBitSet*>(p.field(self))->bits);
                break;
            case PropKind::List:
                list(static_cast<const std::unique_ptr<tcxlist>*>(p.field(self))->get(),
                     indent + 2);
                break;
            }
        }
        out_ += '\n';
        pad(indent);
        out_ += '}';
    }

    void list(const tcxlist* list, int indent) {
        if (!list) {
            out_ += "null";
            return;
        }
        out_ += "{\n";
        pad(indent + 2);
        out_ += "\"attOb\": ";
        if (list->AttOb)
            record(*list->AttOb, indent + 2);
        else
            out_ += "null";
        out_ += ",\n";
        pad(indent + 2);
        out_ += "\"items\": [";
        for (int i = 0; i < list->Count(); ++i) {
            if (i)
                out_ += ", ";
            record(*list->at(i), indent + 2);
        }
        out_ += "]\n";
        pad(indent);
        out_ += '}';
    }

private:
    void pad(int n) { out_.append(n, ' '); }

    QByteArray& out_;
};

int fail(const QString& message) {
    QTextStream(stderr) << "juanxia-cli: " << message << '\n';
    return 1;
}

int usage() {
    return fail(QStringLiteral("usage: juanxia-cli dump FILE [--password P | --password-stdin] | "
                               "juanxia-cli resave IN OUT [--password P | --password-stdin] | "
                               "juanxia-cli export LIBRARY.xxk DIR [--keep-folders] [--overwrite] "
                               "[--password P | --password-stdin] | "
                               "juanxia-cli check LIBRARY.xxk [--password P | --password-stdin]"));
}

// Takes a flag out of args; true when it was there.
bool takeFlag(QStringList& args, const char* flag) {
    return args.removeAll(QLatin1String(flag)) > 0;
}

// Loads a stored file, or explains in one line why it cannot be.
bool load(tcxlist& list, const QString& file, CliPrompter& prompts, QString& why) {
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

// Copies every document of a loaded library into dir, under its plain name (below the
// library's folders with keepFolders). The documents lie in the folder beside the record
// file that bears the library's name. A file already in dir is replaced only with overwrite.
// One line on standard error for each document that could not be copied; false when any.
bool exportLibrary(const tcxlist& list, const QString& file, const QString& dir, bool keepFolders,
                   bool overwrite) {
    const QFileInfo record(file);
    const QString source = record.absolutePath() + u'/' + record.completeBaseName() + u'/';
    if (!QDir().mkpath(dir)) {
        fail(QStringLiteral("%1: cannot be made").arg(dir));
        return false;
    }
    int copied = 0, failed = 0;
    QSet<QString> cleaned; // folders rid of what an export killed there left half copied
    for (const DocumentEntry& entry : ListDocuments(&list)) {
        const QString fileName = entry.name + DocumentExtension(entry.record->NodeStyle);
        const QString relative =
            keepFolders && !entry.folder.isEmpty() ? entry.folder + u'/' + fileName : fileName;
        const QString dest = dir + u'/' + relative;
        const QFileInfo there(dest);
        const bool exists = there.exists() || there.isSymLink();
        QString why;
        if (!IsPlainFileName(entry.name))
            why = QStringLiteral("the name is no plain file name");
        else if (exists && !overwrite)
            why = QStringLiteral("exists (--overwrite replaces it)");
        else if (!QDir().mkpath(there.absolutePath()))
            why = QStringLiteral("its folder cannot be made");
        if (why.isEmpty()) {
            if (!cleaned.contains(there.absolutePath())) {
                cleaned.insert(there.absolutePath());
                RemoveCopyLeftovers(there.absolutePath());
            }
            if (!CopyDocumentFile(source + DocumentFileName(entry.name, entry.record->ID,
                                                            entry.record->NodeStyle),
                                  dest, exists ? CopyMode::Replace : CopyMode::NewFile, &why))
                why = why.isEmpty() ? QStringLiteral("the copy failed") : why;
        }
        if (why.isEmpty()) {
            ++copied;
        } else {
            ++failed;
            fail(QStringLiteral("%1: not exported: %2").arg(relative, why));
        }
    }
    QTextStream(stdout) << copied << " exported, " << failed << " failed\n";
    return failed == 0;
}

} // namespace

int main(int argc, char* argv[]) {
    QCoreApplication application(argc, argv);
    RegisterDataClasses();
    QStringList args = QCoreApplication::arguments().mid(1);
    CliPrompter prompts;
    setPrompter(&prompts);
    const qsizetype pw = args.indexOf(QStringLiteral("--password"));
    if (pw >= 0) {
        if (pw + 1 >= args.size())
            return usage();
        prompts.givenPassword = args.at(pw + 1);
        args.remove(pw, 2);
    }
    const qsizetype pwIn = args.indexOf(QStringLiteral("--password-stdin"));
    if (pwIn >= 0) {
        QTextStream in(stdin);
        prompts.givenPassword = in.readLine();
        args.remove(pwIn);
    }
    QString why;
    tcxlist list;
    if (IsSearchCommand(args))
        return RunSearchCommand(args, [&](TCodeList& library, const QString& file, QString& w) {
            return load(library, file, prompts, w);
        });
    if (!args.isEmpty() && args[0] == QLatin1String("export")) {
        const bool keepFolders = takeFlag(args, "--keep-folders");
        const bool overwrite = takeFlag(args, "--overwrite");
        if (args.size() != 3)
            return usage();
        if (!load(list, args[1], prompts, why))
            return fail(why);
        return exportLibrary(list, args[1], args[2], keepFolders, overwrite) ? 0 : 1;
    }
    if (args.size() == 2 && args[0] == QLatin1String("dump")) {
        if (!load(list, args[1], prompts, why))
            return fail(why);
        QByteArray out;
        JsonWriter json(out);
        out += "{\"headPassword\": ";
        json.string(list.HeadPassword);
        out += ", \"headText\": ";
        json.string(list.HeadText);
        out += ", \"list\": ";
        json.list(&list, 0);
        out += "}\n";
        std::fwrite(out.constData(), 1, size_t(out.size()), stdout);
        return std::fflush(stdout) == 0 ? 0 : 1;
    }
    if (args.size() == 3 && args[0] == QLatin1String("resave")) {
        if (!load(list, args[1], prompts, why))
            return fail(why);
        if (!SaveToFile(list, args[2], 10000, false))
            return fail(QStringLiteral("%1: cannot be written").arg(args[2]));
        return 0;
    }
    if (args.size() == 2 && args[0] == QLatin1String("check")) {
        TCodeList library;
        if (!load(library, args[1], prompts, why)) {
            fail(why);
            return 2;
        }
        // The document folder lies beside the library file and is named like it.
        const QFileInfo file(args[1]);
        QString name = file.fileName();
        if (name.endsWith(QLatin1String(".xxk"), Qt::CaseInsensitive))
            name.chop(4);
        const QString folder = file.dir().filePath(name) + QLatin1Char('/');
        const LibraryCheckReport report = CheckLibrary(library, folder);
        QJsonObject json = QJsonDocument::fromJson(report.toJson()).object();
        json.insert(QStringLiteral("library"), file.filePath());
        json.insert(QStringLiteral("documentFolder"), folder);
        const QByteArray out = QJsonDocument(json).toJson(QJsonDocument::Indented);
        std::fwrite(out.constData(), 1, size_t(out.size()), stdout);
        if (std::fflush(stdout) != 0)
            return 2;
        return report.clean() ? 0 : 1;
    }
    return usage();
}
