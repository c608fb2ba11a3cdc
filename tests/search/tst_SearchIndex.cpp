// The library's index: the table of queries over the kept documents, and the index kept in
// step with the files (new, renamed, removed, edited, unreadable until changed, stopped).
// <xapian.h> comes before every Qt header: Qt's keyword macros clash with its names.
#include <xapian.h>

#include "IndexWriter.h"
#include "SearchIndex.h"
#include "SearchIndexParts.h"
#include "SearchTestData.h"
#include "TextExtractor.h"

#include <QSet>
#include <QTemporaryDir>
#include <QtTest>
#include <cstdio>
#include <filesystem>

#include <set>

namespace {

std::vector<IndexedFile> keptFiles() {
    std::vector<IndexedFile> files;
    qint32 id = 1;
    for (const QString& f : keptDocuments())
        files.push_back(IndexedFile{id++, f});
    return files;
}

QStringList found(const SearchIndex& index, const QString& query) {
    QStringList names;
    for (const SearchHit& hit : index.search(query, 100))
        names << hit.fileName;
    names.sort();
    return names;
}

void writeText(const QString& path, const QByteArray& text) {
    QFile f(path);
    QVERIFY(f.open(QIODevice::WriteOnly));
    f.write(text);
}

// An index of the texts (each named "<name>_<id>.txt" in order) in folder.
std::unique_ptr<SearchIndex> indexOf(const QDir& folder, const QList<QByteArray>& texts,
                                     QStringList* names = nullptr) {
    std::vector<IndexedFile> files;
    for (const QByteArray& text : texts) {
        const qint32 id = qint32(files.size()) + 1;
        files.push_back(IndexedFile{id, u"d_%1.txt"_qs.arg(id)});
        writeText(folder.filePath(files.back().fileName), text);
        if (names)
            *names << files.back().fileName;
    }
    auto index = SearchIndex::openForWriting(folder.filePath(u"lib.index"_qs));
    TextExtractor extractor(QStringLiteral(JUANXIA_EXTRACT));
    if (!index || index->refresh(folder.path(), files, extractor).extracted != int(texts.size()))
        return nullptr;
    return index;
}

} // namespace

class TstSearchIndex : public QObject {
    Q_OBJECT
    QTemporaryDir tmp_;
    std::unique_ptr<SearchIndex> kept_;
    QTemporaryDir badDir_;
    std::unique_ptr<SearchIndex> bad_;

    // The text of document i of the bad queries' index: common words and characters, a word
    // of its own, and a word of 70 letters.
    static QByteArray documentText(int i) {
        return "人民共和 的的 report 第" + QByteArray::number(i) + "号 growth" +
               QByteArray::number(i) + " " + QByteArray(70, 'x') + " 人民，共和。";
    }

private slots:
    void initTestCase() {
        kept_ = SearchIndex::openForWriting(tmp_.filePath(u"kept.index"_qs));
        QVERIFY(kept_);
        TextExtractor extractor(QStringLiteral(JUANXIA_EXTRACT));
        const auto result =
            kept_->refresh(QStringLiteral(JUANXIA_TEST_DATA), keptFiles(), extractor);
        QVERIFY2(result.error.isEmpty(), qPrintable(result.error));
        QCOMPARE(result.extracted, int(keptDocuments().size()));
        QCOMPARE(result.unreadable, 0);
        QVERIFY(kept_->complete());
    }

    void queries_data() {
        QTest::addColumn<QString>("query");
        QTest::addColumn<QStringList>("expected");
        QTest::newRow("one character")
            << u"京"_qs << QStringList{u"sample.docx"_qs, u"sample.xlsx"_qs};
        QTest::newRow("one character, one file") << u"湖"_qs << QStringList{u"sample-gbk.txt"_qs};
        QTest::newRow("two characters")
            << u"人民"_qs << QStringList{u"sample.docx"_qs, u"sample.odt"_qs};
        QTest::newRow("two characters, old kinds") << u"利润"_qs << QStringList{u"sample.xls"_qs};
        QTest::newRow("four-character phrase") << u"人民共和"_qs << QStringList{u"sample.docx"_qs};
        QTest::newRow("word in another case")
            << u"QUARTERLY"_qs << QStringList{u"sample.docx"_qs, u"sample.odt"_qs};
        QTest::newRow("one word") << u"report"_qs
                                  << QStringList{u"sample.docx"_qs, u"sample.pdf"_qs,
                                                 u"sample.xlsx"_qs};
        QTest::newRow("two words, both needed")
            << u"report growth"_qs << QStringList{u"sample.docx"_qs};
        QTest::newRow("phrase in quotes")
            << u"\"quarterly report\""_qs << QStringList{u"sample.docx"_qs};
        QTest::newRow("Chinese and Western")
            << u"北京 weather"_qs << QStringList{u"sample.xlsx"_qs};
        QTest::newRow("slide and its notes, old presentations")
            << u"灯会 tickets"_qs << QStringList{u"sample.dps"_qs, u"sample.ppt"_qs};
        QTest::newRow("in no document") << u"elephant"_qs << QStringList{};
        QTest::newRow("Chinese in no document") << u"火箭"_qs << QStringList{};
        QStringList all;
        for (const QString& f : keptDocuments())
            all << f;
        all.sort();
        QTest::newRow("in every document") << u"样本"_qs << all;
    }
    void queries() {
        QFETCH(QString, query);
        QFETCH(QStringList, expected);
        expected.removeIf([](const QString& f) { return !keptDocuments().contains(f); });
        QCOMPARE(found(*kept_, query), expected);
    }

