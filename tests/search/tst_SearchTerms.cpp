// The index's terms of a text, the phrase check, and the passage shown with a result.
#include "SearchTerms.h"

#include <QtTest>

using namespace SearchTerms;

class TstSearchTerms : public QObject {
    Q_OBJECT

private slots:
    // Each character and word with its count, and each two characters in a row and two
    // neighbouring words: punctuation does not part two words, a Chinese character does; a
    // sign parts two characters.
    void termsOfText() {
        TermCounts counts;
        TermsOf(u"人民，人民共 Quarterly REPORT, growth人Rate 𠀀𠀁"_qs, counts);
        QStringList got;
        for (const auto& [term, count] : counts)
            got << u"%1:%2"_qs.arg(QString::fromStdString(term)).arg(count);
        got.sort();
        QStringList expected{u"人:3"_qs,
                             u"民:2"_qs,
                             u"共:1"_qs,
                             u"quarterly:1"_qs,
                             u"report:1"_qs,
                             u"growth:1"_qs,
                             u"rate:1"_qs,
                             u"𠀀:1"_qs,
                             u"𠀁:1"_qs,
                             u"人民:2"_qs,
                             u"民共:1"_qs,
                             u"quarterly report:1"_qs,
                             u"report growth:1"_qs,
                             u"𠀀𠀁:1"_qs};
        expected.sort();
        QCOMPARE(got, expected);
        // The places of the pairs of characters in the row of tokens; a pair parted by a sign
        // has none.
        QCOMPARE(counts.places.size(), size_t(3));
        QCOMPARE(counts.places.at("人民"), (std::vector<uint32_t>{0, 2}));
        QCOMPARE(counts.places.at("民共"), std::vector<uint32_t>{3});
        QCOMPARE(counts.places.at("𠀀𠀁"), std::vector<uint32_t>{10});
    }

    // A text's terms stop once there are enough of them.
    void termsAreLimited() {
        QString text;
        for (int i = 0; i < 3 * int(kTermCheck); ++i)
            text += u"w"_qs + QString::number(i, 36) + u' ';
        TermCounts counts;
        TermsOf(text, counts, 1000);
        QVERIFY(counts.size() >= 1000 && counts.size() <= 1000 + 2 * kTermCheck);
        QCOMPARE(counts.at("w0 w1"), 1u);
    }

    // Full-width letters and digits (typed with an input method left in full-width mode) are
    // the terms of their ASCII forms, in a text and in a query, and a passage marks them.
    void fullWidthIsFolded() {
        TermCounts wide, narrow;
        TermsOf(u"Ｐｅｌｉｃａｎ　Ｂａｙ，２０２４"_qs, wide);
        TermsOf(u"pelican bay 2024"_qs, narrow);
        QVERIFY(wide == narrow);
        QCOMPARE(ParseQuery(u"ＰＥＬＩＣＡＮ"_qs).clauses[0].terms,
                 std::vector<std::string>{"pelican"});
        QVERIFY(Holds(Normalized(u"Ｐｅｌｉｃａｎ　Ｂａｙ"_qs), Normalized(u"pelican bay"_qs)));
        QCOMPARE(Passage(u"the Pelican flies"_qs, ParseQuery(u"ｐｅｌｉｃａｎ"_qs).marks),
                 u"the <b>Pelican</b> flies"_qs);
        QCOMPARE(Passage(u"the Ｐｅｌｉｃａｎ flies"_qs, ParseQuery(u"pelican"_qs).marks),
                 u"the <b>Ｐｅｌｉｃａｎ</b> flies"_qs);
    }

    // A very long word is indexed, and asked for, by its beginning.
    void longWordIsCut() {
        TermCounts counts;
        TermsOf(QString(100, u'x'), counts);
        QCOMPARE(counts.size(), size_t(1));
        QCOMPARE(counts.begin()->first, std::string(64, 'x'));
        const Query q = ParseQuery(QString(100, u'X'));
        QCOMPARE(q.clauses.size(), size_t(1));
        QCOMPARE(q.clauses[0].terms, std::vector<std::string>{std::string(64, 'x')});
        QVERIFY(q.needsCheck());
    }

