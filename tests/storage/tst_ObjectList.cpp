// Records, lists, the class registry and the library's ID counter.
#include "DataStruc.h"

#include <QTest>

namespace {

int g_alive = 0;

// A record that counts its instances, to see that release is deep.
class TCounted : public TCodeOb {
public:
    TCounted() { ++g_alive; }
    ~TCounted() override { --g_alive; }
    // Gives TCounted its own ClassInfo with TCodeOb as base and a TCounted factory; once it is
    // registered in initTestCase, copySelfIsDeep checks by dynamic_cast that a copy comes out as a
    // TCounted.
    static const ClassInfo& staticClass() {
        static const ClassInfo info("TCounted", &TCodeOb::staticClass(), &createRecord<TCounted>,
                                    {});
        return info;
    }
    const ClassInfo& classInfo() const override { return staticClass(); }
};

// Builds a tree of TCounted records; depth 0 gives a leaf with no ChildList, and each level below
// adds `children` records named by appending the index. Example: folder("f", 2, 3) holds 1 + 2 + 4
// + 8 = 15 records, and child 1's child 0 is "f10".
std::unique_ptr<TCodeOb> folder(QByteArray name, int children, int depth) {
    auto f = std::make_unique<TCounted>();
    f->Mc = name;
    if (depth > 0) {
        f->ChildList = std::make_unique<tcxlist>();
        for (int i = 0; i < children; ++i)
            f->ChildList->AddOb(folder(name + QByteArray::number(i), children, depth - 1));
    }
    return f;
}

} // namespace

class tst_ObjectList : public QObject {
    Q_OBJECT
private slots:
    void initTestCase() {
        RegisterDataClasses();
        RegisterRecordClass(TCounted::staticClass());
    }

    void registryIgnoresLetterCase() {
        QCOMPARE(&LookUpClass("tcodeob"), &TCodeOb::staticClass());
        QCOMPARE(&LookUpClass("TCODEOB"), &TCodeOb::staticClass());
        QCOMPARE(&LookUpClass("TCxOb"), &TCxOb::staticClass()); // registered as a base
        QVERIFY_THROWS_EXCEPTION(UnknownClassError, LookUpClass("TNever"));
    }

    void declarationOrderIsStorageOrder() {
        QStringList names;
        for (const PropInfo& p : TCodeOb::staticClass().props)
            names << QString::fromLatin1(p.name.toByteArray());
        QCOMPARE(names.join(u','), u"Mc,ID,NodeID,NodeStyle,ChildList,Text,IsExpand"_qs);
    }

    void copySelfIsDeep() {
        auto source = folder("f", 2, 3);
        source->ID = 7;
        source->NodeID = 8;
        source->Text = "t";
        source->IsExpand = true;
        source->NodeStyle = TDocType::DtXls;
        const int before = g_alive;
        std::unique_ptr<TCxOb> copy = source->CopySelf();
        // The count doubles only if every record of the tree, leaves included, was copied as a
        // TCounted.
        QCOMPARE(g_alive, before * 2);
        auto* c = dynamic_cast<TCounted*>(copy.get());
        QVERIFY(c);
        QCOMPARE(c->ID, 7);
        QCOMPARE(c->NodeID, 8);
        QCOMPARE(c->Text, QByteArray("t"));
        QCOMPARE(c->IsExpand, true);
        QCOMPARE(c->NodeStyle, TDocType::DtXls);
        const auto* grandChild =
            TCodeList::GetObject(TCodeList::GetObject(c->GetChildList(), 1)->GetChildList(), 0);
        QCOMPARE(grandChild->Mc, QByteArray("f10"));
        // A leaf had no list; its copy has an empty one.
        const auto* leaf = TCodeList::GetObject(grandChild->GetChildList(), 0);
        QVERIFY(leaf->ChildList);
        QCOMPARE(leaf->ChildList->Count(), 0);
        // The copy owns a list of its own rather than sharing the source's.
        QVERIFY(c->ChildList.get() != source->ChildList.get());
    }

    void releaseIsDeep() {
        const int before = g_alive;
        {
            TCodeList list;
            list.AttOb = std::make_unique<TCounted>();
            for (int i = 0; i < 3; ++i)
                list.AddOb(folder("x", 2, 2));
            // Each folder("x", 2, 2) holds 1 + 2 + 4 = 7 records; with AttOb that is 1 + 3 * 7 =
            // 22 above the start.
            QCOMPARE(g_alive, before + 1 + 3 * 7);
            // Deleting one top entry frees its whole subtree: 7 records fewer.
            list.DeleteOb(0);
            QCOMPARE(g_alive, before + 1 + 2 * 7);
        }
        // Leaving the scope frees the two remaining folders and AttOb as well.
        QCOMPARE(g_alive, before);
    }

    void insertAndDelete() {
        tcxlist list;
        list.AddOb(folder("a", 0, 0));
        list.InsertOb(list.Count(), folder("c", 0, 0)); // Count appends
        list.InsertOb(1, folder("b", 0, 0));
        QCOMPARE(list.at(0)->Mc + list.at(1)->Mc + list.at(2)->Mc, QByteArray("abc"));
        // Index 5 lies past Count 3 and throws, while Count itself is accepted as an append.
        QVERIFY_THROWS_EXCEPTION(std::out_of_range, list.InsertOb(5, folder("z", 0, 0)));
        tcxlist one;
        one.AddOb(folder("only", 2, 1));
        one.DeleteOb(0);
        QCOMPARE(one.Count(), 0);
    }

    void typedAccessors() {
        TCodeList list;
        QVERIFY(!list.GetAttOb());
        // A list without AttOb makes one on GetMaxId and reports 1; IncMaxId on a fresh list gives
        // 2.
        QCOMPARE(list.GetMaxId(), 1);
        QVERIFY(list.GetAttOb());
        QCOMPARE(list.GetAttOb()->ID, 1);
        TCodeList fresh;
        QCOMPARE(fresh.IncMaxId(), 2);
        list.AddOb(std::make_unique<TCodeOb>());
        QVERIFY(list.GetObject(0));
        // GetObject answers null for indices out of range and for a null list instead of throwing
        // as InsertOb does.
        QVERIFY(!list.GetObject(-1));
        QVERIFY(!list.GetObject(1));
        QVERIFY(!TCodeList::GetObject(nullptr, 0));
        QVERIFY(!TCodeOb::GetChildList(nullptr));
        // The ledger list gives null for a missing AttOb and for an index in an empty list.
        TGcList ledger;
        QVERIFY(!ledger.GetAttOb());
        QVERIFY(!ledger.GetObject(0));
    }
};

QTEST_GUILESS_MAIN(tst_ObjectList)
#include "tst_ObjectList.moc"