    // The best match comes first, and its snippet marks the words found.
    void rankingAndSnippet() {
        const auto hits = kept_->search(u"人民 公园"_qs, 10);
        QVERIFY(!hits.empty());
        QCOMPARE(hits.front().fileName, u"sample.odt"_qs);
        QVERIFY2(hits.front().snippet.contains(u"<b>公园</b>"), qPrintable(hits.front().snippet));
        QVERIFY2(!hits.front().snippet.contains(u"<b>公</b>"), qPrintable(hits.front().snippet));
        QString text;
        QVERIFY(kept_->text(hits.front().id, &text));
        QVERIFY(text.contains(u"Quarterly meeting notes"));
    }

    // Passages are made for as many results as asked for, best first; the others' are made
    // when asked for by identifier, the same as a search makes them.
    void passagesOnlyForTheShown() {
        const auto all = kept_->search(u"report"_qs, 100);
        const auto first = kept_->search(u"report"_qs, 100, 1);
        QVERIFY(all.size() >= 2);
        QCOMPARE(first.size(), all.size());
        std::vector<qint32> rest;
        for (size_t i = 0; i < first.size(); ++i) {
            QCOMPARE(first[i].id, all[i].id);
            QCOMPARE(first[i].snippet.isEmpty(), i > 0);
            if (i > 0)
                rest.push_back(first[i].id);
        }
        QVERIFY(first[0].snippet.contains(u"<b>"));
        rest.push_back(9999); // in no index
        const std::vector<QString> made = kept_->passages(u"report"_qs, rest);
        QCOMPARE(made.size(), rest.size());
        for (size_t i = 0; i + 1 < rest.size(); ++i)
            QCOMPARE(made[i], all[i + 1].snippet);
        QCOMPARE(made.back(), QString());
    }

    // A word of two characters ranks the documents that hold the word most often first, not
    // those that hold its characters most often apart. The documents are of one length.
    void twoCharactersRankByTheWord() {
        QTemporaryDir dir;
        auto text = [](int word, int apart) {
            QString t = u"人民。"_qs.repeated(word) + u"人们，民众。"_qs.repeated(apart);
            return (t + u"的"_qs.repeated(200 - t.size())).toUtf8();
        };
        QStringList names;
        const auto index =
            indexOf(QDir(dir.path()),
                    {text(1, 30), text(6, 0), text(1, 20), text(2, 5), text(4, 1)}, &names);
        QVERIFY(index);
        QStringList ranked;
        for (const SearchHit& hit : index->search(u"人民"_qs, 10))
            ranked << hit.fileName;
        QCOMPARE(ranked.mid(0, 3), (QStringList{names[1], names[4], names[3]}));
        QCOMPARE(ranked.size(), 5);
        // A phrase ranks by the phrase: the document that holds it twice first.
        ranked.clear();
        for (const SearchHit& hit : index->search(u"民。人民"_qs, 10))
            ranked << hit.fileName;
        QCOMPARE(ranked.mid(0, 2), (QStringList{names[1], names[4]}));
    }

    // Queries a user should not make still answer at once: the index is asked for a bounded
    // number of terms, and no query reads more than a bounded number of texts to check them
    // (then it answers with what it found by then).
    void badQueriesAnswerWithinTheBound_data() {
        QTest::addColumn<QString>("query");
        QTest::addColumn<int>("found");
        QTest::addColumn<int>("checked");
        const int all = SearchIndex::kMaxCheckedTexts;
        QTest::newRow("punctuation only") << u"，。！ -- \"\" ?"_qs << 0 << 0;
        QTest::newRow("one very common character") << u"的"_qs << 20 << 0;
        QTest::newRow("a word of two common characters") << u"人民"_qs << 20 << 0;
        QTest::newRow("a word in no document") << u"elephant"_qs << 0 << 0;
        QTest::newRow("unbalanced quotes") << u"人民 \"report"_qs << 20 << 0;
        QTest::newRow("unbalanced quotes round a phrase") << u"\"人民 共和"_qs << 20 << 20;
        QTest::newRow("a document's whole text") << QString::fromUtf8(documentText(7)) << 1 << 1;
        QTest::newRow("thousands of characters in no document")
            << u"人民共和国"_qs.repeated(1000) << 0 << 0;
        QTest::newRow("a word thousands of times") << u"report "_qs.repeated(3000) << 20 << 0;
        QString words;
        for (int i = 0; i < 3000; ++i)
            words += u"w%1 "_qs.arg(i);
        QTest::newRow("thousands of words in no document") << words << 0 << 0;
        // Every document holds the pairs, none the run: the index answers it.
        QTest::newRow("a run of common characters in no document") << u"的的的的"_qs << 0 << 0;
        // Every document holds the word's beginning, none the whole word: as many are checked
        // as the bound allows.
        QTest::newRow("a long word every document nearly holds") << QString(80, u'x') << 0 << all;
    }
    void badQueriesAnswerWithinTheBound() {
        QFETCH(QString, query);
        QFETCH(int, found);
        QFETCH(int, checked);
        if (!bad_) {
            QList<QByteArray> texts;
            for (int i = 0; i < SearchIndex::kMaxCheckedTexts + 20; ++i)
                texts << documentText(i);
            bad_ = indexOf(QDir(badDir_.path()), texts);
            QVERIFY(bad_);
        }
        SearchIndex::SearchCost cost;
        QCOMPARE(int(bad_->search(query, 20, -1, &cost).size()), found);
        QCOMPARE(cost.checked, checked);
        QCOMPARE(cost.cutShort, checked == SearchIndex::kMaxCheckedTexts);
    }

