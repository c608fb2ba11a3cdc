// The library window's tree commands on a library of 1,000, of 100,000 and of 1,000,000
// records.
//
// Adding, inserting, renaming and deleting one node touch one record, one node and at most
// one file, so they must cost about the same in all three libraries. Moving a node up or down
// rebuilds the whole tree, so it is held against BuildTree alone.
//
// Each edit runs inside the same top-level folder in every library
// (they are made from the same seed), with the window shown offscreen and the events it
// posts processed after every command, as between two clicks of a user.
#include "AppState.h"
#include "BenchApp.h"
#include "BenchData.h"
#include "ScriptedPrompter.h"
#include "TxtTreeU.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <cstdio>

namespace {

struct EditFigures {
    double add = 0, insert = 0, rename = 0, remove = 0; // seconds per command
    int shownRows = 0; // rows the tree shows: the root and its children
    double total() const { return add + insert + rename + remove; }
};

// A library window on a fresh library of the given size.
class Library {
public:
    explicit Library(int records) {
        openBenchLedger(tmp_.path(), QStringLiteral("基准"));
        app().CurCodeList = makeBenchLibrary(records);
        QDir().mkpath(libraryDocFolder(QStringLiteral("基准")));
        frm_ = std::make_unique<TTxtFrm>();
        frm_->show();
        settle();
    }
    ~Library() {
        frm_->close();
        frm_.reset();
        closeBenchLedger();
    }

    TTxtFrm& frm() { return *frm_; }
    TMyTreeNode* root() { return frm_->MTV->ItemAt(0); }
    static void settle() { QCoreApplication::processEvents(); }

private:
    QTemporaryDir tmp_;
    std::unique_ptr<TTxtFrm> frm_;
};

// The first folder and the first document directly below a node.
TMyTreeNode* firstFolder(TMyTreeNode* root) {
    for (int i = 0; i < root->Count(); ++i)
        if (root->Item(i)->ID == 0)
            return root->Item(i);
    return nullptr;
}
TMyTreeNode* firstDocument(TMyTreeNode* folder) {
    for (int i = 0; i < folder->Count(); ++i)
        if (folder->Item(i)->ID > 0)
            return folder->Item(i);
    return nullptr;
}

template <class F> double timed(F&& command) {
    return bestSeconds(1, [&] {
        command();
        Library::settle();
    });
}

EditFigures timeEdits(int records, int repetitions, ScriptedPrompter& prompts) {
    Library lib(records);
    TTxtFrm& frm = lib.frm();
    // The first top-level folder that holds both a document and a folder.
    TMyTreeNode *folder = nullptr, *doc = nullptr, *sub = nullptr;
    for (int i = 0; i < lib.root()->Count() && !(doc && sub); ++i) {
        folder = lib.root()->Item(i);
        doc = firstDocument(folder);
        sub = firstFolder(folder);
    }
    if (!doc || !sub || folder->ID != 0) {
        std::fprintf(stderr, "the bench library has no folder with a document and a folder\n");
        std::exit(1);
    }
    const auto* docOb = dynamic_cast<const TCodeOb*>(doc->CodeOb);
    QFile file(frm.DocumentPath(doc->Text(), doc->ID, docOb->NodeStyle));
    if (!file.open(QIODevice::WriteOnly)) {
        std::fprintf(stderr, "cannot write the document file\n");
        std::exit(1);
    }
    file.close();
    const QString names[2] = {doc->Text(), doc->Text() + QStringLiteral("改")};

    EditFigures sum;
    for (int r = 0; r < repetitions; ++r) {
        prompts.clear();
        // Add a folder into the folder, rename a document in it, insert a folder before a
        // folder in it, then delete both new folders.
        folder->SetSelected(true);
        prompts.answerInput(QStringLiteral("新文件夹"));
        sum.add += timed([&] { frm.N_AddNodeClick(); });
        TMyTreeNode* added = frm.MTV->Selected();

        doc->SetSelected(true);
        prompts.answerInput(names[(r + 1) % 2]);
        sum.rename += timed([&] { frm.N_EditNameClick(); });

        sub->SetSelected(true);
        prompts.answerInput(QStringLiteral("插入的文件夹"));
        sum.insert += timed([&] { frm.N_InsertNodeClick(); });
        TMyTreeNode* inserted = frm.MTV->Selected();

        added->SetSelected(true);
        prompts.answerMessage(MbYes);
        sum.remove += timed([&] { frm.N_DleNodeClick(); });
        inserted->SetSelected(true);
        prompts.answerMessage(MbYes);
        sum.remove += timed([&] { frm.N_DleNodeClick(); });
    }
    if (!prompts.problems().isEmpty()) {
        std::fprintf(stderr, "unexpected prompts: %s\n", qPrintable(prompts.problems().join(u'|')));
        std::exit(1);
    }
    return {sum.add / repetitions, sum.insert / repetitions, sum.rename / repetitions,
            sum.remove / (2.0 * repetitions), 1 + lib.root()->Count()};
}

void print(const char* label, const EditFigures& f) {
    std::printf("%-6s add %7.1f us  insert %7.1f us  rename %7.1f us  delete %7.1f us  "
                "(%d rows shown)\n",
                label, f.add * 1e6, f.insert * 1e6, f.rename * 1e6, f.remove * 1e6, f.shownRows);
}

} // namespace

int main(int argc, char* argv[]) {
    BenchApplication application(argc, argv);
    ScriptedPrompter prompts;
    setPrompter(&prompts);

    const EditFigures small = timeEdits(1000, 400, prompts);
    const EditFigures large = timeEdits(100000, 400, prompts);
    const EditFigures huge = timeEdits(1000000, 400, prompts);
    print("1k", small);
    print("100k", large);
    print("1m", huge);

    // Move up and down on the large library against BuildTree alone.
    double build = 0, move = 0;
    const int rounds = 5;
    {
        Library lib(100000);
        TTxtFrm& frm = lib.frm();
        const QString name = frm.LibraryName();
        for (int r = 0; r < rounds; ++r)
            build += timed([&] { frm.BuildTree(frm.MTV, app().CurCodeList.get(), name); });
        for (int r = 0; r < rounds; ++r) {
            lib.root()->Item(1)->SetSelected(true);
            move += timed([&] { frm.N_MoveUpClick(); });
            lib.root()->Item(0)->SetSelected(true);
            move += timed([&] { frm.N_MoveDownClick(); });
        }
        build /= rounds;
        move /= 2.0 * rounds;
    }
    std::printf("100k   BuildTree %.1f ms  move up/down %.1f ms\n", build * 1e3, move * 1e3);
    std::printf("edit-100k/edit-1k = %.2f\n", large.total() / small.total());
    std::printf("move/buildtree = %.2f\n", move / build);
    std::printf("edit-1m/edit-1k = %.2f\n", huge.total() / small.total());
    setPrompter(nullptr);
    return 0;
}