    // Each clause: the terms it asks for, and what is looked for in the candidates' text (a
    // run of Chinese as it is, or a phrase), or the pairs a run is asked for at places one
    // after the other ("placed:", repeats kept), which the index answers alone.
    void queries_data() {
        QTest::addColumn<QString>("query");
        QTest::addColumn<QStringList>("terms"); // of each clause, joined by |
        QTest::addColumn<QStringList>("checks");
        const QStringList none{QString()};
        QTest::newRow("one character") << u"京"_qs << QStringList{u"京"_qs} << none;
        QTest::newRow("two characters: their pair")
            << u"人民"_qs << QStringList{u"人民"_qs} << none;
        QTest::newRow("a character three times: one pair, twice in a row")
            << u"人人人"_qs << QStringList{u"人人"_qs} << QStringList{u"placed:人人|人人"_qs};
        QTest::newRow("four characters: the pairs in a row")
            << u"人民共和"_qs << QStringList{u"人民|民共|共和"_qs}
            << QStringList{u"placed:人民|民共|共和"_qs};
        QTest::newRow("words without case, each needed")
            << u"Report  GROWTH"_qs << QStringList{u"report"_qs, u"growth"_qs}
            << QStringList{{}, {}};
        QTest::newRow("two words in quotes: one term")
            << u"\"Quarterly Report\""_qs << QStringList{u"quarterly report"_qs} << none;
        QTest::newRow("three words in quotes: pairs, then checked")
            << u"\"the annual report\""_qs << QStringList{u"the annual|annual report"_qs}
            << QStringList{u"the annual report"_qs};
        QTest::newRow("a word with a hyphen is a phrase")
            << u"e-mail"_qs << QStringList{u"e mail"_qs} << none;
        QTest::newRow("Chinese and a word together: each, then checked")
            << u"京A"_qs << QStringList{u"京|a"_qs} << QStringList{u"京 a"_qs};
        QTest::newRow("a run, a word, a character")
            << u"人民共和report京"_qs << QStringList{u"人民|民共|共和|report|京"_qs}
            << QStringList{u"人民共和 report 京"_qs};
        QTest::newRow("characters parted by a sign: pairs, then checked")
            << u"\"中华 人民\""_qs << QStringList{u"中华|人民"_qs} << QStringList{u"中华 人民"_qs};
        QTest::newRow("a wide space parts words")
            << u"北京\u3000上海"_qs << QStringList{u"北京"_qs, u"上海"_qs} << QStringList{{}, {}};
        QTest::newRow("only signs") << u"， - \"\""_qs << QStringList{} << QStringList{};
        QTest::newRow("unclosed quote runs to the end")
            << u"a \"b c"_qs << QStringList{u"a"_qs, u"b c"_qs} << QStringList{{}, {}};
        QTest::newRow("a part asked for again is asked for once")
            << u"人民 人民 Report report"_qs << QStringList{u"人民"_qs, u"report"_qs}
            << QStringList{{}, {}};
        // A query of more terms than the index is asked for: the rest is checked.
        QString many;
        QStringList manyTerms, manyChecks;
        for (int i = 0; i < int(kMaxQueryTerms) + 2; ++i) {
            many += u"w%1 "_qs.arg(i);
            const bool asked = i < int(kMaxQueryTerms);
            manyTerms << (asked ? u"w%1"_qs.arg(i) : QString());
            manyChecks << (asked ? QString() : u"w%1"_qs.arg(i));
        }
        QTest::newRow("many words") << many << manyTerms << manyChecks;
        QStringList pairs;
        QString run;
        for (int i = 0; i < int(kMaxQueryTerms) + 5; ++i) {
            const QString two = QString(QChar(0x4E00 + i)) + QChar(0x4E01 + i);
            run += two.left(1);
            if (i < int(kMaxQueryTerms) - 1)
                pairs << two;
        }
        QTest::newRow("long run: its first pairs, then the run in the text")
            << u"甲 "_qs + run << QStringList{u"甲"_qs, pairs.join(u'|')}
            << QStringList{QString(), run};
    }
    void queries() {
        QFETCH(QString, query);
        QFETCH(QStringList, terms);
        QFETCH(QStringList, checks);
        const Query q = ParseQuery(query);
        QStringList gotTerms, gotChecks;
        for (const Clause& c : q.clauses) {
            QStringList t;
            for (const std::string& term : c.terms)
                t << QString::fromStdString(term);
            gotTerms << t.join(u'|');
            QVERIFY(c.run.empty() || c.check.isEmpty());
            QStringList placed;
            for (const std::string& pair : c.pairs)
                placed << QString::fromStdString(pair);
            gotChecks << (c.run.empty()      ? c.check
                          : placed.isEmpty() ? QString::fromStdString(c.run)
                                             : u"placed:"_qs + placed.join(u'|'));
        }
        QCOMPARE(gotTerms, terms);
        QCOMPARE(gotChecks, checks);
        QVERIFY(q.marks.size() <= kMaxMarks);
    }