    // Runs of Chinese of three to six characters are answered by the index alone, however
    // many documents hold their pairs apart: every document that holds the run is found, none
    // other, no text is read, and the passage marks the run.
    void runsAnsweredByTheIndex() {
        QTemporaryDir dir;
        const int documents = SearchIndex::kMaxCheckedTexts + 40;
        QList<QByteArray> texts;
        for (int i = 1; i <= documents; ++i)
            texts << QByteArray(i % 2 == 0 ? "西南部。" : "西南，南部。") +
                         (i % 3 == 0 ? "五四运动。" : "五四，四运，运动。") +
                         (i % 5 == 0 ? "哈哈哈哈哈哈。" : "哈哈，哈哈哈哈哈。") +
                         QByteArray("的").repeated(i);
        const auto index = indexOf(QDir(dir.path()), texts);
        QVERIFY(index);
        const struct {
            QString query;
            int every; // the documents that hold it: every so many
        } runs[] = {{u"西南部"_qs, 2},
                    {u"五四运动"_qs, 3},
                    {u"哈哈哈哈哈哈"_qs, 5},
                    {u"西南部 五四运动"_qs, 6}};
        for (const auto& [query, every] : runs) {
            SearchIndex::SearchCost cost;
            const std::vector<SearchHit> hits = index->search(query, 100000, 1, &cost);
            QSet<qint32> ids;
            for (const SearchHit& hit : hits)
                ids.insert(hit.id);
            QSet<qint32> expected;
            for (int i = every; i <= documents; i += every)
                expected.insert(i);
            QVERIFY2(ids == expected, qPrintable(u"%1: %2 found"_qs.arg(query).arg(ids.size())));
            QCOMPARE(cost.checked, 0);
            QVERIFY(!cost.cutShort);
            const QString mark = u"<b>%1</b>"_qs.arg(query.section(u' ', 0, 0));
            QVERIFY2(hits.front().snippet.contains(mark), qPrintable(hits.front().snippet));
        }
    }

    // Of documents that hold a word as often, the shorter ranks first, however short they
    // all are beside the longest; documents of the same text follow their file names.
    void shorterRanksFirst() {
        QTemporaryDir dir;
        const QDir folder(dir.path());
        const QByteArray word = "目标。";
        const std::vector<std::pair<QString, QByteArray>> documents{
            {u"long_1.txt"_qs, word + QByteArray("的").repeated(900)},
            {u"short_2.txt"_qs, word + QByteArray("的").repeated(10)},
            {u"longest_3.txt"_qs, QByteArray("的").repeated(30000)},
            {u"mid_4.txt"_qs, word + QByteArray("的").repeated(300)},
            {u"b_5.txt"_qs, word + QByteArray("的").repeated(100)},
            {u"a_6.txt"_qs, word + QByteArray("的").repeated(100)},
        };
        std::vector<IndexedFile> files;
        for (const auto& [name, text] : documents) {
            files.push_back(IndexedFile{qint32(files.size()) + 1, name});
            writeText(folder.filePath(name), text);
        }
        auto index = SearchIndex::openForWriting(folder.filePath(u"lib.index"_qs));
        TextExtractor extractor(QStringLiteral(JUANXIA_EXTRACT));
        QCOMPARE(index->refresh(folder.path(), files, extractor).extracted, int(files.size()));
        QStringList ranked;
        for (const SearchHit& hit : index->search(u"目标"_qs, 10))
            ranked << hit.fileName;
        QCOMPARE(ranked, (QStringList{u"short_2.txt"_qs, u"a_6.txt"_qs, u"b_5.txt"_qs,
                                      u"mid_4.txt"_qs, u"long_1.txt"_qs}));
    }

