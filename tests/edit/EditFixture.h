/*
 * Builds an in-memory record tree with matching document files in a temporary folder, runs the
 * engine over them, and tracks a mirror of record names fed only by view notifications. Tests
 * build records with folder and doc, call showRecords to seed the mirror, then run edits through
 * editor. state snapshots records and files for before/after comparison, and mirrorInStep checks
 * that the notifications kept the mirror equal to the real records.
 */
#pragma once
// An open library for the engine's tests: records built in memory, a document folder of real
// files in a temporary folder, the engine over them, and a view that mirrors the records by
// what it is told, so that a change that forgets to tell shows up as a mirror out of step.
#include "DocFiles.h"
#include "DocFolder.h"
#include "EditHistory.h"
#include "Gbk.h"
#include "LibraryEditor.h"
#include "LibraryView.h"
#include "ObjectStream.h"

#include <QDir>
#include <QFile>
#include <QMap>
#include <QTemporaryDir>
#include <QTest>

// A mirror of the records' names, kept only by what the view is told.
struct MirrorView : LibraryView {
    struct Node {
        QString name;
        std::vector<Node> children;
    };
    Node root;

    // An empty path yields the root; any index out of range at any level yields nullptr instead of
    // walking further.
    Node* at(const RecordPath& path) {
        Node* n = &root;
        for (int i : path) {
            if (i < 0 || size_t(i) >= n->children.size())
                return nullptr;
            n = &n->children[size_t(i)];
        }
        return n;
    }
    // Only a TCodeOb with a non-null ChildList gets children, which matches how outlineOf walks
    // the real records.
    static Node build(const TCxOb* record) {
        Node n{fromGbk(record->Mc), {}};
        if (const auto* ob = dynamic_cast<const TCodeOb*>(record); ob && ob->ChildList)
            for (int i = 0; i < ob->ChildList->Count(); ++i)
                n.children.push_back(build(ob->ChildList->at(i)));
        return n;
    }
    void leaving(const RecordPath& at) override {
        Node* parent = this->at(edit::parentPath(at));
        // QVERIFY returns from this function on failure, so a bad index fails the test before
        // erase is reached.
        QVERIFY(parent && size_t(at.back()) < parent->children.size());
        parent->children.erase(parent->children.begin() + at.back());
    }
    void arrived(const RecordPath& at, TCxOb* record) override {
        Node* parent = this->at(edit::parentPath(at));
        // The index may equal the child count, which appends the record at the end.
        QVERIFY(parent && size_t(at.back()) <= parent->children.size());
        parent->children.insert(parent->children.begin() + at.back(), build(record));
    }
    void renamed(const RecordPath& at, const TCxOb* record) override {
        Node* n = this->at(at);
        QVERIFY(n);
        n->name = fromGbk(record->Mc);
    }
    void listChanged(const RecordPath&, tcxlist*) override {}

    // Each level adds one space of indent, so folder 合同 holding 甲 gives the lines "合同" and " 甲".
    static QStringList outline(const Node& n, const QString& indent = QString()) {
        QStringList lines;
        for (const Node& c : n.children) {
            lines << indent + c.name;
            lines << outline(c, indent + u' ');
        }
        return lines;
    }
};

// A null list gives no lines, so a folder without a child list prints only its own name, as in the
// mirror.
inline QStringList outlineOf(const tcxlist* list, const QString& indent = QString()) {
    QStringList lines;
    for (int i = 0; list && i < list->Count(); ++i) {
        lines << indent + fromGbk(list->at(i)->Mc);
        if (const auto* ob = dynamic_cast<const TCodeOb*>(list->at(i)))
            lines << outlineOf(ob->ChildList.get(), indent + u' ');
    }
    return lines;
}

struct EditFixture {
    QTemporaryDir dir;
    TCodeList records;
    // The history reads the records and the document folder through these callbacks. It is
    // declared after records and before editor, so each member it uses exists before it is built.
    EditHistory history{[this] { return static_cast<tcxlist*>(&records); },
                        [this] { return docFolder(); }};
    LibraryEditor editor{history};
    MirrorView view;

    EditFixture() {
        RegisterDataClasses();
        QDir().mkpath(docFolder());
        // The view is attached only after the folder exists, so every edit made later reaches the
        // mirror.
        history.SetView(&view);
    }
    QString docFolder() const { return dir.path() + u"/docs/"_qs; }

    TCodeOb* folder(tcxlist& list, const QString& name) {
        auto ob = std::make_unique<TCodeOb>();
        ob->Mc = toGbk(name);
        ob->NodeStyle = TDocType::DtFolder;
        ob->ChildList = std::make_unique<tcxlist>();
        TCodeOb* raw = ob.get();
        list.AddOb(std::move(ob));
        return raw;
    }
    TCodeOb* doc(tcxlist& list, const QString& name, TDocType kind = TDocType::DtDoc) {
        auto ob = std::make_unique<TCodeOb>();
        ob->Mc = toGbk(name);
        ob->NodeStyle = kind;
        ob->ID = records.IncMaxId();
        TCodeOb* raw = ob.get();
        list.AddOb(std::move(ob));
        // The file is named from the name, the identifier just drawn from the counter, and the
        // kind, and it holds the name followed by "-content" so copies can be checked byte for
        // byte.
        QFile file(docFolder() + DocumentFileName({name, raw->ID, kind}));
        file.open(QIODevice::WriteOnly);
        file.write(name.toUtf8() + "-content");
        return raw;
    }
    // The mirror starts from the records as built.
    void showRecords() {
        // The old mirror is discarded and rebuilt from the records as they stand now.
        view.root = MirrorView::Node{};
        for (int i = 0; i < records.Count(); ++i)
            view.root.children.push_back(MirrorView::build(records.at(i)));
    }

    struct State {
        QByteArray records;
        QMap<QString, QByteArray> files;
        bool operator==(const State&) const = default;
    };
    // The defaulted == compares the serialised records and every file's name and bytes. Two
    // snapshots are equal only when nothing in the records or the folder differs.
    State state() {
        State s;
        ObjectWriter writer;
        writer.WriteBody(records);
        s.records = writer.buffer();
        for (const QString& name :
             QDir(docFolder()).entryList(QDir::Files | QDir::Hidden, QDir::Name)) {
            QFile f(docFolder() + name);
            f.open(QIODevice::ReadOnly);
            s.files.insert(name, f.readAll());
        }
        return s;
    }
    bool mirrorInStep() const { return MirrorView::outline(view.root) == outlineOf(&records); }
};
