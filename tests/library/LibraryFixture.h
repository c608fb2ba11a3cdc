#pragma once
// A library window on a temporary AppPath with a scripted prompter: the library's ledger
// entry, its document folder, the blank templates beside the "executable", and helpers to
// build records, reach nodes by path and run the window's commands by their object names.
#include "AppState.h"
#include "DataStruc.h"
#include "DocDuplicates.h"
#include "DocKinds.h"
#include "Gbk.h"
#include "MyTV.h"
#include "ScriptedPrompter.h"
#include "StoredFile.h"
#include "TxtTreeU.h"

#include <QAction>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QTest>

#include <memory>

class LibraryFixture {
public:
    explicit LibraryFixture(const QString& library = QStringLiteral("行政")) : library_(library) {
        RegisterDataClasses();
        // Whether the duplicate search shows a progress window must not hang on the
        // machine's speed: none, unless a test asks for one.
        SetDuplicatesQuietMsForTesting(-1);
        app().AppPath = QDir::toNativeSeparators(tmp_.path()) + QDir::separator();
        app().GcList = std::make_unique<TGcList>();
        auto entry = std::make_unique<TGcOb>();
        entry->Mc = toGbk(library);
        app().CurGcOb = entry.get();
        app().GcList->AddOb(std::move(entry));
        app().CurCodeList = std::make_unique<TCodeList>();
        app().SaveOnClose = false;
        QDir().mkpath(libraryDocFolder(library));
        const QString sysFile = app().AppPath + QStringLiteral("SysFile");
        QDir().mkpath(sysFile);
        for (const char* blank : {"Blank.doc", "Blank.xls", "Blank.docx", "Blank.xlsx"})
            QFile::copy(QStringLiteral(JUANXIA_SYSFILE_DIR "/") + QLatin1String(blank),
                        sysFile + QDir::separator() + QLatin1String(blank));
        setPrompter(&prompts);
    }

    ~LibraryFixture() {
        close();
        setPrompter(nullptr);
        app().CurCodeList.reset();
        app().CurGcOb = nullptr;
        app().GcList.reset();
        app().TxtFrm = nullptr;
        app().SaveOnClose = true;
        app().ExeDir.clear();
        app().LastImportDir.clear();
        // What copy and the attached library leave for the rest of the process.
        app().CopyOb.reset();
        app().CopyMore.clear();
        app().CopySourceDir.clear();
        app().FsCodeList.reset();
        app().FsGcOb = nullptr;
        app().FsDocPath.clear();
    }

    LibraryFixture(const LibraryFixture&) = delete;
    LibraryFixture& operator=(const LibraryFixture&) = delete;

    QString docFolder() const { return libraryDocFolder(library_); }
    QString docFile(const QString& name, qint32 id, TDocType kind) const {
        return docFolder() + DocumentFileName(name, id, kind);
    }
    QString blank(TDocType kind) const {
        return app().AppPath + QStringLiteral("SysFile") + QDir::separator() +
               QStringLiteral("Blank") + DocumentExtension(kind);
    }
    QString appPath() const { return app().AppPath; }
    QString outside(const QString& name) const { return tmp_.filePath(name); }
    // Whether the records as they stand are written and read back whole: the reader refuses
    // what it cannot take (lists nested too deep, say).
    bool loadsBack() {
        const QString file = outside(QStringLiteral("往返.xxk"));
        TCodeList loaded;
        return SaveToFile(records(), file, 10000, false) &&
               LoadFromFile(loaded, file, false).status == LoadStatus::Loaded;
    }

    // Records, built before the window opens.
    TCodeList& records() { return *app().CurCodeList; }
    static TCodeOb* addFolder(tcxlist& list, const QString& name) {
        auto ob = std::make_unique<TCodeOb>();
        ob->Mc = toGbk(name);
        ob->ChildList = std::make_unique<tcxlist>();
        TCodeOb* raw = ob.get();
        list.AddOb(std::move(ob));
        return raw;
    }
    // A document record, with its file unless withFile is false.
    TCodeOb* addDoc(tcxlist& list, const QString& name, qint32 id, TDocType kind = TDocType::DtDoc,
                    bool withFile = true) {
        auto ob = std::make_unique<TCodeOb>();
        ob->Mc = toGbk(name);
        ob->ID = id;
        ob->NodeStyle = kind;
        TCodeOb* raw = ob.get();
        list.AddOb(std::move(ob));
        if (withFile)
            touch(docFile(name, id, kind), name.toUtf8());
        return raw;
    }
    static void touch(const QString& path, const QByteArray& content = "x") {
        QDir().mkpath(QFileInfo(path).absolutePath());
        QFile f(path);
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write(content);
    }
    static QByteArray content(const QString& path) {
        QFile f(path);
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }

    TTxtFrm& open() {
        frm = std::make_unique<TTxtFrm>();
        app().TxtFrm = frm.get();
        // A window of the usual size, so that positions in the trees mean what they show.
        frm->resize(800, 600);
        frm->show();
        return *frm;
    }
    void close() {
        if (frm) {
            frm->close();
            frm.reset();
        }
    }
    TMyTreeView& tree() { return *frm->MTV; }