    // A phrase of three words or more, Chinese and words in one part, is asked for by its
    // pairs and then checked against the text: a document with every pair, but not in a row,
    // is not found. So is a run of Chinese, by its pairs' places.
    void checkedAgainstText_data() {
        QTest::addColumn<QString>("query");
        QTest::addColumn<QStringList>("expected");
        QTest::newRow("run in a row") << u"人民共和"_qs << QStringList{u"a_1.txt"_qs};
        QTest::newRow("two characters, not neighbours") << u"和人"_qs << QStringList{};
        QTest::newRow("run with a word") << u"人民共和 budget"_qs << QStringList{u"a_1.txt"_qs};
        QTest::newRow("pair of words across a comma")
            << u"\"report growth\""_qs << QStringList{u"a_1.txt"_qs, u"b_2.txt"_qs};
        QTest::newRow("three words in a row")
            << u"\"Annual Report Growth\""_qs << QStringList{u"b_2.txt"_qs};
        QTest::newRow("full-width phrase")
            << u"\"ａｎｎｕａｌ　Ｒｅｐｏｒｔ ｇｒｏｗｔｈ\""_qs << QStringList{u"b_2.txt"_qs};
        QTest::newRow("two words parted by Chinese") << u"\"budget report\""_qs << QStringList{};
        QTest::newRow("a character three times") << u"人人人"_qs << QStringList{u"b_2.txt"_qs};
        QTest::newRow("characters parted by a sign")
            << u"\"人民，民共\""_qs << QStringList{u"b_2.txt"_qs};
        QTest::newRow("characters in a row, not parted")
            << u"\"民共和\""_qs << QStringList{u"a_1.txt"_qs};
        QTest::newRow("a character, then a word") << u"民budget"_qs << QStringList{};
        QTest::newRow("a word, then characters") << u"budget人民"_qs << QStringList{u"a_1.txt"_qs};
    }
    void checkedAgainstText() {
        QFETCH(QString, query);
        QFETCH(QStringList, expected);
        QTemporaryDir dir;
        const QDir folder(dir.path());
        writeText(folder.filePath(u"a_1.txt"_qs), "人民共和 budget人民 report, growth");
        writeText(folder.filePath(u"b_2.txt"_qs), "人民，民共，共和 annual report growth 人人人");
        auto index = SearchIndex::openForWriting(folder.filePath(u"lib.index"_qs));
        TextExtractor extractor(QStringLiteral(JUANXIA_EXTRACT));
        const std::vector<IndexedFile> files{{1, u"a_1.txt"_qs}, {2, u"b_2.txt"_qs}};
        QCOMPARE(index->refresh(folder.path(), files, extractor).extracted, 2);
        QCOMPARE(found(*index, query), expected);
    }

    // A text is kept as a head and the rest, and the head answers a check only when it holds
    // the whole answer: a word at the cut is not cut in two, a run across it is found, and
    // the text comes back whole.
    void checkedAcrossTheHead() {
        QTemporaryDir dir;
        const QDir folder(dir.path());
        const QByteArray wordAtCut =
            QString(677, u'。').toUtf8() + " big annual reporting, " + "annual repor. big annual";
        const QByteArray runAtCut = QString(681, u'。').toUtf8() + "a 人民";
        writeText(folder.filePath(u"a_1.txt"_qs), wordAtCut);
        writeText(folder.filePath(u"b_2.txt"_qs), runAtCut);
        auto index = SearchIndex::openForWriting(folder.filePath(u"lib.index"_qs));
        TextExtractor extractor(QStringLiteral(JUANXIA_EXTRACT));
        const std::vector<IndexedFile> files{{1, u"a_1.txt"_qs}, {2, u"b_2.txt"_qs}};
        QCOMPARE(index->refresh(folder.path(), files, extractor).extracted, 2);
        QCOMPARE(found(*index, u"\"big annual repor\""_qs), QStringList{});
        QCOMPARE(found(*index, u"\"big annual reporting\""_qs), QStringList{u"a_1.txt"_qs});
        QCOMPARE(found(*index, u"人民"_qs), QStringList{u"b_2.txt"_qs});
        QString text;
        QVERIFY(index->text(1, &text));
        QCOMPARE(text.toUtf8(), wordAtCut);
    }

    // The passage of a long text: a mark far in, and two marks seen together only far in.
    void passageOfLongText() {
        QTemporaryDir dir;
        const QDir folder(dir.path());
        const QByteArray filler = QString(3000, u'。').toUtf8();
        writeText(folder.filePath(u"a_1.txt"_qs),
                  "火箭 " + filler + "人民 budget " + filler + "火箭 report " + filler);
        auto index = SearchIndex::openForWriting(folder.filePath(u"lib.index"_qs));
        TextExtractor extractor(QStringLiteral(JUANXIA_EXTRACT));
        QCOMPARE(index->refresh(folder.path(), {{1, u"a_1.txt"_qs}}, extractor).extracted, 1);
        auto snippetOf = [&](const QString& query) {
            const auto hits = index->search(query, 10);
            return hits.size() == 1 ? hits.front().snippet : QString();
        };
        QVERIFY(snippetOf(u"budget"_qs).contains(u"人民 <b>budget</b>"));
        const QString both = snippetOf(u"火箭 report"_qs);
        QVERIFY2(both.contains(u"<b>火箭</b> <b>report</b>"), qPrintable(both));
        QVERIFY(both.startsWith(u"…") && both.endsWith(u"…"));
    }

