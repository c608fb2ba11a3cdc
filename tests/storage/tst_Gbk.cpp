// Text between the stored GBK bytes and what the user sees.
#include "Gb18030Forms.h"
#include "Gbk.h"

#include <QStringDecoder>
#include <QStringEncoder>
#include <QTest>

#include <numeric>
#include <vector>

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
        if (!gbk.isValid())
            QSKIP("Qt's converter knows no GBK here (Qt built without ICU)");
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

    // The tables that stand in for a converter without GB18030 give what the converter gives:
    // every four-byte form of the basic plane, a sample of the others, and the GB18030 bytes
    // of every character of the basic plane that GBK lacks.
    void gb18030TablesAgreeWithTheConverter() {
        QStringDecoder gb18030("GB18030", QStringDecoder::Flag::Stateless);
        QStringEncoder gbk("GBK", QStringEncoder::Flag::Stateless);
        if (!gb18030.isValid() || !gbk.isValid())
            QSKIP("Qt's converter knows no GB18030 here (Qt built without ICU)");
        const auto form = [](quint32 index) {
            const char b[4] = {char(0x81 + index / 12600), char(0x30 + index / 1260 % 10),
                               char(0x81 + index / 10 % 126), char(0x30 + index % 10)};
            return QByteArray(b, 4);
        };
        // The form of U+FFFD stands for a byte that starts no character when it is read back.
        const auto decoded = [](const std::optional<char32_t>& c) {
            return c && *c != 0xFFFD ? QStringView(QChar::fromUcs4(*c)).toString() : u"none"_qs;
        };
        std::vector<quint32> indexes(39420);
        std::iota(indexes.begin(), indexes.end(), 0);
        for (quint32 index : {39420u, 100000u, 188999u, 189000u, 189001u, 250000u, 1237575u,
                              1237576u, 1260000u - 1})
            indexes.push_back(index);
        for (quint32 index : indexes) {
            const QByteArray bytes = form(index);
            gb18030.resetState();
            QString expected = gb18030.decode(bytes);
            if (expected.contains(QChar::ReplacementCharacter) || expected.isEmpty())
                expected = u"none"_qs;
            const auto* p = reinterpret_cast<const uchar*>(bytes.constData());
            QVERIFY2(decoded(Gb18030FourByteChar(p)) == expected, bytes.toHex().constData());
        }
        QStringEncoder encoder("GB18030", QStringEncoder::Flag::Stateless);
        for (char32_t c = 0x80; c <= 0xFFFF; ++c) {
            if (c >= 0xD800 && c <= 0xDFFF)
                continue;
            const QString text = QStringView(QChar::fromUcs4(c)).toString();
            gbk.resetState();
            const QByteArray inGbk = gbk.encode(text);
            if (!gbk.hasError())
                continue;
            gbk = QStringEncoder("GBK", QStringEncoder::Flag::Stateless);
            encoder.resetState();
            QCOMPARE(Gb18030Form(c).toHex(), QByteArray(encoder.encode(text)).toHex());
        }
        for (char32_t c : {0x10000u, 0x20000u, 0x10FFFFu})
            QCOMPARE(
                Gb18030Form(c).toHex(),
                QByteArray(encoder.encode(QStringView(QChar::fromUcs4(c)).toString())).toHex());
        QVERIFY(Gb18030Form(0xD800).isEmpty());
    }

    void invalidBytesAreShownNotDropped() {
        const QByteArray bytes("a\xff\xbe\xed\x81", 5);
        QCOMPARE(fromGbkEscaped(bytes), u"a\\xFF卷\\x81"_qs);
        QCOMPARE(fromGbk(bytes), u"a\uFFFD卷\uFFFD"_qs);
    }
};

QTEST_GUILESS_MAIN(tst_Gbk)
#include "tst_Gbk.moc"
