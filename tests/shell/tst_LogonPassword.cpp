#include "LogonPassword.h"

#include "Gbk.h"

#include <QTest>

class TestLogonPassword : public QObject {
    Q_OBJECT
private slots:
    void digestRoundTrip() {
        const QByteArray stored = HashLogonPassword(QStringLiteral("口令 Pw1"));
        QVERIFY(stored.startsWith("$pbkdf2-sha256$600000$"));
        QVERIFY(IsHashedPassword(stored));
        QVERIFY(!stored.contains(toGbk(QStringLiteral("口令 Pw1"))));
        QVERIFY(!NeedsRehash(stored));
        QVERIFY(CheckLogonPassword(stored, QStringLiteral("口令 Pw1")));
        // Exactly as typed: case, and blanks around it, count.
        QVERIFY(!CheckLogonPassword(stored, QStringLiteral("口令 pw1")));
        QVERIFY(!CheckLogonPassword(stored, QStringLiteral("口令 Pw1 ")));
        QVERIFY(!CheckLogonPassword(stored, QString()));
    }

    void saltMakesEachDigestDifferent() {
        QVERIFY(HashLogonPassword(QStringLiteral("a"), 1000) !=
                HashLogonPassword(QStringLiteral("a"), 1000));
    }

    void weakerDigestWantsRenewal() {
        const QByteArray stored = HashLogonPassword(QStringLiteral("abc"), 1000);
        QVERIFY(CheckLogonPassword(stored, QStringLiteral("abc")));
        QVERIFY(NeedsRehash(stored));
    }

    void passwordKeptAsTyped() {
        const QByteArray legacy = toGbk(QStringLiteral("旧密码"));
        QVERIFY(!IsHashedPassword(legacy));
        QVERIFY(NeedsRehash(legacy));
        QVERIFY(CheckLogonPassword(legacy, QStringLiteral("旧密码")));
        QVERIFY(!CheckLogonPassword(legacy, QStringLiteral("旧密")));
        QVERIFY(!CheckLogonPassword(legacy, QStringLiteral("旧密码码")));
    }

    void emptyMatchesOnlyEmpty() {
        QVERIFY(CheckLogonPassword({}, QString()));
        QVERIFY(!CheckLogonPassword({}, QStringLiteral(" ")));
        QVERIFY(!NeedsRehash({}));
    }

    // A value that only looks like a digest is a password like any other.
    void malformedDigestIsTakenAsTyped_data() {
        QTest::addColumn<QByteArray>("stored");
        QTest::newRow("no parts") << QByteArray("$pbkdf2-sha256$");
        QTest::newRow("zero iterations")
            << QByteArray("$pbkdf2-sha256$0$AAAA$") + QByteArray(32, 'A').toBase64();
        QTest::newRow("huge iterations")
            << QByteArray("$pbkdf2-sha256$2000000000$AAAA$") + QByteArray(32, 'A').toBase64();
        QTest::newRow("short key") << QByteArray("$pbkdf2-sha256$1000$AAAA$AAAA");
        QTest::newRow("bad base64") << QByteArray("$pbkdf2-sha256$1000$!!!!$AAAA");
    }
    void malformedDigestIsTakenAsTyped() {
        QFETCH(QByteArray, stored);
        QVERIFY(!IsHashedPassword(stored));
        QVERIFY(CheckLogonPassword(stored, QString::fromLatin1(stored)));
    }
};

QTEST_GUILESS_MAIN(TestLogonPassword)
#include "tst_LogonPassword.moc"