    // What a reader steps through: a quoted phrase whole, other words and runs each.
    void hits_data() {
        QTest::addColumn<QString>("query");
        QTest::addColumn<QStringList>("hits");
        QTest::newRow("phrase") << u"\"long document\""_qs << QStringList{u"long document"_qs};
        QTest::newRow("words") << u"long document"_qs << QStringList{u"long"_qs, u"document"_qs};
        QTest::newRow("phrase and a word of it")
            << u"\"long document\" Long"_qs << QStringList{u"long document"_qs, u"Long"_qs};
        QTest::newRow("one word in quotes") << u"\"long\""_qs << QStringList{u"long"_qs};
        QTest::newRow("run and phrase")
            << u"人民 \"公园 report\""_qs << QStringList{u"人民"_qs, u"公园 report"_qs};
    }
    void hits() {
        QFETCH(QString, query);
        QFETCH(QStringList, hits);
        QCOMPARE(ParseQuery(query).hits, hits);
    }

    // A phrase's places in the text itself: across a line end and a change of case, whole
    // words only, at most as many as asked.
    void phrasePlaces() {
        const QString text = u"A long\n document; a longer document, the Long Document."_qs;
        auto places = [&](size_t max) {
            QStringList found;
            for (const auto& [at, size] : PhrasePlaces(text, u"long document"_qs, max))
                found << text.mid(at, size);
            return found;
        };
        QCOMPARE(places(10), QStringList({u"long\n document"_qs, u"Long Document"_qs}));
        QCOMPARE(places(1), QStringList{u"long\n document"_qs});
        QVERIFY(IsPhrase(u"long document"_qs));
        QVERIFY(!IsPhrase(u"long"_qs));
    }

    void phraseCheck_data() {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("phrase");
        QTest::addColumn<bool>("holds");
        QTest::newRow("run in the text") << u"中华人民共和国"_qs << u"人民共和"_qs << true;
        QTest::newRow("run parted by a comma") << u"人民，共和"_qs << u"人民共和"_qs << false;
        QTest::newRow("words across punctuation and case")
            << u"The Annual, report."_qs << u"the annual report"_qs << true;
        QTest::newRow("only part of a word")
            << u"annual reporting"_qs << u"annual report"_qs << false;
        QTest::newRow("word then Chinese") << u"京A12345"_qs << u"京 a12345"_qs << true;
        QTest::newRow("later occurrence whole")
            << u"xannual report, annual report"_qs << u"annual report"_qs << true;
    }
    void phraseCheck() {
        QFETCH(QString, text);
        QFETCH(QString, phrase);
        QFETCH(bool, holds);
        QCOMPARE(Holds(Normalized(text), Normalized(phrase)), holds);
    }

    void headEnd_data() {
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("maxBytes");
        QTest::addColumn<QString>("head");
        QTest::newRow("whole text fits") << u"ab 人民"_qs << 9 << u"ab 人民"_qs;
        QTest::newRow("not inside a word") << u"ab report"_qs << 6 << u"ab "_qs;
        QTest::newRow("between two words") << u"ab cd"_qs << 3 << u"ab "_qs;
        QTest::newRow("not inside a character") << u"人民"_qs << 4 << u"人"_qs;
        QTest::newRow("between Chinese characters") << u"a人民"_qs << 4 << u"a人"_qs;
        QTest::newRow("word longer than the head") << u"reporting"_qs << 4 << QString();
    }
    void headEnd() {
        QFETCH(QString, text);
        QFETCH(int, maxBytes);
        QFETCH(QString, head);
        QCOMPARE(text.left(HeadEnd(text, size_t(maxBytes))), head);
    }

