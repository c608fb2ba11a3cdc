// The index's terms of a text, the phrase check, and the passage shown with a result.
#include "SearchTerms.h"

#include <QtTest>

using namespace SearchTerms;

class TstSearchTerms : public QObject {
    Q_OBJECT

private slots:
    // Chinese by characters with how often each occurs, words without case at their positions;
    // positions count Chinese characters too, not signs.
    void termsOfText() {
        TextTerms terms;
        TermsOf(u"人民，人民共 Quarterly REPORT, growth人Rate 𠀀𠀁"_qs, terms);
        QStringList got;
        for (const auto& [term, count] : terms.characters)
            got << u"%1:%2"_qs.arg(QString::fromStdString(term)).arg(count);
        for (const auto& [word, position] : terms.words)
            got << u"%1@%2"_qs.arg(QString::fromStdString(word)).arg(position);
        got.sort();
        QStringList expected{u"人:3"_qs,     u"民:2"_qs,     u"共:1"_qs,
                             u"𠀀:1"_qs,     u"𠀁:1"_qs,     u"quarterly@6"_qs,
                             u"report@7"_qs, u"growth@8"_qs, u"rate@10"_qs};
        expected.sort();
        QCOMPARE(got, expected);
    }

    // A very long word is indexed, and asked for, by its beginning.
    void longWordIsCut() {
        TextTerms terms;
        TermsOf(QString(100, u'x'), terms);
        QCOMPARE(terms.words.size(), size_t(1));
        QCOMPARE(terms.words.front().first, std::string(64, 'x'));
        const Query q = ParseQuery(QString(100, u'X'));
        QCOMPARE(q.clauses.size(), size_t(1));
        QCOMPARE(q.clauses[0].terms, std::vector<std::string>{std::string(64, 'x')});
        QVERIFY(q.needsCheck());
    }

    // Each clause: the terms it asks for, the words that must follow each other, and what is
    // looked for in the candidates' text (a run of Chinese as it is, or a phrase).
    void queries_data() {
        QTest::addColumn<QString>("query");
        QTest::addColumn<QStringList>("terms"); // of each clause, joined by |
        QTest::addColumn<QStringList>("words");
        QTest::addColumn<QStringList>("checks");
        const QStringList none{QString()};
        QTest::newRow("one character") << u"京"_qs << QStringList{u"京"_qs} << none << none;
        QTest::newRow("two characters: each, then the run")
            << u"人民"_qs << QStringList{u"人|民"_qs} << none << QStringList{u"人民"_qs};
        QTest::newRow("a character twice")
            << u"人人"_qs << QStringList{u"人"_qs} << none << QStringList{u"人人"_qs};
        QTest::newRow("four characters") << u"人民共和"_qs << QStringList{u"人|民|共|和"_qs} << none
                                         << QStringList{u"人民共和"_qs};
        QTest::newRow("words without case, each needed")
            << u"Report  GROWTH"_qs << QStringList{u"report"_qs, u"growth"_qs}
            << QStringList{{}, {}} << QStringList{{}, {}};
        QTest::newRow("two words in quotes: a phrase")
            << u"\"Quarterly Report\""_qs << none << QStringList{u"quarterly report"_qs} << none;
        QTest::newRow("three words in quotes")
            << u"\"the annual report\""_qs << none << QStringList{u"the annual report"_qs} << none;
        QTest::newRow("a word with a hyphen is a phrase")
            << u"e-mail"_qs << none << QStringList{u"e mail"_qs} << none;
        QTest::newRow("Chinese and a word together: checked as a phrase")
            << u"京A"_qs << QStringList{u"京|a"_qs} << none << QStringList{u"京 a"_qs};
        QTest::newRow("a wide space parts words")
            << u"北京\u3000上海"_qs << QStringList{u"北|京"_qs, u"上|海"_qs} << QStringList{{}, {}}
            << QStringList{u"北京"_qs, u"上海"_qs};
        QTest::newRow("only signs")
            << u"， - \"\""_qs << QStringList{} << QStringList{} << QStringList{};
    }
    void queries() {
        QFETCH(QString, query);
        QFETCH(QStringList, terms);
        QFETCH(QStringList, words);
        QFETCH(QStringList, checks);
        const Query q = ParseQuery(query);
        QStringList gotTerms, gotWords, gotChecks;
        for (const Clause& c : q.clauses) {
            QStringList t, w;
            for (const std::string& term : c.terms)
                t << QString::fromStdString(term);
            for (const std::string& word : c.words)
                w << QString::fromStdString(word);
            gotTerms << t.join(u'|');
            gotWords << w.join(u' ');
            QVERIFY(c.run.empty() || c.phrase.isEmpty());
            gotChecks << (c.run.empty() ? c.phrase : QString::fromStdString(c.run));
        }
        QCOMPARE(gotTerms, terms);
        QCOMPARE(gotWords, words);
        QCOMPARE(gotChecks, checks);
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
        // Nothing to mark: the text's beginning.
        QCOMPARE(Passage(u"短文本"_qs, {u"火箭"_qs}), u"短文本"_qs);
    }
};

QTEST_GUILESS_MAIN(TstSearchTerms)
#include "tst_SearchTerms.moc"
