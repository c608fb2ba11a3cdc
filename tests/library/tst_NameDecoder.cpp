// The bulk name decoder gives exactly what fromGbk gives, for every two-byte code and for
// the forms it leaves to fromGbk.
#include "Gbk.h"
#include "NameDecoder.h"

#include <QTest>

class tst_NameDecoder : public QObject {
    Q_OBJECT
private slots:
    // Tries each lead byte 0x80–0xFF with each trail byte 0x00–0xFF, which makes 128 × 256 = 32768
    // pairs, including trail bytes that no GBK pair uses.
    void everyTwoByteCode() {
        int differing = 0;
        for (int lead = 0x80; lead <= 0xFF; ++lead)
            for (int trail = 0x00; trail <= 0xFF; ++trail) {
                // The "a" before and the "z" after put the pair between ASCII bytes, inside a
                // longer name.
                const QByteArray b = QByteArray("a") + char(lead) + char(trail) + "z";
                if (decodeRecordName(b) != fromGbk(b))
                    ++differing;
            }
        // Counting the mismatches, instead of comparing inside the loop, gives one result for all
        // 32768 pairs.
        QCOMPARE(differing, 0);
    }

    // Edge forms: an empty name, a lead byte cut off at the end or followed by ASCII, a lone 0x80
    // or 0xFF, and a four-byte sequence.
    void namesLeftToFromGbk_data() {
        QTest::addColumn<QByteArray>("bytes");
        QTest::newRow("empty") << QByteArray();
        QTest::newRow("ascii") << QByteArray("Report 2024.doc");
        QTest::newRow("chinese") << toGbk(QStringLiteral("会议纪要_27"));
        QTest::newRow("euro byte") << QByteArray("\x80"
                                                 "5");
        QTest::newRow("four-byte form") << toGbk(QStringLiteral("\U00020000"));
        QTest::newRow("lead at the end") << QByteArray("ab\xb0");
        QTest::newRow("lead before ascii") << QByteArray("\xb0"
                                                         "a");
        QTest::newRow("lone 0xFF") << QByteArray("\xff");
    }
    void namesLeftToFromGbk() {
        QFETCH(QByteArray, bytes);
        QCOMPARE(decodeRecordName(bytes), fromGbk(bytes));
    }
};

QTEST_MAIN(tst_NameDecoder)
#include "tst_NameDecoder.moc"
