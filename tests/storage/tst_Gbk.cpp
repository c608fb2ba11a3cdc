// Text between the stored GBK bytes and what the user sees.
#include "Gbk.h"

#include <QStringDecoder>
#include <QTest>

class tst_Gbk : public QObject {
    Q_OBJECT
private slots:
    void typedTextRoundTrips_data() {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QByteArray>("bytes");
        QTest::newRow("ascii") << u"Plan 2024"_qs << QByteArray("Plan 2024");
        QTest::newRow("chinese") << u"卷匣"_qs << QByteArray("\xbe\xed\xcf\xbb");
        // Outside GBK: stored in its four-byte GB18030 form, so nothing typed is lost.
        QTest::newRow("beyond gbk")
            << QString::fromUtf8("\xf0\xa0\x80\x80") << QByteArray("\x95\x32\x82\x36");
        // What follows such a character is still plain GBK (the euro is 0x80 there).
        QTest::newRow("beyond gbk, then euro")
            << QString::fromUtf8("\xf0\xa0\x80\x80\xe2\x82\xac\xe5\x8d\xb7")
            << QByteArray("\x95\x32\x82\x36\x80\xbe\xed");
        // The converter kept between calls is whole again after one met such a character.
        QTest::newRow("chinese, after those") << u"卷匣"_qs << QByteArray("\xbe\xed\xcf\xbb");
    }
    void typedTextRoundTrips() {
        QFETCH(QString, text);
        QFETCH(QByteArray, bytes);
        QCOMPARE(toGbk(text).toHex(), bytes.toHex());
        QCOMPARE(fromGbk(bytes), text);
    }

    void everyTwoByteCodeDecodesAsTheConverterDoes() {
        QStringDecoder gbk("GBK", QStringDecoder::Flag::Stateless);
        int compared = 0;
        for (int lead = 0x81; lead <= 0xFE; ++lead)
            for (int trail = 0x40; trail <= 0xFE; ++trail) {
                const char pair[3] = {'a', char(lead), char(trail)};
                gbk.resetState();
                const QString expected = gbk.decode(QByteArrayView(pair, 3));
                if (expected.contains(QChar::ReplacementCharacter))
                    continue;
                QCOMPARE(fromGbk(QByteArrayView(pair, 3)), expected);
                ++compared;
            }
        QVERIFY2(compared > 20000, QByteArray::number(compared).constData());
    }

    void invalidBytesAreShownNotDropped() {
        const QByteArray bytes("a\xff\xbe\xed\x81", 5);
        QCOMPARE(fromGbkEscaped(bytes), u"a\\xFF卷\\x81"_qs);
        QCOMPARE(fromGbk(bytes), u"a\uFFFD卷\uFFFD"_qs);
    }
};

QTEST_GUILESS_MAIN(tst_Gbk)
#include "tst_Gbk.moc"