    // A text of distinct words gives its entry a bounded number of terms: its beginning is
    // found word by word and pair by pair, and its text is kept whole.
    void termsOfOneDocumentAreLimited() {
        QString text;
        for (int i = 0; text.size() < 3 * 1024 * 1024; ++i)
            text += u"w"_qs + QString::number(i, 36) + u' ';
        SearchTerms::TermCounts counts;
        const Xapian::Document doc = SearchIndexParts::EntryOf(IndexedFile{1, u"a_1.txt"_qs}, "1:1",
                                                               Extraction{true, text, {}}, counts);
        const size_t terms = doc.termlist_count();
        QVERIFY2(terms >= SearchIndexParts::kMaxTermsPerDocument &&
                     terms <=
                         SearchIndexParts::kMaxTermsPerDocument + 2 * SearchIndexParts::kTermCheck,
                 qPrintable(QString::number(terms)));
        std::set<std::string> held;
        for (auto it = doc.termlist_begin(); it != doc.termlist_end(); ++it)
            held.insert(*it);
        for (int i = 0; i < 40000; ++i) {
            const std::string word = "w" + QString::number(i, 36).toStdString();
            const std::string next = "w" + QString::number(i + 1, 36).toStdString();
            QVERIFY2(held.count(word) && held.count(word + ' ' + next), word.c_str());
        }
        QCOMPARE(SearchIndexParts::fromUtf8(doc.get_value(SearchIndexParts::SlotText) +
                                            doc.get_value(SearchIndexParts::SlotRest)),
                 text);
    }

    // The writer holds a bounded number of terms in memory whatever the entries: entries of
    // many terms wait fewer at a time and are committed sooner.
    void writerHoldsBoundedTerms() {
        QTemporaryDir dir;
        Xapian::WritableDatabase db(QFile::encodeName(dir.filePath(u"db"_qs)).toStdString(),
                                    Xapian::DB_CREATE_OR_OPEN | Xapian::DB_NO_SYNC);
        constexpr size_t kTerms = 80000;
        std::vector<Xapian::Document> docs(14);
        for (size_t d = 0; d < docs.size(); ++d)
            for (size_t t = 0; t < kTerms; ++t)
                docs[d].add_term(std::to_string(d) + "_" + std::to_string(t));
        IndexWriter writer(db);
        for (size_t d = 0; d < docs.size(); ++d)
            QVERIFY(writer.replace(SearchIndexParts::idTerm(qint32(d)), std::move(docs[d])));
        QCOMPARE(writer.finish(), std::string());
        QCOMPARE(db.get_doccount(), Xapian::doccount(docs.size()));
        const size_t most = writer.mostTermsHeld();
        QVERIFY2(most <= IndexWriter::kWaitingTerms + IndexWriter::kCommitTerms + kTerms,
                 qPrintable(QString::number(most)));
    }

    // An index made by another version (other terms) is made anew, not searched.
    void otherVersionIsMadeAnew() {
        QTemporaryDir dir;
        const QDir folder(dir.path());
        writeText(folder.filePath(u"a_1.txt"_qs), "苹果 apple");
        const QString path = folder.filePath(u"lib.index"_qs);
        const std::vector<IndexedFile> files{{1, u"a_1.txt"_qs}};
        TextExtractor extractor(QStringLiteral(JUANXIA_EXTRACT));
        {
            auto index = SearchIndex::openForWriting(path);
            QCOMPARE(index->refresh(folder.path(), files, extractor).extracted, 1);
        }
        // "6": the index of single characters, whose terms do not answer a pair; "7": pairs
        // without their places, which do not answer a run.
        for (const std::string format : {"6", "7"}) {
            {
                Xapian::WritableDatabase db(QFile::encodeName(path).toStdString());
                db.set_metadata("format", format);
                db.commit();
            }
            QVERIFY(!SearchIndex::openForReading(path));
            auto index = SearchIndex::openForWriting(path);
            QVERIFY(index);
            QCOMPARE(index->size(), 0);
            QCOMPARE(index->refresh(folder.path(), files, extractor).extracted, 1);
            QCOMPARE(found(*index, u"apple"_qs), QStringList{u"a_1.txt"_qs});
        }
    }

    // The helper is handed the next file while a text is indexed; when it dies on that file,
    // the file it died on is the one tried again and recorded unreadable, not its neighbours.
    void deathOnTheNextFile() {
#ifdef Q_OS_WIN
        QSKIP("the fake helper is a shell script, which Windows does not run");
#endif
        QTemporaryDir dir;
        const QDir folder(dir.path());
        std::vector<IndexedFile> files;
        for (const char* name : {"a_1.txt", "bad_2.txt", "c_3.txt", "d_4.txt"}) {
            writeText(folder.filePath(QString::fromLatin1(name)), "text");
            files.push_back(IndexedFile{int(files.size()) + 1, QString::fromLatin1(name)});
        }
        // Reads each name exactly (the next request may already wait behind it).
        TextExtractor fake(writeFakeHelper(folder, u"fake.sh"_qs,
                                           "name=$(dd bs=1 count=$n 2>/dev/null)\n"
                                           "  case \"$name\" in *bad*) exit 1;; esac\n"
                                           "  printf 'OK 5\\nhello'"));
        auto index = SearchIndex::openForWriting(folder.filePath(u"lib.index"_qs));
        const auto result = index->refresh(folder.path(), files, fake);
        QCOMPARE(result.extracted, 4);
        QCOMPARE(result.unreadable, 1);
        QCOMPARE(fake.starts(), 3);
        QString why;
        QVERIFY(!index->text(2, nullptr, &why));
        QCOMPARE(why, u"crashed"_qs);
        for (qint32 id : {1, 3, 4}) {
            QString text;
            QVERIFY(index->text(id, &text));
            QCOMPARE(text, u"hello"_qs);
        }
    }

