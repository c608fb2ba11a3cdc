/*
 * Checks the conversion between a count of days from 1899-12-30 and QDateTime, where the fraction
 * is the time of day, in both directions; shows that NaN, infinite or far too large counts give no
 * date, and that formatting leaves out the time at midnight.
 */
#include "CreDate.h"

#include <QTest>

class TestCreDate : public QObject {
    Q_OBJECT
private slots:
    void knownValues_data() {
        QTest::addColumn<double>("days");
        QTest::addColumn<QDateTime>("time");
        QTest::newRow("epoch") << 0.0 << QDateTime(QDate(1899, 12, 30), QTime(0, 0));
        QTest::newRow("noon") << 45000.5 << QDateTime(QDate(2023, 3, 15), QTime(12, 0));
        // 0.75 of a day is 18 hours, so 2 days and 0.75 is 1900-01-01 18:00.
        QTest::newRow("six in the evening") << 2.75 << QDateTime(QDate(1900, 1, 1), QTime(18, 0));
        // Before the epoch the fraction still counts forward from midnight.
        QTest::newRow("before the epoch") << -1.25 << QDateTime(QDate(1899, 12, 29), QTime(6, 0));
    }
    void knownValues() {
        QFETCH(double, days);
        QFETCH(QDateTime, time);
        QCOMPARE(FromCreDate(days), time);
        QCOMPARE(ToCreDate(time), days);
    }

    void roundTripKeepsTheSecond() {
        // One second is 1/86400 of a day, so rounding in the double must not lose it.
        const QDateTime t(QDate(2024, 2, 29), QTime(23, 59, 59));
        QCOMPARE(FromCreDate(ToCreDate(t)), t);
    }

    void nonsenseIsNoDate() {
        QVERIFY(!FromCreDate(qQNaN()).isValid());
        QVERIFY(!FromCreDate(qInf()).isValid());
        // 1e300 is finite but lies far beyond any date QDateTime holds.
        QVERIFY(!FromCreDate(1e300).isValid());
        QCOMPARE(FormatCreDate(qQNaN()), QString());
    }

    void formatLeavesOutMidnight() {
        const QLocale c(QLocale::C);
        const QString midnight = FormatCreDate(45000.0, c);
        QCOMPARE(midnight, c.toString(QDate(2023, 3, 15), QLocale::ShortFormat));
        const QString noon = FormatCreDate(45000.5, c);
        QVERIFY(noon.startsWith(midnight + QLatin1Char(' ')));
        QVERIFY(noon.contains(QStringLiteral("12:00:00")));
        // The user's format decides the order of the parts.
        const QString chinese = FormatCreDate(45000.5, QLocale(QLocale::Chinese, QLocale::China));
        QVERIFY(chinese.startsWith(QStringLiteral("2023/3/15")));
    }
};

QTEST_GUILESS_MAIN(TestCreDate)
#include "tst_CreDate.moc"