    // Two characters are marked together, never one alone; words whole and without case;
    // the passage is where most of the marks are, escaped as HTML.
    void passageMarks() {
        const QString text = u"人们在公园里。"_qs + QString(300, u'。') +
                             u"<人民> 公园 a Report, not reporting 人民。"_qs + QString(300, u'。');
        const QString passage = Passage(text, ParseQuery(u"人民 公园 report"_qs).marks);
        QVERIFY2(
            passage.contains(u"&lt;<b>人民</b>&gt; <b>公园</b> a <b>Report</b>, not reporting"),
            qPrintable(passage));
        QVERIFY2(!passage.contains(u"<b>人</b>") && !passage.contains(u"<b>民</b>"),
                 qPrintable(passage));
        QVERIFY(passage.startsWith(u"…") && passage.endsWith(u"…"));
        // One word: each place the passage shows is marked; the passage starts and ends at
        // the edge of a word.
        const QString words =
            u"an extraordinarily long introduction report and another report, then reporting"_qs;
        QCOMPARE(Passage(words, ParseQuery(u"Report"_qs).marks, 62),
                 u"…extraordinarily long introduction <b>report</b> and another <b>report</b>, "
                 u"then…"_qs);
        // Nothing to mark: the text's beginning.
        QCOMPARE(Passage(u"短文本"_qs, {u"火箭"_qs}), u"短文本"_qs);
    }

    // A phrase's passage shows the phrase, marked whole, where it stands, not its words
    // where they stand apart; across a sign between its words too.
    void passageOfPhrase_data() {
        QTest::addColumn<QString>("query");
        QTest::addColumn<QString>("shows");
        QTest::newRow("words") << u"\"quarterly report\""_qs
                               << u"the <b>Quarterly  Report</b> of"_qs;
        QTest::newRow("Chinese runs") << u"\"人民 公园\""_qs << u"是<b>人民，公园</b>的"_qs;
        QTest::newRow("Chinese and a word") << u"\"公园 report\""_qs << u"<b>公园 report</b>"_qs;
    }
    void passageOfPhrase() {
        QFETCH(QString, query);
        QFETCH(QString, shows);
        const QString filler = QString(400, u'。');
        const QString text = u"quarterly 人民 and report 公园 report-ish"_qs + filler +
                             u"the Quarterly  Report of 2024 是人民，公园的 公园 report"_qs +
                             filler;
        const QString passage = Passage(text, ParseQuery(query).marks);
        QVERIFY2(passage.contains(shows), qPrintable(passage));
    }

    // Marks far apart in the text: a short piece around each, joined by "…", every
    // occurrence in them marked; marks near each other: one passage.
    void passageOfFarMarks() {
        const QString filler = QString(3000, u'。');
        const QString text = u"开头 火箭 发射"_qs + filler + u"a budget line, budget"_qs + filler;
        const QString passage = Passage(text, ParseQuery(u"火箭 budget"_qs).marks);
        const QStringList pieces = passage.split(u'…', Qt::SkipEmptyParts);
        QCOMPARE(pieces.size(), 2);
        QVERIFY2(pieces[0].contains(u"<b>火箭</b>") && pieces[0].size() <= 100,
                 qPrintable(passage));
        QVERIFY2(pieces[1].contains(u"a <b>budget</b> line, <b>budget</b>") &&
                     pieces[1].size() <= 100,
                 qPrintable(passage));
        QVERIFY(passage.startsWith(u"开头") && passage.endsWith(u"…"));
        int shown = 0;
        Passage(text, ParseQuery(u"火箭 budget"_qs).marks, 160, &shown);
        QCOMPARE(shown, 2);
        const QString near = Passage(text, ParseQuery(u"火箭 发射"_qs).marks);
        QVERIFY2(near.contains(u"<b>火箭</b> <b>发射</b>") && near.count(u'…') == 1,
                 qPrintable(near));
    }
};

QTEST_GUILESS_MAIN(TstSearchTerms)
#include "tst_SearchTerms.moc"