    // New, renamed, removed and edited files each change what a search finds.
    void keptInStep() {
        QTemporaryDir dir;
        const QDir folder(dir.path());
        writeText(folder.filePath(u"a_1.txt"_qs), "苹果 apple");
        writeText(folder.filePath(u"b_2.txt"_qs), "香蕉 banana");
        const QString indexPath = folder.filePath(u"lib.index"_qs);
        auto index = SearchIndex::openForWriting(indexPath);
        TextExtractor extractor(QStringLiteral(JUANXIA_EXTRACT));
        std::vector<IndexedFile> files{{1, u"a_1.txt"_qs}, {2, u"b_2.txt"_qs}};
        QCOMPARE(index->refresh(folder.path(), {files.front()}, extractor).extracted, 1);
        QCOMPARE(found(*index, u"apple"_qs), QStringList{u"a_1.txt"_qs});

        // Added to the library since: counted, read, found.
        QCOMPARE(index->staleCount(folder.path(), files), 1);
        QCOMPARE(index->refresh(folder.path(), files, extractor).extracted, 1);
        QCOMPARE(index->staleCount(folder.path(), files), 0);
        QCOMPARE(found(*index, u"banana"_qs), QStringList{u"b_2.txt"_qs});

        // Renamed: found under its new file name without being read again.
        QVERIFY(QFile::rename(folder.filePath(u"a_1.txt"_qs), folder.filePath(u"c_1.txt"_qs)));
        files[0].fileName = u"c_1.txt"_qs;
        QCOMPARE(index->staleCount(folder.path(), files), 0);
        QCOMPARE(index->refresh(folder.path(), files, extractor).extracted, 0);
        QCOMPARE(found(*index, u"苹果"_qs), QStringList{u"c_1.txt"_qs});

        // Edited on disk: the new words are found, the old ones no longer.
        writeText(folder.filePath(u"b_2.txt"_qs), "樱桃 cherry, longer than before");
        QCOMPARE(index->staleCount(folder.path(), files), 1);
        QCOMPARE(index->refresh(folder.path(), files, extractor).extracted, 1);
        QCOMPARE(found(*index, u"banana"_qs), QStringList{});
        QCOMPARE(found(*index, u"樱桃"_qs), QStringList{u"b_2.txt"_qs});

        // Removed from the library: no longer found.
        files.pop_back();
        QCOMPARE(index->refresh(folder.path(), files, extractor).removed, 1);
        QCOMPARE(found(*index, u"cherry"_qs), QStringList{});
        QCOMPARE(index->size(), 1);

        // A reader opened beside the writer sees what the writer committed.
        auto reader = SearchIndex::openForReading(indexPath);
        QVERIFY(reader);
        QCOMPARE(found(*reader, u"apple"_qs), QStringList{u"c_1.txt"_qs});
        // A second writer is refused while the first holds the index.
        QString why;
        QVERIFY(!SearchIndex::openForWriting(indexPath, &why));
        QVERIFY(!why.isEmpty());
    }

    // The freshness check reads the index's record of many documents at once (through the
    // value streams) and looks at each file by its name in the folder: an entry whose
    // signature is empty (its file changed while it was read) is stale and leaves its
    // neighbours' records where they are (a neighbour's record of the very same file does
    // not stand for it); an edited file is stale, in a subfolder too; a file
    // of the folder no record names and a record whose file is gone change nothing.
    void staleAmongMany() {
        QTemporaryDir dir;
        const QDir folder(dir.path());
        QVERIFY(folder.mkdir(u"sub"_qs));
        std::vector<IndexedFile> files;
        for (int i = 1; i <= 6; ++i) {
            const QString name = i == 6 ? u"sub/f_6.txt"_qs : u"f_%1.txt"_qs.arg(i);
            writeText(folder.filePath(name), "word" + QByteArray::number(i));
            files.push_back(IndexedFile{i, name});
        }
        writeText(folder.filePath(u"stray.txt"_qs), "no record names it");
        // Two records whose files are one (linked): their signatures are equal, so that the
        // first one's record cannot pass for the second's.
        QVERIFY(QFile::remove(folder.filePath(u"f_3.txt"_qs)));
        std::error_code linked;
        std::filesystem::create_hard_link(
            QFile::encodeName(folder.filePath(u"f_4.txt"_qs)).constData(),
            QFile::encodeName(folder.filePath(u"f_3.txt"_qs)).constData(), linked);
        QVERIFY(!linked);
        const QString path = folder.filePath(u"lib.index"_qs);
        TextExtractor extractor(QStringLiteral(JUANXIA_EXTRACT));
        {
            auto index = SearchIndex::openForWriting(path);
            QCOMPARE(index->refresh(folder.path(), files, extractor).extracted, 6);
            QCOMPARE(index->staleCount(folder.path(), files), 0);
        }
        {
            Xapian::WritableDatabase db(QFile::encodeName(path).toStdString());
            const std::string term = SearchIndexParts::idTerm(3);
            Xapian::Document doc = db.get_document(*db.postlist_begin(term));
            doc.remove_value(SearchIndexParts::SlotSignature);
            db.replace_document(term, doc);
            db.commit();
        }
        auto index = SearchIndex::openForWriting(path);
        QCOMPARE(index->staleCount(folder.path(), files), 1);
        writeText(folder.filePath(u"f_5.txt"_qs), "edited, and longer");
        files.push_back(IndexedFile{7, u"gone_7.txt"_qs});
        QCOMPARE(index->staleCount(folder.path(), files), 2);
        writeText(folder.filePath(u"sub/f_6.txt"_qs), "edited too, and longer");
        QCOMPARE(index->staleCount(folder.path(), files), 3);
        QCOMPARE(index->refresh(folder.path(), files, extractor).extracted, 3);
        QCOMPARE(index->staleCount(folder.path(), files), 0);
    }