    // The node at a path of labels below the root ("" is the root); nullptr when missing.
    TMyTreeNode* node(const QString& path) {
        TMyTreeNode* n = tree().ItemsCount() > 0 ? tree().ItemAt(0) : nullptr;
        if (path.isEmpty() || !n)
            return n;
        for (const QString& part : path.split(QLatin1Char('/'))) {
            TMyTreeNode* next = nullptr;
            for (int i = 0; i < n->Count() && !next; ++i)
                if (n->Item(i)->Text() == part)
                    next = n->Item(i);
            if (!next)
                return nullptr;
            n = next;
        }
        return n;
    }
    // The path of labels that node() takes back to node.
    static QString pathOf(const TMyTreeNode* n) {
        QStringList parts;
        for (; n && n->Level() > 0; n = n->Parent())
            parts.prepend(n->Text());
        return parts.join(u'/');
    }
    void select(const QString& path) {
        TMyTreeNode* n = node(path);
        QVERIFY2(n, qPrintable(path));
        n->SetSelected(true);
    }
    // Selects the nodes at the paths together, the first holding the selection.
    void selectMany(const QStringList& paths) {
        QList<TMyTreeNode*> nodes;
        for (const QString& path : paths) {
            TMyTreeNode* n = node(path);
            QVERIFY2(n, qPrintable(path));
            nodes << n;
        }
        tree().SelectNodes(nodes);
        QCOMPARE(tree().SelectedCount(), nodes.size());
    }
    // The paths of the selected nodes, in tree order.
    QStringList selectedPaths() {
        QStringList paths;
        for (const TMyTreeNode* n : tree().SelectedNodes())
            paths << pathOf(n);
        return paths;
    }
    // Runs a popup-menu command the way the menu and the main frame do.
    void run(const char* action) {
        QAction* a = frm->findChild<QAction*>(QLatin1String(action));
        QVERIFY2(a, action);
        a->trigger();
    }

    // Labels of a node's children, and names of a list's records, in order.
    QStringList children(const QString& path) {
        QStringList names;
        if (TMyTreeNode* n = node(path))
            for (int i = 0; i < n->Count(); ++i)
                names << n->Item(i)->Text();
        return names;
    }
    static QStringList names(const tcxlist* list) {
        QStringList result;
        for (int i = 0; list && i < list->Count(); ++i)
            result << fromGbk(list->at(i)->Mc);
        return result;
    }
    // The rows below the root of tree, every folder opened: "label" or "label#ID", indented
    // by two spaces a level.
    static QStringList outline(TMyTreeView& tree) {
        tree.FullExpand();
        QStringList out;
        const auto below = [&out](const auto& self, const TMyTreeNode* node, int depth) -> void {
            for (int i = 0; i < node->Count(); ++i) {
                const TMyTreeNode* child = node->Item(i);
                out << QString(depth * 2, u' ') + child->Text() +
                           (child->ID > 0 ? u"#"_qs + QString::number(child->ID) : QString());
                self(self, child, depth + 1);
            }
        };
        if (tree.ItemsCount() > 0)
            below(below, tree.ItemAt(0), 0);
        return out;
    }
    // Every file below AppPath, relative to it, sorted; the library's search index (which
    // the window builds as it likes) left out.
    QStringList allFiles() const {
        QStringList files;
        QDirIterator it(app().AppPath, QDir::Files | QDir::Hidden | QDir::System,
                        QDirIterator::Subdirectories);
        while (it.hasNext()) {
            const QString file = QDir(app().AppPath).relativeFilePath(it.next());
            if (!file.startsWith(QStringLiteral("搜索索引/")))
                files << file;
        }
        files.sort();
        return files;
    }
    // Lets every user into every folder below AppPath, so that part of a test can run as
    // an ordinary user (RunUnprivileged).
    void openToEveryone() const {
        const auto all = QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner | QFile::ReadGroup |
                         QFile::WriteGroup | QFile::ExeGroup | QFile::ReadOther |
                         QFile::WriteOther | QFile::ExeOther;
        QFile::setPermissions(tmp_.path(), all);
        QDirIterator it(tmp_.path(), QDir::Dirs | QDir::NoDotAndDotDot | QDir::Hidden,
                        QDirIterator::Subdirectories);
        while (it.hasNext())
            QFile::setPermissions(it.next(), all);
    }
    qint32 counter() { return records().GetMaxId(); }
    void setCounter(qint32 value) {
        records().GetMaxId();
        records().GetAttOb()->ID = value;
    }

    ScriptedPrompter prompts;
    std::unique_ptr<TTxtFrm> frm;

private:
    QTemporaryDir tmp_;
    QString library_;
};

// Every prompt was expected and every queued answer used.
#define CHECK_PROMPTS(f)                                                                           \
    QVERIFY2((f).prompts.problems().isEmpty(), qPrintable((f).prompts.problems().join(u'\n')))
