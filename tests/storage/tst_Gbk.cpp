// Text between the stored GBK bytes and what the user sees.
#include "Gbk.h"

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
    }
    void typedTextRoundTrips() {
        QFETCH(QString, text);
        QFETCH(QByteArray, bytes);
        QCOMPARE(toGbk(text).toHex(), bytes.toHex());
        QCOMPARE(fromGbk(bytes), text);
    }

    void invalidBytesAreShownNotDropped() {
        const QByteArray bytes("a\xff\xbe\xed\x81", 5);
        QCOMPARE(fromGbkEscaped(bytes), u"a\\xFF卷\\x81"_qs);
        QCOMPARE(fromGbk(bytes), u"a\uFFFD卷\uFFFD"_qs);
    }
};

QTEST_GUILESS_MAIN(tst_Gbk)
#include "tst_Gbk.moc"