    // A content change that keeps the file's size and modification time is read again: made
    // in place (its change time moves), or by another file put in its place.
    void changeKeepingSizeAndTime() {
#ifdef Q_OS_WIN
        QSKIP("the index records no change time or file identity on Windows");
#endif
        QTemporaryDir dir;
        const QDir folder(dir.path());
        const QString path = folder.filePath(u"a_1.txt"_qs);
        const QDateTime time = QDateTime::fromSecsSinceEpoch(1700000000);
        auto writeAt = [&](const QString& file, const QByteArray& text) {
            writeText(file, text);
            QFile f(file);
            QVERIFY(f.open(QIODevice::ReadWrite));
            QVERIFY(f.setFileTime(time, QFileDevice::FileModificationTime));
        };
        writeAt(path, "apple");
        auto index = SearchIndex::openForWriting(folder.filePath(u"lib.index"_qs));
        TextExtractor extractor(QStringLiteral(JUANXIA_EXTRACT));
        const std::vector<IndexedFile> files{{1, u"a_1.txt"_qs}};
        QCOMPARE(index->refresh(folder.path(), files, extractor).extracted, 1);

        QTest::qSleep(30); // past the file system's clock tick
        writeAt(path, "mango");
        QCOMPARE(QFileInfo(path).size(), 5);
        QCOMPARE(QFileInfo(path).lastModified(), time);
        QCOMPARE(index->staleCount(folder.path(), files), 1);
        QCOMPARE(index->refresh(folder.path(), files, extractor).extracted, 1);
        QCOMPARE(found(*index, u"mango"_qs), QStringList{u"a_1.txt"_qs});

        writeAt(folder.filePath(u"new.tmp"_qs), "peach");
        QVERIFY(std::rename(QFile::encodeName(folder.filePath(u"new.tmp"_qs)).constData(),
                            QFile::encodeName(path).constData()) == 0);
        QCOMPARE(index->staleCount(folder.path(), files), 1);
        QCOMPARE(index->refresh(folder.path(), files, extractor).extracted, 1);
        QCOMPARE(found(*index, u"peach"_qs), QStringList{u"a_1.txt"_qs});
        QCOMPARE(found(*index, u"mango"_qs), QStringList{});
    }

    // A run stopped while the helper reads ahead leaves that answer behind; the next run's
    // first file, another one, gets its own text.
    void readAheadOfAStoppedRun() {
        QTemporaryDir dir;
        const QDir folder(dir.path());
        writeText(folder.filePath(u"a_1.txt"_qs), "apple");
        writeText(folder.filePath(u"b_2.txt"_qs), "banana");
        writeText(folder.filePath(u"c_3.txt"_qs), "cherry");
        auto index = SearchIndex::openForWriting(folder.filePath(u"lib.index"_qs));
        TextExtractor extractor(QStringLiteral(JUANXIA_EXTRACT));
        std::vector<IndexedFile> files{{1, u"a_1.txt"_qs}, {2, u"b_2.txt"_qs}, {3, u"c_3.txt"_qs}};
        std::atomic<bool> stop = false;
        const auto first = index->refresh(folder.path(), files, extractor, &stop,
                                          [&](int done, int) { stop = done >= 1; });
        QVERIFY(first.stopped);
        QCOMPARE(first.extracted, 1);
        files.erase(files.begin() + 1); // b, read ahead, leaves the library
        stop = false;
        QCOMPARE(index->refresh(folder.path(), files, extractor, &stop).extracted, 1);
        QCOMPARE(found(*index, u"cherry"_qs), QStringList{u"c_3.txt"_qs});
        QCOMPARE(found(*index, u"banana"_qs), QStringList{});
    }

    // A file that ends the helper twice is unreadable and not tried again until it changes.
    void unreadableUntilChanged() {
#ifdef Q_OS_WIN
        QSKIP("the fake helper is a shell script, which Windows does not run");
#endif
        QTemporaryDir dir;
        const QDir folder(dir.path());
        writeText(folder.filePath(u"a_1.txt"_qs), "hello");
        auto index = SearchIndex::openForWriting(folder.filePath(u"lib.index"_qs));
        ExtractLimits limits;
        limits.wallSeconds = 1;
        TextExtractor hanging(writeFakeHelper(folder, u"hang.sh"_qs, "sleep 1000"), limits);
        const std::vector<IndexedFile> files{{1, u"a_1.txt"_qs}};
        const auto first = index->refresh(folder.path(), files, hanging);
        QCOMPARE(first.unreadable, 1);
        QCOMPARE(hanging.starts(), 2);
        QString why;
        QVERIFY(!index->text(1, nullptr, &why));
        QCOMPARE(why, u"timeout"_qs);

        QCOMPARE(index->refresh(folder.path(), files, hanging).extracted, 0);
        QCOMPARE(hanging.starts(), 2);

        writeText(folder.filePath(u"a_1.txt"_qs), "hello again");
        TextExtractor real(QStringLiteral(JUANXIA_EXTRACT));
        QCOMPARE(index->refresh(folder.path(), files, real).extracted, 1);
        QVERIFY(index->text(1, nullptr));
        QCOMPARE(found(*index, u"again"_qs), QStringList{u"a_1.txt"_qs});
    }

