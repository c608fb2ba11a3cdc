// A long random run of commands, undos and redos on a library with document files, checked
// after every step against a simple model of the history: a list of the states the library
// went through and the place in it. An undo must give the state before, a redo the state
// after, byte for byte; a new command drops what could be done again. Besides: the tree shows
// the records, every document record has its file with the bytes it came with, and the
// document folder holds no other file. A fixed seed; "--steps N" runs longer.
#include "LibraryFiles.h"
#include "UndoFixture.h"

#include <QApplication>
#include <random>

namespace {

int gSteps = 400;
const QString kLib = u"随机"_qs;

// The outline BuildTree would show for the records: as LibraryFixture::outline.
void outlineOf(const tcxlist* list, int depth, QStringList& out) {
    for (int i = 0; list && i < list->Count(); ++i) {
        const auto* ob = dynamic_cast<const TCodeOb*>(list->at(i));
        out << QString(depth * 2, u' ') + fromGbk(ob->Mc) +
                   (ob->NodeStyle != TDocType::DtFolder ? u"#"_qs + QString::number(ob->ID)
                                                        : QString());
        outlineOf(ob->ChildList.get(), depth + 1, out);
    }
}

bool inSubtree(const TMyTreeNode* node, const TMyTreeNode* top) {
    for (; node; node = node->Parent())
        if (node == top)
            return true;
    return false;
}

} // namespace

class tst_UndoModel : public QObject {
    Q_OBJECT
private slots:
    void randomRun() {
        LibraryFixture f(kLib);
        TCodeOb* a = LibraryFixture::addFolder(f.records(), u"甲"_qs);
        f.addDoc(*a->ChildList, u"一"_qs, 1);
        f.addDoc(*a->ChildList, u"二"_qs, 2, TDocType::DtXls);
        TCodeOb* b = LibraryFixture::addFolder(*a->ChildList, u"乙"_qs);
        f.addDoc(*b->ChildList, u"三"_qs, 3);
        f.addDoc(f.records(), u"四"_qs, 4);
        f.setCounter(5);
        f.open();

        std::mt19937 rng(20261213);
        auto pick = [&rng](int n) {
            return int(std::uniform_int_distribution<int>(0, n - 1)(rng));
        };
        QHash<qint32, QByteArray> contentOf; // what each document's file holds, by identifier
        std::vector<LibraryState> states{stateOf(f)};
        size_t at = 0;
        int names = 0;
        QString last; // the last operation, for a failure's message

        auto nodes = [&f] {
            std::vector<TMyTreeNode*> all;
            for (int i = 0; i < f.tree().ItemsCount(); ++i)
                all.push_back(f.tree().ItemAt(i));
            return all;
        };
        auto check = [&] {
            // The tree shows the records.
            QStringList fromRecords;
            outlineOf(&f.records(), 0, fromRecords);
            QCOMPARE(LibraryFixture::outline(f.tree()), fromRecords);
            // Every document has its own bytes; nothing else lies in the folder.
            const QMap<QString, QByteArray> files = folderFiles(f.docFolder());
            QCOMPARE(namedFiles(f.records()), QStringList(files.keys()));
            for (const DocKey& doc : DocumentsOf(f.records())) {
                const QByteArray bytes = files.value(DocumentFileName(doc));
                if (!contentOf.contains(doc.id))
                    contentOf.insert(doc.id, bytes);
                QCOMPARE(bytes, contentOf.value(doc.id));
            }
            QCOMPARE(f.frm->N_Undo->isEnabled(), at > 0);
            QCOMPARE(f.frm->N_Redo->isEnabled(), at + 1 < states.size());
            CHECK_PROMPTS(f);
        };
        check();

        for (int step = 0; step < gSteps; ++step) {
            const std::vector<TMyTreeNode*> all = nodes();
            TMyTreeNode* node = all[size_t(pick(int(all.size())))];
            const bool root = node->Level() == 0;
            const bool doc = node->ID > 0;
            const int op = pick(12);
            bool command = true;
            if (op <= 2 && at > 0) {
                last = u"undo"_qs;
                f.run("N_Undo");
                --at;
                command = false;
            } else if (op <= 4 && at + 1 < states.size()) {
                last = u"redo"_qs;
                f.run("N_Redo");
                ++at;
                command = false;
            } else if (op == 5 && !doc) {
                last = u"new folder"_qs;
                node->SetSelected(true);
                f.prompts.answerInput(u"夹"_qs + QString::number(++names));
                f.run("N_AddNode");
            } else if (op == 6 && !root) {
                last = u"blank document"_qs;
                node->SetSelected(true);
                f.prompts.answerInput(u"文"_qs + QString::number(++names));
                f.run(pick(2) ? "N_NewBlankWord" : "N_InsBlankExcel");
            } else if (op == 7 && !root) {
                last = u"rename"_qs;
                node->SetSelected(true);
                f.prompts.answerInput(u"名"_qs + QString::number(++names));
                f.run("N_EditName");
            } else if (op == 8 && !root) {
                last = u"delete"_qs;
                node->SetSelected(true);
                f.prompts.answerMessage(MbYes);
                f.run("N_DleNode");
            } else if (op == 9 && !root) {
                last = u"move"_qs;
                node->SetSelected(true);
                f.run(pick(2) ? "N_MoveUp" : "N_MoveDown");
            } else if (op == 10 && !root && all.size() < 200) {
                last = u"paste"_qs;
                node->SetSelected(true);
                f.run("N_Copy");
                all[size_t(pick(int(all.size())))]->SetSelected(true);
                f.run("N_Paste");
            } else if (op == 11 && !root) {
                TMyTreeNode* target = all[size_t(pick(int(all.size())))];
                if (inSubtree(target, node))
                    continue;
                last = u"drag"_qs;
                f.tree().FullExpand();
                const QPoint point = f.tree().visualItemRect(target).center();
                node->SetSelected(true);
                emit f.tree().DragDrop(f.frm->MTV, point);
            } else {
                continue;
            }
            const LibraryState now = stateOf(f);
            if (command) {
                // A command that changed something is one new step; one that changed nothing
                // may be a step too (a node dragged to where it stood).
                if (f.frm->Undo().Depth() == at + 1) {
                    states.resize(at + 1);
                    states.push_back(now);
                    ++at;
                } else {
                    QVERIFY2(now == states[at], qPrintable(last));
                }
                QCOMPARE(f.frm->Undo().Depth(), at);
            } else {
                QVERIFY2(now == states[at], qPrintable(u"step %1 (%2): "_qs.arg(step).arg(last) +
                                                       difference(now, states[at])));
            }
            check();
            if (step % 50 == 49) {
                QVERIFY(WriteOpenLibrary(false));
                TCodeList loaded;
                QCOMPARE(LoadFromFile(loaded, libraryFile(kLib), false).status, LoadStatus::Loaded);
                QCOMPARE(recordsStream(loaded), now.records);
            }
        }
        qInfo("%d steps, %zu states, at %zu", gSteps, states.size(), at);
    }
};

int main(int argc, char* argv[]) {
    QApplication application(argc, argv);
    QStringList args = application.arguments();
    const qsizetype steps = args.indexOf(u"--steps"_qs);
    if (steps > 0 && steps + 1 < args.size()) {
        gSteps = args[steps + 1].toInt();
        args.remove(steps, 2);
    }
    tst_UndoModel test;
    return QTest::qExec(&test, args);
}

#include "tst_UndoModel.moc"
