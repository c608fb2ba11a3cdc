/*
 * Prepares and tears down the program's shared state for shell tests, and gives helpers that write
 * and read ledger and library files, raw bytes, and buttons. The constructor makes a program
 * folder and a folder beside it inside a temporary sandbox, registers the data classes, and points
 * the shared state at the program folder. It also swaps the end-of-program handler for one that
 * does nothing. The destructor reverses this once deferred deletions have run. The ledger and
 * library helpers use the program's own SaveToFile and LoadFromFile with names converted to and
 * from GBK, so tests see the same files the program reads.
 */
#include "ShellFixture.h"
#include "BackupVerifyRun.h"

#include "AppEnd.h"
#include "DataStruc.h"
#include "Gbk.h"
#include "LibraryLock.h"
#include "StoredFile.h"

#include <QAbstractButton>
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QTest>
#include <QWidget>

void ResetAppState(const QString& appPath) {
    AppState& s = app();
    // AppPath keeps a trailing slash so that path(rel) can simply append: "/tmp/x/app" becomes
    // "/tmp/x/app/". An empty appPath stays empty rather than becoming "/".
    s.AppPath = appPath.isEmpty() ? QString() : QDir(appPath).absolutePath() + QLatin1Char('/');
    s.ExeDir.clear();
    s.LastImportDir.clear();
    s.EndingOnRequest = false;
    // Window and record pointers are only set to null here; the lists held through smart pointers
    // are released by reset().
    s.TxtFrm = nullptr;
    s.MainFrm = nullptr;
    s.CurGcOb = nullptr;
    s.GcAttOb = nullptr;
    s.FsGcOb = nullptr;
    s.GcList.reset();
    s.CurCodeList.reset();
    s.FsCodeList.reset();
    s.CopyOb.reset();
    s.FsDocPath.clear();
    s.CopySourceDir.clear();
    s.SaveOnClose = true;
    s.LogonState = 0;
}

// dir and outside are built from sandbox, which is declared before them in the header and so
// already exists.
ShellFixture::ShellFixture()
    : dir{sandbox.filePath(QStringLiteral("app"))}, outside{sandbox.filePath(
                                                        QStringLiteral("outside"))} {
    QDir().mkpath(dir.path());
    QDir().mkpath(outside.path());
    RegisterDataClasses();
    ResetAppState(dir.path());
    // The empty handler means an end-of-program request is only recorded and nothing quits during
    // a test.
    SetEndApplicationHandler([] {});
    ResetEndApplicationRequest();
    SetVerifyQuietMsForTesting(-1); // no progress window unless a test asks for one
}

ShellFixture::~ShellFixture() {
    // Windows waiting for deferred deletion are destroyed first, then library locks are released,
    // and only then is the state emptied.
    FlushDeletes();
    // Library windows left open in a test keep their locks until the folder goes.
    UnlockLibrariesBut();
    ResetAppState(QString());
    SetEndApplicationHandler({});
    ResetEndApplicationRequest();
}

QString ShellFixture::path(const QString& rel) const {
    return app().AppPath + rel;
}

// Each entry becomes a record with its GBK name and creation date, and the attribute object
// carries the password and count. A failing QVERIFY here returns from this helper only, and the
// calling test keeps running.
void WriteLedger(const QList<LedgerEntry>& entries, const QByteArray& password, qint32 count) {
    TGcList list;
    for (const LedgerEntry& e : entries) {
        auto ob = std::make_unique<TGcOb>();
        ob->Mc = toGbk(e.name);
        ob->CreDate = e.creDate;
        list.AddOb(std::move(ob));
    }
    auto att = std::make_unique<TGcAttOb>();
    att->PassWord = password;
    att->Count = count;
    list.AttOb = std::move(att);
    QDir().mkpath(libraryFolder());
    QVERIFY(SaveToFile(list, ledgerFile(), 10000, false));
}

std::unique_ptr<TGcList> ReadLedger() {
    auto list = std::make_unique<TGcList>();
    // Any load status other than Loaded gives nullptr.
    if (LoadFromFile(*list, ledgerFile(), false).status != LoadStatus::Loaded)
        return nullptr;
    return list;
}

QStringList LedgerNames(const tcxlist* list) {
    QStringList names;
    // The null check in the loop condition makes a null list give an empty result.
    for (int i = 0; list && i < list->Count(); ++i)
        names << fromGbk(list->at(i)->Mc);
    return names;
}

QStringList LedgerNames() {
    return LedgerNames(app().GcList.get());
}

void MakeLibrary(const QString& name, const QStringList& folders) {
    TCodeList list;
    for (const QString& f : folders) {
        auto ob = std::make_unique<TCodeOb>();
        ob->Mc = toGbk(f);
        list.AddOb(std::move(ob));
    }
    QDir().mkpath(libraryDocFolder(name));
    QVERIFY(SaveToFile(list, libraryFile(name), 10000, false));
    // One document is written into the library's document folder, and its content names the
    // library.
    WriteBytes(libraryDocFolder(name) + QStringLiteral("文档_1.doc"), "doc of " + name.toUtf8());
}

QStringList LibraryFolders(const QString& name) {
    TCodeList list;
    if (LoadFromFile(list, libraryFile(name), false).status != LoadStatus::Loaded)
        return {QStringLiteral("<missing>")};
    // The loaded library list is read through the same name reader the ledger uses.
    return LedgerNames(&list);
}

QByteArray ReadBytes(const QString& file) {
    QFile f(file);
    // Returns an empty array both when the file cannot be opened and when it is empty.
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

void WriteBytes(const QString& file, const QByteArray& bytes) {
    QFile f(file);
    // WriteOnly truncates an existing file; if opening fails, the helper returns before writing.
    QVERIFY(f.open(QIODevice::WriteOnly));
    f.write(bytes);
}

QAbstractButton* Button(QWidget& parent, const QString& textOrName) {
    const auto buttons = parent.findChildren<QAbstractButton*>();
    // Returns the first match in findChildren order. Text is compared exactly, so a caption must
    // include its '&' marker.
    for (QAbstractButton* b : buttons)
        if (b->text() == textOrName || b->objectName() == textOrName)
            return b;
    // A missing button only gives a warning and null, so Click does nothing.
    qWarning("no button %s", qPrintable(textOrName));
    return nullptr;
}

void Click(QWidget& parent, const QString& textOrName) {
    if (QAbstractButton* b = Button(parent, textOrName))
        b->click();
}

void FlushDeletes() {
    // Runs the pending deleteLater requests of every object.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}
