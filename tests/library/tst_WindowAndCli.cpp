// The same changes made through the library window and through juanxia-cli, on two copies of
// one library, leave the same records and the same document folder, byte for byte: both are
// users of one library engine.
#include "LibraryFixture.h"
#include "ObjectStream.h"

#include <QProcess>
#include <functional>

namespace {

struct Change {
    const char* name;
    QStringList cli;                             // arguments after the library file
    std::function<void(LibraryFixture&)> window; // the same change through the window
};

int runCli(const QStringList& args) {
    QProcess p;
    p.start(QStringLiteral(JUANXIA_CLI), args);
    p.closeWriteChannel();
    p.waitForFinished(120000);
    if (p.exitCode() != 0)
        qWarning("%s", (p.readAllStandardOutput() + p.readAllStandardError()).constData());
    return p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1;
}

// The library file as the reader reads it: its records with the counter, as a stream.
QByteArray recordsOf(const QString& file) {
    TCodeList list;
    if (LoadFromFile(list, file, false).status != LoadStatus::Loaded)
        return QByteArray("unreadable");
    ObjectWriter writer;
    writer.WriteBody(list);
    return writer.buffer() + QByteArray::number(list.GetMaxId());
}

// The document folder's files by name with their bytes (the holding folder aside: the window
// keeps what undo may bring back until it closes, the command line ends it at once).
QMap<QString, QByteArray> filesOf(const QString& folder) {
    QMap<QString, QByteArray> files;
    for (const QString& name : QDir(folder).entryList(QDir::Files | QDir::Hidden, QDir::Name))
        files.insert(name, LibraryFixture::content(folder + name));
    return files;
}

void copyFolder(const QString& from, const QString& to) {
    QDir().mkpath(to);
    for (const QFileInfo& info :
         QDir(from).entryInfoList(QDir::Files | QDir::Dirs | QDir::NoDotAndDotDot | QDir::Hidden)) {
        if (info.isDir())
            copyFolder(info.filePath(), to + u'/' + info.fileName());
        else
            QFile::copy(info.filePath(), to + u'/' + info.fileName());
    }
}

} // namespace

class tst_WindowAndCli : public QObject {
    Q_OBJECT
private slots:
    void sameChangesSameLibrary();
};

void tst_WindowAndCli::sameChangesSameLibrary() {
    LibraryFixture f;
    TCodeOb* contracts = LibraryFixture::addFolder(f.records(), u"合同"_qs);
    f.addDoc(*contracts->ChildList, u"甲"_qs, 1);
    f.addDoc(*contracts->ChildList, u"乙"_qs, 2, TDocType::DtXls);
    LibraryFixture::addFolder(*contracts->ChildList, u"旧"_qs);
    LibraryFixture::addFolder(f.records(), u"空"_qs);
    f.addDoc(f.records(), u"说明"_qs, 3, TDocType::DtTxt);
    f.setCounter(3);
    QVERIFY(SaveOpenLibrary());

    // The command line works on a copy of the library made before any change.
    QTemporaryDir other;
    const QString libraryFolder = QFileInfo(libraryFile(u"行政"_qs)).absolutePath();
    copyFolder(libraryFolder, other.path());
    const QString cliFile = other.filePath(u"行政.xxk"_qs);
    const QString cliDocs = other.filePath(u"行政/"_qs);

    const std::vector<Change> changes = {
        {"new folder",
         {u"mkdir"_qs, u"合同/新"_qs},
         [](LibraryFixture& g) {
             g.select(u"合同"_qs);
             g.prompts.answerInput(u"新"_qs);
             g.run("N_AddNode");
         }},
        {"rename a document",
         {u"rename"_qs, u"合同/甲"_qs, u"甲方"_qs},
         [](LibraryFixture& g) {
             g.select(u"合同/甲"_qs);
             g.prompts.answerInput(u"甲方"_qs);
             g.run("N_EditName");
         }},
        {"rename a folder",
         {u"rename"_qs, u"合同/旧"_qs, u"归档"_qs},
         [](LibraryFixture& g) {
             g.select(u"合同/旧"_qs);
             g.prompts.answerInput(u"归档"_qs);
             g.run("N_EditName");
         }},
        {"move",
         {u"mv"_qs, u"说明"_qs, u"合同/归档"_qs},
         [](LibraryFixture& g) {
             g.select(u"说明"_qs);
             g.run("N_Cut");
             g.select(u"合同/归档"_qs);
             g.run("N_Paste");
         }},
        {"copy a folder with its documents", {u"cp"_qs, u"合同"_qs, u"空"_qs},
         [](LibraryFixture& g) {
             g.select(u"合同"_qs);
             g.run("N_Copy");
             g.select(u"空"_qs);
             g.run("N_Paste");
         }},
        {"delete a folder with documents",
         {u"rm"_qs, u"-r"_qs, u"合同/归档"_qs},
         [](LibraryFixture& g) {
             g.select(u"合同/归档"_qs);
             g.prompts.answerMessage(MbYes);
             g.run("N_DleNode");
         }},
        {"delete a document",
         {u"rm"_qs, u"合同/乙"_qs},
         [](LibraryFixture& g) {
             g.select(u"合同/乙"_qs);
             g.prompts.answerMessage(MbYes);
             g.run("N_DleNode");
         }},
    };

    f.open();
    for (const Change& change : changes) {
        change.window(f);
        QVERIFY2(f.prompts.problems().isEmpty(), qPrintable(f.prompts.problems().join(u' ')));
        QCOMPARE_EQ(runCli(QStringList{u"--app-path"_qs, f.appPath(), change.cli.front(), cliFile} +
                           change.cli.mid(1)),
                    0);
        QVERIFY(SaveOpenLibrary());
        QVERIFY2(recordsOf(libraryFile(u"行政"_qs)) == recordsOf(cliFile), change.name);
        const auto windowFiles = filesOf(f.docFolder());
        const auto cliFiles = filesOf(cliDocs);
        QVERIFY2(windowFiles == cliFiles,
                 qPrintable(QString::fromUtf8(change.name) + u": "_qs +
                            QStringList(windowFiles.keys()).join(u' ') + u" <> "_qs +
                            QStringList(cliFiles.keys()).join(u' ')));
    }
}

QTEST_MAIN(tst_WindowAndCli)
#include "tst_WindowAndCli.moc"