    // A damaged index (a crash in the middle of a commit) is made anew; a folder at the
    // index's place that the program did not make is neither written into nor removed, and
    // neither is a link there.
    void damagedIndexIsMadeAnew() {
        QTemporaryDir dir;
        const QString path = dir.filePath(u"lib.index"_qs);
        QVERIFY(SearchIndex::openForWriting(path));
        writeText(path + u"/iamglass"_qs, "not what it should be");
        writeText(path + u"/postlist.glass"_qs, QByteArray(9000, '\x01'));
        auto index = SearchIndex::openForWriting(path);
        QVERIFY(index);
        QCOMPARE(index->size(), 0);
    }
    void foreignFolderIsLeftAlone_data() {
        QTest::addColumn<bool>("link");
        QTest::newRow("folder") << false;
        QTest::newRow("link to a folder") << true;
    }
    void foreignFolderIsLeftAlone() {
        QFETCH(bool, link);
        QTemporaryDir dir;
        const QDir folder(dir.path());
        QVERIFY(folder.mkdir(u"docs"_qs));
        writeText(folder.filePath(u"docs/合同_1.docx"_qs), "a document");
        writeText(folder.filePath(u"docs/iamglass"_qs), "a document named like the index's");
        const QString path = folder.filePath(u"lib.index"_qs);
        if (link)
            QVERIFY(QFile::link(folder.filePath(u"docs"_qs), path));
        else
            QVERIFY(QDir().rename(folder.filePath(u"docs"_qs), path));
        const QString docs = link ? folder.filePath(u"docs"_qs) : path;
        const QStringList before = QDir(docs).entryList(QDir::AllEntries | QDir::Hidden);
        QString why;
        QVERIFY(!SearchIndex::openForWriting(path, &why));
        QVERIFY(!why.isEmpty());
        QVERIFY(!RemoveIndexFolder(path));
        QCOMPARE(QDir(docs).entryList(QDir::AllEntries | QDir::Hidden), before);
    }

    // A library with a Chinese name, in a folder with one, gets its index under that name and
    // finds its documents, written and read again (on Windows the index library takes its
    // path through the 8-bit calls).
    void chineseNames() {
        QTemporaryDir dir;
        QVERIFY(QDir(dir.path()).mkdir(u"文档"_qs));
        const QDir folder(dir.filePath(u"文档"_qs));
        writeText(folder.filePath(u"合同_1.txt"_qs), "租赁合同 lease");
        const QString path = folder.filePath(u"资料.index"_qs);
        QString why;
        {
            auto index = SearchIndex::openForWriting(path, &why);
            QVERIFY2(index, qPrintable(why));
            TextExtractor extractor(QStringLiteral(JUANXIA_EXTRACT));
            const auto result = index->refresh(folder.path(), {{1, u"合同_1.txt"_qs}}, extractor);
            QVERIFY2(result.error.isEmpty(), qPrintable(result.error));
            QCOMPARE(result.extracted, 1);
        }
        QVERIFY(folder.entryList(QDir::Dirs | QDir::NoDotAndDotDot).contains(u"资料.index"_qs));
        auto index = SearchIndex::openForReading(path, &why);
        QVERIFY2(index, qPrintable(why));
        QCOMPARE(found(*index, u"lease"_qs), QStringList{u"合同_1.txt"_qs});
    }

    // A stopped run keeps what it indexed and says the index is not complete; the next run
    // reads only the rest.
    void stopKeepsWhatWasIndexed() {
        QTemporaryDir dir;
        const QDir folder(dir.path());
        std::vector<IndexedFile> files;
        for (int i = 1; i <= 6; ++i) {
            const QString name = u"d_%1.txt"_qs.arg(i);
            writeText(folder.filePath(name), "word" + QByteArray::number(i));
            files.push_back(IndexedFile{i, name});
        }
        auto index = SearchIndex::openForWriting(folder.filePath(u"lib.index"_qs));
        TextExtractor extractor(QStringLiteral(JUANXIA_EXTRACT));
        std::atomic<bool> stop = false;
        const auto first = index->refresh(folder.path(), files, extractor, &stop,
                                          [&](int done, int) { stop = done >= 2; });
        QVERIFY(first.stopped);
        QCOMPARE(first.extracted, 2);
        QVERIFY(!index->complete());
        QCOMPARE(index->size(), 2);
        stop = false;
        QCOMPARE(index->refresh(folder.path(), files, extractor, &stop).extracted, 4);
        QVERIFY(index->complete());
    }
};

QTEST_GUILESS_MAIN(TstSearchIndex)
#include "tst_SearchIndex.moc"
